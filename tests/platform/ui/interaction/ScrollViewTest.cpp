#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/ScrollView.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "tests/platform/ui/interaction/Interaction.h"

namespace {

using itest::drag;
using ui::ScrollView;

// Writes down every delegate message, with the offset reported by did-scroll.
class Recorder : public ui::ScrollViewDelegate {
public:
    std::vector<std::string> calls;
    std::vector<float> xs;
    void scrollViewDidScroll(ScrollView& s) override {
        xs.push_back(s.contentOffset().x);
        if (calls.empty() || calls.back() != "scroll") calls.push_back("scroll");
    }
    void scrollViewWillBeginDragging(ScrollView&) override { calls.push_back("willBeginDragging"); }
    void scrollViewDidEndDraggingWillDecelerate(ScrollView&, bool d) override {
        calls.push_back(d ? "didEndDragging(decelerate)" : "didEndDragging");
    }
    void scrollViewWillBeginDecelerating(ScrollView&) override { calls.push_back("willBeginDecelerating"); }
    void scrollViewDidEndDecelerating(ScrollView&) override { calls.push_back("didEndDecelerating"); }
    void scrollViewDidEndScrollingAnimation(ScrollView&) override { calls.push_back("didEndScrollingAnimation"); }

    // The calls other than did-scroll, in order.
    std::vector<std::string> others() const {
        std::vector<std::string> out;
        for (const auto& c : calls)
            if (c != "scroll") out.push_back(c);
        return out;
    }
    void clear() {
        calls.clear();
        xs.clear();
    }
};

// Turns of the wheel over a point, `gap` seconds apart, each moving the content by (dx, dy).
void wheel(ui::Window& w, gfx::Point at, float dx, float dy, int turns, double gap = 0.05) {
    for (int i = 0; i < turns; ++i) {
        if (i > 0) test::runFor(gap);
        w.sendScroll(at, dx, dy);
    }
}

// A horizontal ruler-like scroll view across the window's middle.
class ScrollViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = itest::makeWindow();
        scroll = std::make_shared<ScrollView>(gfx::Rect(30, 100, 260, 76));
        scroll->setContentSize({1260, 76});
        window->addSubview(scroll);
        delegate = std::make_shared<Recorder>();
        scroll->setDelegate(delegate);
    }
    void settle() { test::runFor(5.0); }
    // A sideways scroll view inside an upright one, below the first.
    std::pair<std::shared_ptr<ScrollView>, std::shared_ptr<ScrollView>> nested() {
        auto outer = std::make_shared<ScrollView>(gfx::Rect(0, 200, 320, 200));
        outer->setContentSize({320, 1000});
        window->addSubview(outer);
        auto inner = std::make_shared<ScrollView>(gfx::Rect(0, 50, 320, 80));
        inner->setContentSize({1000, 80});
        outer->addSubview(inner);
        return {outer, inner};
    }

    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ScrollView> scroll;
    std::shared_ptr<Recorder> delegate;
};

TEST_F(ScrollViewTest, SetContentOffsetReportsInsideTheCallOnlyWhenTheOffsetChanges) {
    scroll->setContentOffset({120, 0});
    EXPECT_EQ(delegate->xs, std::vector<float>{120});
    scroll->setContentOffset({120, 0});
    EXPECT_EQ(delegate->xs.size(), 1u);
    scroll->setContentSize({2000, 76});  // a new content size leaves the offset alone
    EXPECT_EQ(scroll->contentOffset().x, 120);
    EXPECT_EQ(delegate->xs.size(), 1u);
    EXPECT_EQ(delegate->calls, std::vector<std::string>{"scroll"});
}

TEST_F(ScrollViewTest, SlowDragBeginsAfterTheSlopFollowsTheFingerAndEndsWithoutCoasting) {
    drag(*window, {200, 130}, {100, 130}, 1.0, false);
    test::runFor(0.3);  // hold still before lifting
    window->sendTouch(ui::TouchPhase::Ended, {100, 130});
    settle();
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"willBeginDragging", "scroll", "didEndDragging"}));
    // The drag began once the finger had gone more than 10 points; from there the content
    // follows it point for point.
    ASSERT_FALSE(delegate->xs.empty());
    EXPECT_EQ(delegate->xs.back(), scroll->contentOffset().x);
    EXPECT_NEAR(delegate->xs.back(), 100 - 100.0f / 60 * 7, 0.01);
    for (size_t i = 1; i < delegate->xs.size(); ++i) EXPECT_GT(delegate->xs[i], delegate->xs[i - 1]);
}

