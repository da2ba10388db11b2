/*
 * Passes hardware events on to the shared application and its key window, which is looked up
 * afresh for each event. Screen points are shifted into the window's own coordinates before
 * delivery. The one state kept here is whether a finger is down; it filters out touch phases that
 * follow no beginning, and it is cleared before the app leaves or ends, because those steps cancel
 * the touch themselves.
 */
#include "platform/host/AppDriver.h"

#include "platform/ui/Application.h"
#include "platform/ui/Window.h"

namespace host {

namespace {

ui::Window* targetWindow() { return ui::Application::shared().keyWindow(); }

// Only shifts, never scales: with the window's origin at (0, 20), screen point (100, 50) becomes
// (100, 30).
gfx::Point inWindow(const ui::Window& window, gfx::Point screenPoint) {
    gfx::Point origin = window.frame().origin;
    return {screenPoint.x - origin.x, screenPoint.y - origin.y};
}

}  // namespace

void AppDriver::touch(ui::TouchPhase phase, gfx::Point screenPoint) {
    if (isInBackground()) return;
    if (phase == ui::TouchPhase::Began) {
        // A second finger is not something a mouse can make; end the first one cleanly.
        if (fingerDown_) touch(ui::TouchPhase::Cancelled, screenPoint);
        // Set after the nested cancel, which clears it.
        fingerDown_ = true;
    } else if (!fingerDown_) {
        return;
    }
    // Cleared before the window is told, so isFingerDown already answers false inside its
    // handlers, and cleared even when there is no key window.
    if (phase == ui::TouchPhase::Ended || phase == ui::TouchPhase::Cancelled) fingerDown_ = false;
    if (ui::Window* window = targetWindow()) window->sendTouch(phase, inWindow(*window, screenPoint));
}

bool AppDriver::scroll(gfx::Point screenPoint, float dx, float dy) {
    if (isInBackground()) return false;
    ui::Window* window = targetWindow();
    return window && window->sendScroll(inWindow(*window, screenPoint), dx, dy);
}

// Unlike touch and scroll, this also works in the background. The device is updated first, so code
// that the window runs in response reads the new orientation.
void AppDriver::turn(ui::DeviceOrientation orientation) {
    ui::Device::currentDevice().setOrientation(orientation);
    if (ui::Window* window = targetWindow()) window->handleDeviceOrientation(orientation);
}

// After termination neither branch has an effect: the state is not Background, so leave is called
// and returns at once.
void AppDriver::pressHome() {
    if (isInBackground())
        comeBack();
    else
        leave();
}

void AppDriver::leave() {
    auto& app = ui::Application::shared();
    if (app.applicationState() == ui::Application::State::Background ||
        app.applicationState() == ui::Application::State::Terminated)
        return;
    // Resigning active cancels the touch in progress itself, so that what it dragged comes
    // to rest before the app saves.
    fingerDown_ = false;
    app.resignActive();
    app.enterBackground();
}

void AppDriver::comeBack() {
    auto& app = ui::Application::shared();
    if (app.applicationState() != ui::Application::State::Background) return;
    // The reverse of leave: foreground first, active last.
    app.enterForeground();
    app.becomeActive();
}

bool AppDriver::isInBackground() const {
    return ui::Application::shared().applicationState() == ui::Application::State::Background;
}

void AppDriver::terminate() {
    // An active app resigns first, which cancels the touch in progress.
    fingerDown_ = false;
    ui::Application::shared().terminate();
}

// Four turns come full circle: Portrait, LandscapeLeft, PortraitUpsideDown, LandscapeRight,
// Portrait. The default covers Portrait as well as the flat and unknown cases.
ui::DeviceOrientation turnedLeft(ui::DeviceOrientation o) {
    using O = ui::DeviceOrientation;
    switch (o) {
        case O::LandscapeLeft: return O::PortraitUpsideDown;
        case O::PortraitUpsideDown: return O::LandscapeRight;
        case O::LandscapeRight: return O::Portrait;
        default: return O::LandscapeLeft;
    }
}

// Undoes turnedLeft for the four upright and sideways orientations, but not for a flat device:
// left then right ends in Portrait.
ui::DeviceOrientation turnedRight(ui::DeviceOrientation o) {
    using O = ui::DeviceOrientation;
    switch (o) {
        case O::LandscapeRight: return O::PortraitUpsideDown;
        case O::PortraitUpsideDown: return O::LandscapeLeft;
        case O::LandscapeLeft: return O::Portrait;
        default: return O::LandscapeRight;
    }
}

}  // namespace host
