/*
 * Test doubles that write down what the host sends to an app: the delegate records lifecycle
 * messages and the view records touches and wheel turns. During launch the delegate makes a
 * window, lets the test fill it, and then shows it. Tests act on the host and afterwards compare
 * the recorded lists, which grow until a test clears them.
 */
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/foundation/Date.h"
#include "platform/ui/Application.h"
#include "platform/ui/Touch.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "tests/support/TestEnv.h"

namespace hosttest {

using ui::TouchPhase;

// Writes down every lifecycle message, in order.
class RecordingDelegate : public ui::ApplicationDelegate {
public:
    std::vector<std::string> calls;
    // Made at launch and null before that; holding it here keeps the window alive as long as the
    // delegate.
    std::shared_ptr<ui::Window> window;
    // Has to be set before launch to have any effect; may be left empty for a bare window.
    std::function<void(ui::Window&)> build;

    bool applicationDidFinishLaunchingWithOptions(ui::Application&, const ui::LaunchOptions&) override {
        calls.push_back("didFinishLaunching");
        window = std::make_shared<ui::Window>();
        // Pure red, so that picture tests can tell the bare window from the black status bar and
        // from views on top.
        window->setBackgroundColor(gfx::Color::rgb(1, 0, 0));
        // Calling an empty std::function throws, hence the check. It runs before the window is
        // shown, so the views are in place by then.
        if (build) build(*window);
        window->makeKeyAndVisible();
        return true;
    }
    void applicationWillResignActive(ui::Application&) override { calls.push_back("willResignActive"); }
    void applicationDidEnterBackground(ui::Application&) override { calls.push_back("didEnterBackground"); }
    void applicationWillEnterForeground(ui::Application&) override { calls.push_back("willEnterForeground"); }
    void applicationDidBecomeActive(ui::Application&) override { calls.push_back("didBecomeActive"); }
    void applicationWillTerminate(ui::Application&) override { calls.push_back("willTerminate"); }
};

// A plain view that notes the touches and wheel turns it hears, in its own coordinates.
class TouchLog : public ui::View {
public:
    using View::View;
    struct Entry {
        TouchPhase phase;
        gfx::Point at;
        // Seconds since test::kStart, not a calendar time.
        double time;
    };
    std::vector<Entry> entries;
    std::vector<std::pair<float, float>> wheel;

    void touchesBegan(const ui::TouchSet& t, const ui::Event&) override { note(TouchPhase::Began, t); }
    void touchesMoved(const ui::TouchSet& t, const ui::Event&) override { note(TouchPhase::Moved, t); }
    void touchesEnded(const ui::TouchSet& t, const ui::Event&) override { note(TouchPhase::Ended, t); }
    void touchesCancelled(const ui::TouchSet& t, const ui::Event&) override { note(TouchPhase::Cancelled, t); }
    bool scrollWheel(float dx, float dy) override {
        wheel.emplace_back(dx, dy);
        // Reports the turn as used, which is what makes the host's scroll return true over this
        // view.
        return true;
    }
    // Drops points and times so that a test can compare the order of phases alone.
    std::vector<TouchPhase> phases() const {
        std::vector<TouchPhase> out;
        for (auto& e : entries) out.push_back(e.phase);
        return out;
    }

private:
    void note(TouchPhase phase, const ui::TouchSet& touches) {
        // Notes the first touch of the set only, so each call adds one entry however many touches
        // it carries.
        entries.push_back({phase, touches.front()->locationInView(this), fnd::Date::now() - test::kStart});
    }
};

}  // namespace hosttest
