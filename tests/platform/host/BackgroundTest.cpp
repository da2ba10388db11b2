#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "platform/host/Headless.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/ScrollView.h"
#include "tests/platform/host/Recorders.h"
#include "tests/support/TestEnv.h"

namespace {

using hosttest::RecordingDelegate;

// Notes the scroll view's messages in the same list as the application's, each did-scroll
// with the offset it reports.
class ScrollLog : public ui::ScrollViewDelegate {
public:
    explicit ScrollLog(std::vector<std::string>& calls) : calls_(calls) {}
    void scrollViewDidScroll(ui::ScrollView& s) override {
        calls_.push_back("scroll " + std::to_string(static_cast<int>(s.contentOffset().x)));
    }
    void scrollViewWillBeginDragging(ui::ScrollView&) override { calls_.push_back("willBeginDragging"); }
    void scrollViewDidEndDraggingWillDecelerate(ui::ScrollView&, bool d) override {
        calls_.push_back(d ? "didEndDragging(decelerate)" : "didEndDragging");
    }
    void scrollViewWillBeginDecelerating(ui::ScrollView&) override { calls_.push_back("willBeginDecelerating"); }
    void scrollViewDidEndDecelerating(ui::ScrollView&) override { calls_.push_back("didEndDecelerating"); }

private:
    std::vector<std::string>& calls_;
};

// A phone whose window holds a 260-point-wide scroll view over 1260 points of content.
class Background : public ::testing::Test {
protected:
    void SetUp() override {
        app->build = [this](ui::Window& w) {
            scroll = std::make_shared<ui::ScrollView>(gfx::Rect(30, 100, 260, 76));
            scroll->setContentSize({1260, 76});
            scroll->setDelegate(log);
            w.addSubview(scroll);
            view = std::make_shared<ui::View>(gfx::Rect(0, 300, 50, 50));
            w.addSubview(view);
        };
        phone.launch(app);
        phone.runFor(0.1);
        app->calls.clear();
    }
    // What was noted after `from`, from the first call that starts with it.
    std::vector<std::string> callsFrom(const std::string& from) const {
        for (size_t i = 0; i < app->calls.size(); ++i)
            if (app->calls[i].rfind(from, 0) == 0) return {app->calls.begin() + static_cast<long>(i), app->calls.end()};
        return {};
    }
    // A finger drags across the scroll view in a second's moves and is still down.
    void dragAndHold(gfx::Point from, gfx::Point to) {
        phone.touchDown(from);
        for (int i = 1; i <= 60; ++i) {
            phone.runFor(1.0 / 60);
            phone.touchMove(from.x + (to.x - from.x) * i / 60.0f, from.y);
        }
        phone.runFor(0.2);
    }