TEST_F(ScrollViewTest, FlickCoastsFrameByFrameAt0998PerMillisecondThenEndsDecelerating) {
    drag(*window, {250, 130}, {150, 130}, 0.2);
    size_t atRelease = delegate->xs.size();
    test::runFor(0.1);
    ASSERT_NE(scroll->horizontalIndicator(), nullptr);  // shown while the content moves
    EXPECT_EQ(scroll->verticalIndicator(), nullptr);     // no vertical room
    settle();
    EXPECT_EQ(scroll->horizontalIndicator(), nullptr);
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"willBeginDragging", "scroll", "didEndDragging(decelerate)",
                                                         "willBeginDecelerating", "scroll", "didEndDecelerating"}));
    std::vector<float> coast(delegate->xs.begin() + atRelease, delegate->xs.end());
    ASSERT_GT(coast.size(), 20u);
    double ratio = std::pow(0.998, 1000.0 / 60.0);
    for (size_t i = 3; i < 12; ++i) EXPECT_NEAR((coast[i] - coast[i - 1]) / (coast[i - 1] - coast[i - 2]), ratio, 2e-3);
    EXPECT_FALSE(scroll->isDecelerating());
}

TEST_F(ScrollViewTest, DragPastTheStartBouncesBackAndTheLastReportIsExactlyTheEdge) {
    drag(*window, {100, 130}, {220, 130}, 0.5, false);
    test::runFor(0.2);
    window->sendTouch(ui::TouchPhase::Ended, {220, 130});
    float furthest = *std::min_element(delegate->xs.begin(), delegate->xs.end());
    EXPECT_LT(furthest, -40);  // rubber band: about half the finger's way past the edge
    EXPECT_GT(furthest, -70);
    settle();
    EXPECT_EQ(delegate->xs.back(), 0.0f);
    EXPECT_EQ(delegate->calls.back(), "didEndDecelerating");

    // Without bouncing the content stops at the edge.
    delegate->xs.clear();
    scroll->setBounces(false);
    drag(*window, {100, 130}, {220, 130}, 0.5);
    settle();
    for (float x : delegate->xs) EXPECT_GE(x, 0.0f);
}

TEST_F(ScrollViewTest, PagingSnapsToTheNearestPageOnRelease) {
    scroll->setPagingEnabled(true);
    drag(*window, {250, 130}, {100, 130}, 1.0, false);  // 150 of 260 points: past half a page
    test::runFor(0.2);
    window->sendTouch(ui::TouchPhase::Ended, {100, 130});
    settle();
    EXPECT_EQ(delegate->xs.back(), 260.0f);
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"willBeginDragging", "scroll", "didEndDragging(decelerate)",
                                                         "willBeginDecelerating", "scroll", "didEndDecelerating"}));
    // A short quick flick turns the page too.
    drag(*window, {200, 130}, {170, 130}, 0.1);
    settle();
    EXPECT_EQ(scroll->contentOffset().x, 520.0f);
}

TEST_F(ScrollViewTest, AnimatedMoveReportsEveryFrameEndsExactlyOnTargetThenEndsTheAnimation) {
    scroll->setContentOffset({333.3f, 0}, true);
    EXPECT_TRUE(delegate->xs.empty());  // nothing inside the call
    test::runFor(0.15);
    ASSERT_FALSE(delegate->xs.empty());
    EXPECT_GT(delegate->xs.back(), 100);
    EXPECT_LT(delegate->xs.back(), 240);
    settle();
    EXPECT_EQ(delegate->xs.back(), 333.3f);
    EXPECT_NEAR(delegate->xs.size(), 18, 1);  // 0.3 s at 60 Hz
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"scroll", "didEndScrollingAnimation"}));
    for (size_t i = 1; i < delegate->xs.size(); ++i) EXPECT_GT(delegate->xs[i], delegate->xs[i - 1]);
}

