/*
 * Plays one finger against a window for the interaction tests and records what a view hears of it.
 * Each gesture is a run of sendTouch calls with test::runFor between them, so test time passes
 * while the finger is down. The touch phases must come in order, Began first, and points are
 * passed on to the window as given.
 */
#pragma once

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Window.h"
#include "tests/support/TestEnv.h"

namespace itest {

constexpr double kFrame = 1.0 / 60.0;

inline std::shared_ptr<ui::Window> makeWindow() {
    auto w = std::make_shared<ui::Window>();
    w->makeKeyAndVisible();
    return w;
}

// A finger from `from` to `to` over `seconds`, moving at 60 Hz; lifted unless `lift` is false.
inline void drag(ui::Window& w, gfx::Point from, gfx::Point to, double seconds, bool lift = true) {
    w.sendTouch(ui::TouchPhase::Began, from);
    // At least one step, so a zero duration still sends a Moved at the end point. For 0.3 seconds
    // it makes 18 steps.
    int steps = std::max(1, static_cast<int>(std::lround(seconds * 60)));
    for (int i = 1; i <= steps; ++i) {
        test::runFor(kFrame);
        float f = static_cast<float>(i) / static_cast<float>(steps);
        w.sendTouch(ui::TouchPhase::Moved, {from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f});
    }
    if (lift) w.sendTouch(ui::TouchPhase::Ended, to);
}

inline void tap(ui::Window& w, gfx::Point p) {
    w.sendTouch(ui::TouchPhase::Began, p);
    test::runFor(0.05);
    w.sendTouch(ui::TouchPhase::Ended, p);
}

// A view that writes down the touches it hears.
class TouchRecorder : public ui::View {
public:
    using View::View;
    std::vector<std::string> heard;
    void touchesBegan(const ui::TouchSet&, const ui::Event&) override { heard.push_back("began"); }
    void touchesMoved(const ui::TouchSet&, const ui::Event&) override { heard.push_back("moved"); }
    void touchesEnded(const ui::TouchSet&, const ui::Event&) override { heard.push_back("ended"); }
    void touchesCancelled(const ui::TouchSet&, const ui::Event&) override { heard.push_back("cancelled"); }
};

}  // namespace itest