    host::Headless phone{1};
    std::shared_ptr<RecordingDelegate> app = std::make_shared<RecordingDelegate>();
    std::shared_ptr<ScrollLog> log = std::make_shared<ScrollLog>(app->calls);
    std::shared_ptr<ui::ScrollView> scroll;
    std::shared_ptr<ui::View> view;
};

TEST_F(Background, NoTimerDelayedCallAnimationOrFrameRunsThereAndWhatFellDueRunsOnceOnReturn) {
    int timerFirings = 0, delayedCalls = 0;
    std::vector<bool> completions;
    auto timer = fnd::Timer::scheduledTimer(1.0, true, [&](fnd::Timer&) { ++timerFirings; });
    fnd::RunLoop::main().callAfter(0.5, [&] { ++delayedCalls; });
    ui::View::animateWithDurationAnimationsCompletion(
        2.0, [this] { view->setAlpha(0); }, [&](bool finished) { completions.push_back(finished); });
    phone.runFor(0.2);
    const long frames = ui::Renderer::frameCount();

    phone.pressHome();
    phone.runFor(3600);
    EXPECT_EQ(timerFirings, 0);
    EXPECT_EQ(delayedCalls, 0);
    EXPECT_TRUE(completions.empty());
    EXPECT_EQ(ui::Renderer::frameCount(), frames);

    // Back in front: the call runs, the timer fires once for its 3600 missed firings and the
    // animation, long over by the clock, ends at once as finished.
    phone.pressHome();
    phone.runFor(0);
    EXPECT_EQ(delayedCalls, 1);
    EXPECT_EQ(timerFirings, 1);
    EXPECT_EQ(completions, std::vector<bool>{true});
    EXPECT_EQ(view->layer()->presentation().opacity, 0.0f);
    phone.runFor(2.0);
    EXPECT_EQ(timerFirings, 3);
    EXPECT_GT(ui::Renderer::frameCount(), frames);
    timer->invalidate();
}

TEST_F(Background, WhatTheDelegateSchedulesOnItsWayToTheBackgroundWaitsForTheReturn) {
    std::vector<std::string> order;
    struct Scheduling : RecordingDelegate {
        std::vector<std::string>* order = nullptr;
        void applicationDidEnterBackground(ui::Application&) override {
            fnd::RunLoop::main().post([this] { order->push_back("posted at background"); });
        }
        void applicationWillEnterForeground(ui::Application&) override { order->push_back("willEnterForeground"); }
    };
    host::Headless other{1};
    auto delegate = std::make_shared<Scheduling>();
    delegate->order = &order;
    other.launch(delegate);
    other.pressHome();
    other.runFor(10);
    EXPECT_TRUE(order.empty());
    other.pressHome();
    other.runFor(0);
    EXPECT_EQ(order, (std::vector<std::string>{"willEnterForeground", "posted at background"}));
}

struct Leaving {
    const char* name;
    bool paging;
    gfx::Point from, to;
    int rest;  // where the content rests
};

class LeavingMidDrag : public Background, public ::testing::WithParamInterface<Leaving> {};

// The finger is still on the content when the home button goes: the scroll view hears the
// cancel and comes to rest at once, and its delegate knows where before the app saves.
TEST_P(LeavingMidDrag, TheScrollViewRestsAndReportsBeforeTheAppEntersTheBackground) {
    scroll->setPagingEnabled(GetParam().paging);
    dragAndHold(GetParam().from, GetParam().to);
    ASSERT_TRUE(scroll->isDragging());
    phone.pressHome();
    const std::string rest = "scroll " + std::to_string(GetParam().rest);
    EXPECT_EQ(callsFrom("didEndDragging"),
              (std::vector<std::string>{"didEndDragging(decelerate)", "willBeginDecelerating", rest,
                                        "didEndDecelerating", "willResignActive", "didEnterBackground"}));
    EXPECT_EQ(scroll->contentOffset().x, static_cast<float>(GetParam().rest));
    EXPECT_FALSE(scroll->isDecelerating());

    app->calls.clear();
    phone.runFor(60);
    phone.pressHome();
    phone.runFor(2);
    EXPECT_EQ(app->calls, (std::vector<std::string>{"willEnterForeground", "didBecomeActive"}));
}

INSTANTIATE_TEST_SUITE_P(
    Motions, LeavingMidDrag,
    ::testing::Values(Leaving{"PageSnap", true, {250, 130}, {100, 130}, 260},
                      Leaving{"BounceFromPastTheStart", false, {100, 130}, {220, 130}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// A finger that stopped a page snap part-way is still down, never having dragged, when the
// home button goes: the content goes on to the nearest page at once, before the app saves.
TEST_F(Background, ContentHeldStillBetweenTwoPagesRestsOnTheNearestBeforeTheAppEntersTheBackground) {
    scroll->setPagingEnabled(true);
    phone.drag({200, 130}, {170, 130}, 0.1);  // a flick: the snap heads for the next page
    phone.runFor(1.0 / 60);
    ASSERT_TRUE(scroll->isDecelerating());
    phone.touchDown(150, 130);
    phone.runFor(0.3);
    ASSERT_GT(scroll->contentOffset().x, 0);
    app->calls.clear();
    phone.pressHome();
    EXPECT_EQ(app->calls, (std::vector<std::string>{"willBeginDecelerating", "scroll 0", "didEndDecelerating",
                                                    "willResignActive", "didEnterBackground"}));
    EXPECT_EQ(scroll->contentOffset().x, 0);
    EXPECT_FALSE(scroll->isDecelerating());
}

// The wheel turned just before the home button: its pause would fall in the background,
// so its drag ends as the app resigns, and the content rests before the app saves.
TEST_F(Background, AWheelDragCutShortByTheHomeButtonRestsAndReportsBeforeTheAppEntersTheBackground) {
    for (bool paging : {true, false}) {
        SCOPED_TRACE(paging ? "paging" : "not paging");
        scroll->setPagingEnabled(paging);
        scroll->setContentOffset({0, 0});
        phone.wheel({150, 130}, -180, 0, 3, 0.1);
        ASSERT_TRUE(scroll->isDragging());
        app->calls.clear();
        phone.pressHome();
        const float rest = paging ? 260 : 180;
        std::vector<std::string> expected{"willResignActive", "didEndDragging(decelerate)", "willBeginDecelerating"};
        if (paging) expected.push_back("scroll 260");
        expected.insert(expected.end(), {"didEndDecelerating", "didEnterBackground"});
        EXPECT_EQ(app->calls, expected);
        EXPECT_EQ(scroll->contentOffset().x, rest);
        EXPECT_FALSE(scroll->isDragging());

        app->calls.clear();
        phone.runFor(60);
        phone.pressHome();
        phone.runFor(2);
        EXPECT_EQ(app->calls, (std::vector<std::string>{"willEnterForeground", "didBecomeActive"}));
    }
}

TEST_F(Background, AFlingCoastingWhenTheAppLeavesStandsStillThereAndRestsWhereItWouldHaveOnReturn) {
    // The same fling twice: once left to coast, once interrupted by a trip to the background.
    auto fling = [this] {
        phone.drag({250, 130}, {150, 130}, 0.2);
        phone.runFor(0.1);
    };
    fling();
    phone.runFor(10);
    const float uninterrupted = scroll->contentOffset().x;
    ASSERT_GT(uninterrupted, 200);
    scroll->setContentOffset({0, 0});

    fling();
    const float whenLeaving = scroll->contentOffset().x;
    ASSERT_TRUE(scroll->isDecelerating());
    phone.pressHome();
    app->calls.clear();
    phone.runFor(60);
    EXPECT_TRUE(app->calls.empty());
    EXPECT_EQ(scroll->contentOffset().x, whenLeaving);

    phone.pressHome();
    phone.runFor(0.1);
    EXPECT_NEAR(scroll->contentOffset().x, uninterrupted, 0.2);  // within the last frame's step
    EXPECT_EQ(app->calls.back(), "didEndDecelerating");
    EXPECT_FALSE(scroll->isDecelerating());
}

}  // namespace