TEST_F(ScrollViewTest, ContentTouchesWaitAMomentAndAreCancelledWhenTheFingerDrags) {
    auto content = std::make_shared<itest::TouchRecorder>(gfx::Rect(0, 0, 1260, 76));
    scroll->addSubview(content);

    // Held still: the content hears the touch after 150 ms.
    window->sendTouch(ui::TouchPhase::Began, {150, 130});
    test::runFor(0.1);
    EXPECT_TRUE(content->heard.empty());
    test::runFor(0.06);
    EXPECT_EQ(content->heard, std::vector<std::string>{"began"});
    // Then dragged: the content's touch is cancelled and the scroll view takes it.
    drag(*window, {150, 130}, {100, 130}, 0.3);
    EXPECT_EQ(content->heard.back(), "cancelled");

    // A quick tap reaches the content whole, at the lift.
    content->heard.clear();
    settle();
    itest::tap(*window, {150, 130});
    EXPECT_EQ(content->heard, (std::vector<std::string>{"began", "ended"}));
}

TEST_F(ScrollViewTest, TouchOnACoastingViewStopsItAndReachesNoContent) {
    auto content = std::make_shared<itest::TouchRecorder>(gfx::Rect(0, 0, 1260, 76));
    scroll->addSubview(content);
    drag(*window, {250, 130}, {150, 130}, 0.2);
    test::runFor(0.1);
    ASSERT_TRUE(scroll->isDecelerating());
    delegate->calls.clear();
    window->sendTouch(ui::TouchPhase::Began, {150, 130});
    float stoppedAt = scroll->contentOffset().x;
    EXPECT_EQ(delegate->calls, std::vector<std::string>{"didEndDecelerating"});
    test::runFor(0.5);
    window->sendTouch(ui::TouchPhase::Ended, {150, 130});
    settle();
    EXPECT_EQ(scroll->contentOffset().x, stoppedAt);
    EXPECT_TRUE(content->heard.empty());
}

TEST_F(ScrollViewTest, FingerThatCatchesACoastingViewDragsItOnFromWhereItStopped) {
    drag(*window, {250, 130}, {150, 130}, 0.2);
    test::runFor(0.1);
    ASSERT_TRUE(scroll->isDecelerating());
    delegate->calls.clear();
    window->sendTouch(ui::TouchPhase::Began, {150, 130});
    float stoppedAt = scroll->contentOffset().x;
    for (int i = 1; i <= 30; ++i) {  // the same finger moves on
        test::runFor(itest::kFrame);
        window->sendTouch(ui::TouchPhase::Moved, {150.0f - 100.0f * static_cast<float>(i) / 30.0f, 130});
    }
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"didEndDecelerating", "willBeginDragging", "scroll"}));
    EXPECT_GT(scroll->contentOffset().x, stoppedAt + 80);
    test::runFor(0.2);
    window->sendTouch(ui::TouchPhase::Ended, {50, 130});
    EXPECT_EQ(delegate->calls.back(), "didEndDragging");
}

