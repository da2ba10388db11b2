/*
 * Sends single touches and scroll steps through an offscreen window and checks which view or
 * recognizer hears them, in what order and at which local point. Views and recognizers append text
 * lines to one shared log, so a comparison with the expected list pins both delivery and order.
 * The fixture nests one view in another, and each test builds on that tree by adding a child, a
 * recognizer, a turned root or a scroll handler. A touch has to begin before its moves and end
 * mean anything, so the order of the send calls is part of each case.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/ui/Event.h"
#include "tests/platform/ui/core/Offscreen.h"
#include "tests/support/TestEnv.h"

namespace {

using ui::TouchPhase;
using ui::View;

struct Log {
    std::vector<std::string> lines;
};

// Overrides all four phase handlers, so a touch that reaches it is logged here and goes no further
// up the chain.
class TouchView : public View {
public:
    TouchView(gfx::Rect frame, std::string name, Log* log) : View(frame), name_(std::move(name)), log_(log) {}
    void touchesBegan(const ui::TouchSet& t, const ui::Event&) override { note("began", t); }
    void touchesMoved(const ui::TouchSet& t, const ui::Event&) override { note("moved", t); }
    void touchesEnded(const ui::TouchSet& t, const ui::Event&) override { note("ended", t); }
    void touchesCancelled(const ui::TouchSet& t, const ui::Event&) override { note("cancelled", t); }

private:
    void note(const char* what, const ui::TouchSet& t) {
        // The location is asked for in this view's own coordinates, so the log also proves the
        // conversion from window space. Rounding to whole numbers keeps tiny float errors, such as
        // those from a rotation, out of the string comparison.
        gfx::Point p = t.front()->locationInView(this);
        log_->lines.push_back(name_ + " " + what + " " + std::to_string(std::lround(p.x)) + "," +
                              std::to_string(std::lround(p.y)));
    }
    std::string name_;
    Log* log_;
};

// A recognizer that holds touches back, or takes them over after a move.
class Interceptor : public ui::TouchInterceptor {
public:
    // moved is set by the first move and not reset, so one instance that has taken over keeps
    // reporting a takeover for later touches too. A new case needs its own recognizer.
    bool delays = false, takeOverOnMove = false, moved = false;
    // Must be set before a touch is sent, because the handlers write through it without a null
    // check.
    Log* log = nullptr;
    void interceptTouchesBegan(const ui::TouchSet&, const ui::Event&) override { log->lines.push_back("rec began"); }
    void interceptTouchesMoved(const ui::TouchSet&, const ui::Event&) override {
        moved = true;
        log->lines.push_back("rec moved");
    }
    void interceptTouchesEnded(const ui::TouchSet&, const ui::Event&) override { log->lines.push_back("rec ended"); }
    bool delaysTouchesBegan() const override { return delays; }
    // Gives the answer false until a move has been seen, which lets the view receive its began
    // first and then be cancelled by the move.
    bool cancelsTouchesInView() const override { return takeOverOnMove && moved; }
};

class Touches : public ::testing::Test {
protected:
    uitest::Offscreen screen;
    // Declared before the two views that keep a raw pointer to it, so the fixture lets go of them
    // before the log is destroyed.
    Log log;
    std::shared_ptr<TouchView> outer = std::make_shared<TouchView>(gfx::Rect{0, 100, 200, 200}, "outer", &log);
    std::shared_ptr<TouchView> inner = std::make_shared<TouchView>(gfx::Rect{50, 50, 50, 50}, "inner", &log);
    void SetUp() override {
        screen.window->addSubview(outer);
        // The inner view covers x 50 to 100 and y 150 to 200 in the window, since its frame is
        // offset by the outer view's origin (0, 100). A touch at (60, 160) is therefore logged as
        // 10,10.
        outer->addSubview(inner);
    }
};

TEST_F(Touches, PhasesGoToTheHitViewWithLocations) {
    screen.window->sendTouch(TouchPhase::Began, {60, 160});
    // In the inner view's coordinates this is (150 - 50, 170 - 150), or 100,20, which lies outside
    // its 50 by 50 bounds.
    screen.window->sendTouch(TouchPhase::Moved, {150, 170});  // leaves the view: still its touch
    screen.window->sendTouch(TouchPhase::Ended, {150, 170});
    screen.window->sendTouch(TouchPhase::Moved, {1, 1});  // no touch in progress: ignored
    EXPECT_EQ(log.lines, (std::vector<std::string>{"inner began 10,10", "inner moved 100,20", "inner ended 100,20"}));
    ASSERT_EQ(screen.window->currentTouch(), nullptr);
}

TEST_F(Touches, WindowWithInteractionOffDeliversNothing) {
    screen.window->setUserInteractionEnabled(false);
    screen.window->sendTouch(TouchPhase::Began, {60, 160});
    screen.window->sendTouch(TouchPhase::Ended, {60, 160});
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(Touches, UnhandledTouchesGoUpTheChain) {
    // A plain view has no handlers of its own. It covers the inner view's top-left corner, so (55,
    // 155) hits it, yet the touch is logged by the inner view, with the point given in that view's
    // space as 5,5.
    auto plain = std::make_shared<View>(gfx::Rect{0, 0, 20, 20});
    inner->addSubview(plain);
    screen.window->sendTouch(TouchPhase::Began, {55, 155});
    screen.window->sendTouch(TouchPhase::Ended, {55, 155});
    EXPECT_EQ(log.lines, (std::vector<std::string>{"inner began 5,5", "inner ended 5,5"}));
}

TEST_F(Touches, RecognizersSeeTouchesFirstAndCanHoldThemBack) {
    auto rec = std::make_shared<Interceptor>();
    rec->log = &log;
    rec->delays = true;
    // The recognizer sits on the outer view while the touch lands on the inner one, so this also
    // checks that recognizers on ancestors take part.
    outer->addGestureRecognizer(rec);
    EXPECT_EQ(rec->view(), outer.get());
    // Lifted while held back: the view hears the whole touch at the lift.
    screen.window->sendTouch(TouchPhase::Began, {60, 160});
    EXPECT_EQ(log.lines, (std::vector<std::string>{"rec began"}));
    screen.window->sendTouch(TouchPhase::Ended, {60, 160});
    EXPECT_EQ(log.lines, (std::vector<std::string>{"rec began", "rec ended", "inner began 10,10", "inner ended 10,10"}));
    // Released by the recognizer (its delay ran out).
    log.lines.clear();
    screen.window->sendTouch(TouchPhase::Began, {60, 160});
    screen.window->releaseDelayedTouches();
    // The lift is one point to the right of the start, so the held began (10,10) and the end
    // (11,10) can be told apart. With the hold already released, the recognizer hears the end
    // before the view does.
    screen.window->sendTouch(TouchPhase::Ended, {61, 160});
    EXPECT_EQ(log.lines, (std::vector<std::string>{"rec began", "inner began 10,10", "rec ended", "inner ended 11,10"}));
}

TEST_F(Touches, ARecognizerThatTakesOverCancelsTheViewsTouch) {
    auto rec = std::make_shared<Interceptor>();
    rec->log = &log;
    rec->takeOverOnMove = true;
    outer->addGestureRecognizer(rec);
    screen.window->sendTouch(TouchPhase::Began, {60, 160});
    screen.window->sendTouch(TouchPhase::Moved, {80, 160});
    // After the takeover the view has had its cancel at 30,10, the place of the first move. This
    // second move and the lift reach the recognizer alone.
    screen.window->sendTouch(TouchPhase::Moved, {90, 160});
    screen.window->sendTouch(TouchPhase::Ended, {90, 160});
    EXPECT_EQ(log.lines, (std::vector<std::string>{"rec began", "inner began 10,10", "rec moved", "inner cancelled 30,10",
                                                   "rec moved", "rec ended"}));
    outer->removeGestureRecognizer(rec.get());
    EXPECT_EQ(rec->view(), nullptr);
}

TEST_F(Touches, ARemovedViewStillHearsTheEndOfItsTouch) {
    screen.window->sendTouch(TouchPhase::Began, {60, 160});
    inner->removeFromSuperview();
    screen.window->sendTouch(TouchPhase::Ended, {60, 160});
    // Stops the test here if a line is missing, since the next check indexes the second entry.
    ASSERT_EQ(log.lines.size(), 2u);
    // Compares just the text before the position, because the view has left the window and its
    // local point is not part of what is promised.
    EXPECT_EQ(log.lines[1].substr(0, 11), "inner ended");
    // And one that is gone entirely is skipped without harm.
    log.lines.clear();
    outer->addSubview(inner);
    screen.window->sendTouch(TouchPhase::Began, {60, 160});
    inner->removeFromSuperview();
    // Drops the fixture's own reference after the tree has let go of the view, so the touch in
    // progress is left without its target.
    inner.reset();
    screen.window->sendTouch(TouchPhase::Ended, {60, 160});
    EXPECT_EQ(log.lines, (std::vector<std::string>{"inner began 10,10"}));
}

TEST_F(Touches, MappedThroughATurnedRootView) {
    // A landscape root view: 480 × 320 bounds, turned a quarter clockwise about the
    // window's centre, so its top-left corner lies at the window's top-right.
    auto root = std::make_shared<View>(gfx::Rect{0, 0, 480, 320});
    root->setCenter({160, 240});
    root->setTransform(gfx::AffineTransform::makeRotation(1.5707963f));
    auto corner = std::make_shared<TouchView>(gfx::Rect{0, 0, 40, 40}, "corner", &log);
    root->addSubview(corner);
    screen.window->addSubview(root);
    // From the root's centre (240, 160) the local point (20, 20) is (-220, -140). A quarter turn
    // maps that to (140, -220), and adding the window centre (160, 240) gives (300, 20).
    screen.window->sendTouch(TouchPhase::Began, {300, 20});
    screen.window->sendTouch(TouchPhase::Ended, {300, 20});
    EXPECT_EQ(log.lines, (std::vector<std::string>{"corner began 20,20", "corner ended 20,20"}));
}

TEST_F(Touches, ScrollWheelGoesUpToAViewThatUsesIt) {
    struct Wheel : View {
        using View::View;
        float dy = 0;
        bool scrollWheel(float, float d) override {
            dy += d;
            return true;
        }
    };
    auto wheel = std::make_shared<Wheel>(gfx::Rect{0, 0, 320, 480});
    screen.window->insertSubviewAtIndex(wheel, 0);
    // Moves the outer view out of the window and into the wheel view. The wheel view starts at the
    // window's origin, so the outer view keeps its place and (60, 160) still lands on the inner
    // view, two levels below the one that uses the scroll.
    wheel->addSubview(outer);
    EXPECT_TRUE(screen.window->sendScroll({60, 160}, 0, 3));
    EXPECT_FLOAT_EQ(wheel->dy, 3);
    // Takes the outer and inner views along, so no view that uses the scroll is left under the
    // point and the call has to report false.
    wheel->removeFromSuperview();
    EXPECT_FALSE(screen.window->sendScroll({60, 160}, 0, 3));
}

}  // namespace
