/*
 * Plays the part of a person holding the phone and reads back the result, with no window system
 * involved. Touches, wheel turns and device events pass through the driver, while time passes
 * through runFor on the main run loop, so gestures alternate events with short runs. Pictures are
 * drawn on request into one image that the next draw overwrites. View searches walk the window
 * tree afresh on each call. The application, device, screen and current clock are shared by the
 * whole process, so creating or destroying a host affects everything else that uses them.
 */
#include "platform/host/Headless.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"

namespace host {

namespace {

constexpr double kTapHold = 0.05;

void collect(const std::shared_ptr<ui::View>& view, std::vector<std::shared_ptr<ui::View>>& out) {
    out.push_back(view);
    // Copy: the list is only read, but a view may drop subviews while others hold it.
    auto subviews = view->subviews();
    for (auto& sub : subviews) collect(sub, out);
}

}  // namespace

// Any scale but 1 becomes 2, so asking for 3 gives 2. The screen is told the image's scale rather
// than the argument, which keeps the two equal.
Headless::Headless(int scale) : image_(scale == 1 ? 1 : 2) {
    // The clock goes in first, so the resets below already run on virtual time; the destructor
    // keeps the mirrored order and puts the old clock back last.
    if (!fnd::currentVirtualClock()) {
        ownClock_ = std::make_shared<fnd::VirtualClock>(fnd::Date::now());
        previousClock_ = fnd::setCurrentClock(ownClock_);
    }
    ui::Application::shared().reset();
    ui::Device::currentDevice().reset();
    ui::Screen::mainScreen().setScale(static_cast<float>(image_.scale()));
}

Headless::~Headless() {
    ui::Application::shared().reset();
    ui::Device::currentDevice().reset();
    if (ownClock_) fnd::setCurrentClock(previousClock_);
}

void Headless::launch(std::shared_ptr<ui::ApplicationDelegate> delegate, const ui::LaunchOptions& options) {
    auto& app = ui::Application::shared();
    // A null delegate leaves in place one that was set earlier. It must be set before launch to
    // hear the launch calls.
    if (delegate) app.setDelegate(std::move(delegate));
    app.launch(options);
}

void Headless::runFor(double seconds) { fnd::RunLoop::main().runFor(std::max(0.0, seconds)); }

void Headless::tap(float x, float y) {
    touchDown(x, y);
    runFor(kTapHold);
    touchUp(x, y);
    runFor(0);
}

void Headless::tap(const ui::View& view) {
    // Aims at the part on the screen: a view 40 points high at y = 460 is tapped at y = 470, not
    // on the edge at 480. A view wholly off the screen is tapped at its own middle.
    gfx::Rect frame = screenFrame(view).intersection(gfx::Rect{0, 0, 320, 480});
    if (frame.isEmpty()) frame = screenFrame(view);
    tap(frame.midX(), frame.midY());
}

void Headless::drag(gfx::Point from, gfx::Point to, double seconds) {
    touchDown(from.x, from.y);
    // Rounded to whole 60 Hz steps: 0.25 s gives 15 moves, and 0.02 s gives 1 move after the full
    // 0.02 s. Zero or negative time still gives one move, with no wait.
    int steps = std::max(1, static_cast<int>(std::lround(std::max(0.0, seconds) * 60.0)));
    double step = seconds > 0 ? seconds / steps : 0.0;
    for (int i = 1; i <= steps; ++i) {
        runFor(step);
        float t = static_cast<float>(i) / static_cast<float>(steps);
        touchMove(from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t);
    }
    touchUp(to.x, to.y);
    runFor(0);
}

void Headless::touchDown(float x, float y) { driver_.touch(ui::TouchPhase::Began, {x, y}); }
void Headless::touchMove(float x, float y) { driver_.touch(ui::TouchPhase::Moved, {x, y}); }
void Headless::touchUp(float x, float y) { driver_.touch(ui::TouchPhase::Ended, {x, y}); }
void Headless::touchCancel() { driver_.touch(ui::TouchPhase::Cancelled, {0, 0}); }

bool Headless::scroll(float x, float y, float dx, float dy) { return driver_.scroll({x, y}, dx, dy); }

void Headless::wheel(gfx::Point at, float dx, float dy, int turns, double seconds) {
    turns = std::max(1, turns);
    // The first turn comes at once, so n turns have n - 1 gaps: 5 turns over 1 s are 0.25 s apart.
    // A single turn has no gap, which also avoids dividing by zero.
    const double gap = turns > 1 ? std::max(0.0, seconds) / (turns - 1) : 0.0;
    // Each turn's share from the running totals, so that the turns add up to (dx, dy) exactly.
    gfx::Point done{0, 0};
    for (int i = 1; i <= turns; ++i) {
        if (i > 1) runFor(gap);
        const float f = static_cast<float>(i) / static_cast<float>(turns);
        const gfx::Point total{dx * f, dy * f};
        driver_.scroll(at, total.x - done.x, total.y - done.y);
        done = total;
    }
    runFor(0);
}

void Headless::turn(ui::DeviceOrientation orientation) { driver_.turn(orientation); }

void Headless::pressHome() { driver_.pressHome(); }

void Headless::terminate() { driver_.terminate(); }

// The reference is to the host's own image, so its contents change with the next render, pixel or
// screenshot.
const ScreenImage& Headless::render() {
    image_.draw();
    return image_;
}

// Draws the whole screen for each call; to read many points of one picture, call render once and
// ask the image.
gfx::Color Headless::pixel(float x, float y) { return render().pixel(x, y); }

bool Headless::screenshot(const std::filesystem::path& path) {
    render();
    return writePng(image_.surface(), path);
}

std::vector<std::shared_ptr<ui::View>> Headless::allViews() const {
    std::vector<std::shared_ptr<ui::View>> out;
    auto windows = ui::Application::shared().windows();
    for (ui::Window* window : windows) {
        if (!window) continue;
        // A window not held by a shared_ptr (one on the stack) cannot be handed out.
        auto held = std::dynamic_pointer_cast<ui::View>(window->weak_from_this().lock());
        if (held) {
            collect(held, out);
        } else {
            for (auto& sub : window->subviews()) collect(sub, out);
        }
    }
    return out;
}

std::vector<std::shared_ptr<ui::View>> Headless::findAllWithText(std::string_view text) const {
    std::vector<std::shared_ptr<ui::View>> found;
    for (auto& view : allViews()) {
        // Only the button's current title counts here, even if its title label holds other text.
        if (auto* button = dynamic_cast<ui::Button*>(view.get())) {
            if (button->currentTitle() == text) found.push_back(view);
        } else if (auto* label = dynamic_cast<ui::Label*>(view.get())) {
            // A button's own title label is found as the button.
            bool isTitle = false;
            // Only the title label is skipped; another label placed inside a button is still
            // matched by its own text.
            if (auto* button = dynamic_cast<ui::Button*>(label->superview())) isTitle = button->titleLabel() == label;
            if (!isTitle && label->text() == text) found.push_back(view);
        }
    }
    return found;
}

std::shared_ptr<ui::View> Headless::findWithText(std::string_view text) const {
    auto found = findAllWithText(text);
    return found.empty() ? nullptr : found.front();
}

std::shared_ptr<ui::View> Headless::findWithAccessibilityIdentifier(std::string_view identifier) const {
    for (auto& view : allViews())
        if (view->accessibilityIdentifier() == identifier) return view;
    return nullptr;
}

bool Headless::isVisible(const ui::View& view) {
    const ui::View* v = &view;
    for (; v; v = v->superview())
        if (v->isHidden() || v->alpha() < 0.01f) return false;
    return view.window() != nullptr;
}

gfx::Rect Headless::screenFrame(const ui::View& view) {
    // A null target gives window coordinates, so the window's origin is added: (10, 30) in a
    // window at (0, 20) becomes (10, 50). Outside a window the rectangle is returned as converted.
    gfx::Rect inWindow = view.convertRectToView(view.bounds(), nullptr);
    if (ui::Window* window = view.window()) {
        gfx::Point origin = window->frame().origin;
        return inWindow.offsetBy(origin.x, origin.y);
    }
    return inWindow;
}

}  // namespace host