TEST_F(ScrollViewTest, ContentAFingerStoppedAndLetGoWithoutDraggingComesToRestOnAPageOrAnEdge) {
    // Each motion is caught by a finger part-way; `rest` is where the content must end up
    // once that finger lifts, and `stopReports` whether the catch itself reported the end
    // of a deceleration (a move by code ends silently under a finger).
    struct Case {
        const char* name;
        bool paging;
        std::function<void()> setOff;  // starts the motion; it is still running on return
        float rest;                    // negative: where the finger stopped it
        bool stopReports;
    };
    const Case cases[] = {
        {"a flick's page snap caught early goes back to the page it left", true,
         [this] { drag(*window, {200, 130}, {170, 130}, 0.1); }, 0, true},
        {"a drag's page snap caught late goes on to its page", true,
         [this] {
             drag(*window, {250, 130}, {100, 130}, 1.0, false);
             test::runFor(0.2);
             window->sendTouch(ui::TouchPhase::Ended, {100, 130});
             test::runFor(0.1);
         },
         260, true},
        {"an animated move by code on a paging view", true,
         [this] {
             scroll->setContentOffset({520, 0}, true);
             test::runFor(0.2);
         },
         520, false},
        {"a bounce back from past the start", false,
         [this] {
             drag(*window, {100, 130}, {220, 130}, 0.5, false);
             test::runFor(0.2);
             window->sendTouch(ui::TouchPhase::Ended, {220, 130});
             test::runFor(0.05);
         },
         0, true},
        {"a coast within the content stays where the finger stopped it", false,
         [this] {
             drag(*window, {250, 130}, {150, 130}, 0.2);
             test::runFor(0.1);
         },
         -1, true},
    };
    for (const auto& c : cases) {
        for (float slide : {0.0f, 6.0f}) {
            SCOPED_TRACE(std::string(c.name) + (slide > 0 ? ", lifted after a move within the slop" : ", lifted still"));
            scroll->setPagingEnabled(c.paging);
            scroll->setContentOffset({0, 0});
            settle();
            c.setOff();
            ASSERT_TRUE(scroll->isDecelerating() || scroll->isScrollAnimating());
            delegate->clear();

            window->sendTouch(ui::TouchPhase::Began, {150, 130});
            const float stoppedAt = scroll->contentOffset().x;
            ASSERT_NE(stoppedAt, c.rest);
            test::runFor(0.3);
            EXPECT_EQ(scroll->contentOffset().x, stoppedAt);  // held still, it stays
            if (slide > 0) {
                window->sendTouch(ui::TouchPhase::Moved, {150 + slide, 130});
                test::runFor(0.1);
                EXPECT_EQ(scroll->contentOffset().x, stoppedAt);
            }
            window->sendTouch(ui::TouchPhase::Ended, {150 + slide, 130});
            const bool movesOn = c.rest >= 0;
            test::runFor(itest::kFrame * 2);
            EXPECT_EQ(scroll->isDecelerating(), movesOn);  // in frames, not in one jump
            settle();

            const float rest = movesOn ? c.rest : stoppedAt;
            EXPECT_EQ(scroll->contentOffset().x, rest);
            std::vector<std::string> expected;
            if (c.stopReports) expected.push_back("didEndDecelerating");
            if (movesOn) {
                expected.insert(expected.end(), {"willBeginDecelerating", "scroll", "didEndDecelerating"});
                EXPECT_EQ(delegate->xs.back(), rest);
                EXPECT_GT(delegate->xs.size(), 5u);
            }
            EXPECT_EQ(delegate->calls, expected);
            EXPECT_EQ(scroll->horizontalIndicator(), nullptr);
        }
    }
}

TEST_F(ScrollViewTest, ATapWhoseActionMovesTheContentItStoppedIsTheMoveThatBringsItToRest) {
    scroll->setPagingEnabled(true);
    auto tap = std::make_shared<ui::TapGestureRecognizer>();
    tap->addHandler([this](ui::GestureRecognizer&) { scroll->setContentOffset({780, 0}, true); });
    scroll->addGestureRecognizer(tap);
    drag(*window, {200, 130}, {170, 130}, 0.1);
    test::runFor(itest::kFrame);
    ASSERT_TRUE(scroll->isDecelerating());
    delegate->clear();
    itest::tap(*window, {150, 130});
    settle();
    EXPECT_EQ(scroll->contentOffset().x, 780);
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"didEndDecelerating", "scroll", "didEndScrollingAnimation"}));
}

TEST_F(ScrollViewTest, AFingerPutDownAgainBeforeTheStoppedContentMovedOnHoldsItStill) {
    scroll->setPagingEnabled(true);
    drag(*window, {200, 130}, {170, 130}, 0.1);
    test::runFor(itest::kFrame);
    window->sendTouch(ui::TouchPhase::Began, {150, 130});
    const float stoppedAt = scroll->contentOffset().x;
    window->sendTouch(ui::TouchPhase::Ended, {150, 130});
    window->sendTouch(ui::TouchPhase::Began, {150, 130});  // within the same turn of the loop
    delegate->clear();
    test::runFor(0.5);
    EXPECT_EQ(scroll->contentOffset().x, stoppedAt);
    EXPECT_TRUE(delegate->calls.empty());
    window->sendTouch(ui::TouchPhase::Ended, {150, 130});
    settle();
    EXPECT_EQ(scroll->contentOffset().x, 0);
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"willBeginDecelerating", "scroll", "didEndDecelerating"}));
}

TEST_F(ScrollViewTest, NestedPerpendicularScrollViewsShareThePanByDirection) {
    auto [outer, inner] = nested();

    drag(*window, {160, 330}, {160, 250}, 0.3);  // vertical, starting on the inner one
    settle();
    EXPECT_GT(outer->contentOffset().y, 50);
    EXPECT_EQ(inner->contentOffset().x, 0);

    outer->setContentOffset({0, 0});
    drag(*window, {250, 290}, {150, 290}, 0.3);  // horizontal
    settle();
    EXPECT_GT(inner->contentOffset().x, 50);
    EXPECT_EQ(outer->contentOffset().y, 0);
}

