/*
 * Moves one shared application object through its lifecycle, with state_ deciding which
 * transitions are accepted. Each accepted transition stores the new state first, then tells the
 * delegate and then posts the notification, so both read the new state. Larger transitions reuse
 * smaller ones: launching ends in becomeActive, and an active application resigns before it enters
 * the background or terminates. The window list serves touch cancelling and status bar redraws,
 * while a counter and a generation number pair up the requests to ignore touches.
 */
#include "platform/ui/Application.h"

#include <algorithm>

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

namespace ui {

Application& Application::shared() {
    static Application app;
    return app;
}

Screen& Application::mainScreen() const { return Screen::mainScreen(); }

void Application::post(const char* name) { fnd::NotificationCenter::defaultCenter().postNotification(name, this); }

void Application::launch(const LaunchOptions& options) {
    if (state_ != State::NotRunning) return;
    state_ = State::Inactive;
    // The local shared pointer keeps the delegate alive through the call, even if the call
    // replaces it.
    if (auto d = delegate_) d->applicationDidFinishLaunchingWithOptions(*this, options);
    post(kApplicationDidFinishLaunchingNotification);
    becomeActive();
}

void Application::resignActive() {
    if (state_ != State::Active) return;
    state_ = State::Inactive;
    // A finger on the screen is lost when the app leaves the foreground.
    resigning_ = true;
    // Walks a copy, because a cancel handler that creates a window would grow windows_ and
    // invalidate its iterators.
    for (Window* w : std::vector<Window*>(windows_)) w->cancelTouches();
    resigning_ = false;
    if (auto d = delegate_) d->applicationWillResignActive(*this);
    post(kApplicationWillResignActiveNotification);
}

void Application::enterBackground() {
    if (state_ == State::Active) resignActive();
    // Tested again after resigning, since the delegate or an observer may have changed the state
    // meanwhile.
    if (state_ != State::Inactive) return;
    state_ = State::Background;
    if (auto d = delegate_) d->applicationDidEnterBackground(*this);
    post(kApplicationDidEnterBackgroundNotification);
    // What the app wrote to its defaults reaches the disk before it may be ended unasked.
    fnd::UserDefaults::standard().synchronize();
    // From here on nothing of the app runs until it comes back, so nothing it does lands
    // after the save it just made.
    fnd::RunLoop::main().suspend();
}

void Application::enterForeground() {
    if (state_ != State::Background) return;
    fnd::RunLoop::main().resume();
    // Stops at Inactive; becoming active takes a separate becomeActive call.
    state_ = State::Inactive;
    if (auto d = delegate_) d->applicationWillEnterForeground(*this);
    post(kApplicationWillEnterForegroundNotification);
}

void Application::becomeActive() {
    if (state_ != State::Inactive) return;
    state_ = State::Active;
    if (auto d = delegate_) d->applicationDidBecomeActive(*this);
    post(kApplicationDidBecomeActiveNotification);
}

void Application::terminate() {
    if (state_ == State::Terminated || state_ == State::NotRunning) return;
    if (state_ == State::Active) resignActive();
    state_ = State::Terminated;
    if (auto d = delegate_) d->applicationWillTerminate(*this);
    post(kApplicationWillTerminateNotification);
    // Saved last, so that values written by the delegate or observers while terminating are
    // included.
    fnd::UserDefaults::standard().synchronize();
}

void Application::setStatusBarHidden(bool hidden, bool) {
    if (hidden == statusBarHidden_) return;
    statusBarHidden_ = hidden;
    // The host draws the bar: the next frame shows the change.
    for (Window* w : windows_) w->layer()->setNeedsComposite();
}

gfx::Rect Application::statusBarFrame() const {
    if (statusBarHidden_) return gfx::Rect();
    return gfx::Rect(0, 0, Screen::mainScreen().bounds().width(), kStatusBarHeight);
}

void Application::beginIgnoringInteractionEvents() {
    // The count rises before touches are cancelled, so handlers already see interaction ignored. A
    // nested begin takes it from 1 to 2 and returns here.
    if (ignoringInteraction_++ > 0) return;
    for (Window* w : std::vector<Window*>(windows_)) w->cancelTouches();
}

void Application::endIgnoringInteractionEvents() {
    if (ignoringInteraction_ > 0) --ignoringInteraction_;
}

InteractionPause::InteractionPause() : generation_(Application::shared().generation_) {
    Application::shared().beginIgnoringInteractionEvents();
}

void InteractionPause::end() {
    if (!active_) return;
    active_ = false;
    auto& app = Application::shared();
    // A pause begun in generation 0 does nothing after a reset to generation 1, so a newer pause
    // keeps its count of 1.
    if (app.generation_ == generation_) app.endIgnoringInteractionEvents();
}

void Application::reset() {
    fnd::RunLoop::main().resume();
    // Releasing the delegate may destroy windows it owns, which then leave windows_ through
    // removeWindow.
    delegate_.reset();
    ignoringInteraction_ = 0;
    ++generation_;
    state_ = State::NotRunning;
    statusBarHidden_ = false;
    keyWindow_ = nullptr;
}

void Application::addWindow(Window* window) { windows_.push_back(window); }

void Application::removeWindow(Window* window) {
    std::erase(windows_, window);
    if (keyWindow_ == window) keyWindow_ = nullptr;
}

}  // namespace ui