TEST_F(ScrollViewTest, MouseWheelScrollsTheViewUnderThePointerWithinItsContent) {
    EXPECT_TRUE(window->sendScroll({150, 130}, -40, 0));
    EXPECT_EQ(scroll->contentOffset().x, 40);
    EXPECT_EQ(delegate->xs, std::vector<float>{40});
    window->sendScroll({150, 130}, 500, 0);
    EXPECT_EQ(scroll->contentOffset().x, 0);
    EXPECT_FALSE(window->sendScroll({150, 130}, 0, -30));  // no vertical room
    EXPECT_FALSE(window->sendScroll({150, 400}, -40, 0));  // not over the scroll view
}

TEST_F(ScrollViewTest, AWheelReachesTheDelegateWithTheCallsOfAShortDragInTheirOrder) {
    struct Case {
        const char* name;
        bool paging, bounces;
        float wheelDx;  // three turns of it
    } cases[] = {
        {"a ruler that coasts", false, false, -20},
        {"a picker that bounces", false, true, -20},
        {"a carousel that turns its pages", true, true, -60},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        scroll->setPagingEnabled(c.paging);
        scroll->setBounces(c.bounces);
        scroll->setContentOffset({0, 0});
        delegate->clear();
        drag(*window, {250, 130}, {150, 130}, 0.1);  // a short flick to the left
        settle();
        const auto byFinger = delegate->others();
        ASSERT_EQ(byFinger.front(), "willBeginDragging");

        scroll->setContentOffset({0, 0});
        delegate->clear();
        wheel(*window, {150, 130}, c.wheelDx, 0, 3);
        settle();
        EXPECT_EQ(delegate->others(), byFinger);
        EXPECT_EQ(delegate->others(), (std::vector<std::string>{"willBeginDragging", "didEndDragging(decelerate)",
                                                                "willBeginDecelerating", "didEndDecelerating"}));
        // The content went the way of a finger moving it left, and came to rest.
        EXPECT_GT(scroll->contentOffset().x, 0);
        EXPECT_EQ(delegate->xs.back(), scroll->contentOffset().x);
        EXPECT_FALSE(scroll->isDragging());
        EXPECT_FALSE(scroll->isDecelerating());
    }
}

TEST_F(ScrollViewTest, TheWheelsDragEndsOnceTheWheelHasBeenStillForAPause) {
    // Turns 0.1 s apart are one drag.
    wheel(*window, {150, 130}, -10, 0, 4, 0.1);
    EXPECT_TRUE(scroll->isDragging());
    ASSERT_NE(scroll->horizontalIndicator(), nullptr);
    EXPECT_EQ(delegate->others(), std::vector<std::string>{"willBeginDragging"});
    EXPECT_EQ(delegate->xs, (std::vector<float>{10, 20, 30, 40}));
    test::runFor(ScrollView::kWheelPause - 0.01);
    EXPECT_TRUE(scroll->isDragging());
    test::runFor(0.02);
    EXPECT_FALSE(scroll->isDragging());
    EXPECT_EQ(scroll->horizontalIndicator(), nullptr);
    EXPECT_EQ(delegate->others(), (std::vector<std::string>{"willBeginDragging", "didEndDragging(decelerate)",
                                                            "willBeginDecelerating", "didEndDecelerating"}));
    EXPECT_EQ(scroll->contentOffset().x, 40);

    // A turn after the pause begins a new drag.
    delegate->clear();
    wheel(*window, {150, 130}, 10, 0, 1);
    EXPECT_EQ(delegate->others(), std::vector<std::string>{"willBeginDragging"});
    settle();
    EXPECT_EQ(scroll->contentOffset().x, 30);
}

TEST_F(ScrollViewTest, OnAPagingViewTheWheelComesToRestOnThePageNearestToWhereItLeftTheContent) {
    scroll->setPagingEnabled(true);
    struct Case {
        float by;
        float page;
    } cases[] = {{-100, 0}, {-170, 260}, {-260, 260}, {-600, 520}, {-700, 780}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.by);
        scroll->setContentOffset({0, 0});
        delegate->clear();
        wheel(*window, {150, 130}, c.by / 4, 0, 4);
        settle();
        EXPECT_EQ(scroll->contentOffset().x, c.page);
        EXPECT_EQ(delegate->xs.back(), c.page);
        // Also where the wheel left it on a page already, the rest is reported.
        EXPECT_EQ(delegate->calls.back(), "didEndDecelerating");
    }
}

TEST_F(ScrollViewTest, TheWheelStopsAMovingViewFirstAndAFingerEndsTheWheelsDrag) {
    drag(*window, {250, 130}, {150, 130}, 0.2);
    test::runFor(0.1);
    ASSERT_TRUE(scroll->isDecelerating());
    delegate->clear();
    wheel(*window, {150, 130}, -10, 0, 1);
    EXPECT_EQ(delegate->others(), (std::vector<std::string>{"didEndDecelerating", "willBeginDragging"}));
    const float afterTurn = scroll->contentOffset().x;
    test::runFor(0.05);
    EXPECT_EQ(scroll->contentOffset().x, afterTurn);  // no coasting under the wheel

    // A finger put down during the wheel's drag takes over from it.
    delegate->clear();
    window->sendTouch(ui::TouchPhase::Began, {150, 130});
    EXPECT_EQ(delegate->others(), (std::vector<std::string>{"didEndDragging(decelerate)", "willBeginDecelerating",
                                                            "didEndDecelerating"}));
    // While it holds the content, the wheel leaves it alone.
    EXPECT_TRUE(window->sendScroll({150, 130}, -30, 0));
    EXPECT_EQ(scroll->contentOffset().x, afterTurn);
    for (int i = 1; i <= 20; ++i) {
        test::runFor(itest::kFrame);
        window->sendTouch(ui::TouchPhase::Moved, {150.0f - 3.0f * static_cast<float>(i), 130});
    }
    test::runFor(0.3);
    window->sendTouch(ui::TouchPhase::Ended, {90, 130});
    settle();
    EXPECT_EQ(delegate->others(), (std::vector<std::string>{"didEndDragging(decelerate)", "willBeginDecelerating",
                                                            "didEndDecelerating", "willBeginDragging",
                                                            "didEndDragging"}));
}

TEST_F(ScrollViewTest, AWheelThatCannotMoveAScrollViewGoesToTheOneAroundIt) {
    auto [outer, inner] = nested();
    auto outerHeard = std::make_shared<Recorder>(), innerHeard = std::make_shared<Recorder>();
    outer->setDelegate(outerHeard);
    inner->setDelegate(innerHeard);

    wheel(*window, {160, 290}, -40, 0, 2);  // sideways over the sideways one
    settle();
    EXPECT_EQ(inner->contentOffset().x, 80);
    EXPECT_EQ(innerHeard->others().back(), "didEndDecelerating");
    EXPECT_TRUE(outerHeard->calls.empty());

    innerHeard->clear();
    wheel(*window, {160, 290}, 0, -40, 3);  // up and down over it
    settle();
    EXPECT_EQ(outer->contentOffset().y, 120);
    EXPECT_EQ(outerHeard->others().back(), "didEndDecelerating");
    EXPECT_TRUE(innerHeard->calls.empty());
    EXPECT_EQ(inner->contentOffset().x, 80);
}

}  // namespace

namespace {

// The sanitizer build's leak check is the assertion here: a touch lists its recognizers,
// so recognizers that held their touch would keep both alive after the window went.
TEST(ScrollViewLifetime, WindowGoingAwayDuringADragLeavesNothingBehind) {
    std::weak_ptr<ui::ScrollView> gone;
    {
        auto window = itest::makeWindow();
        auto scroll = std::make_shared<ui::ScrollView>(gfx::Rect(0, 0, 320, 200));
        scroll->setContentSize({1000, 200});
        auto tap = std::make_shared<ui::TapGestureRecognizer>();
        scroll->addGestureRecognizer(tap);
        window->addSubview(scroll);
        gone = scroll;
        itest::drag(*window, {200, 100}, {100, 100}, 0.2, false);
        EXPECT_TRUE(scroll->isDragging());
    }
    test::runFor(1.0);
    EXPECT_TRUE(gone.expired());
}

}  // namespace
