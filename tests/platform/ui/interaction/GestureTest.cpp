#include <gtest/gtest.h>

#include <vector>

#include "platform/ui/ScrollView.h"
#include "platform/ui/SwipeGestureRecognizer.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "tests/platform/ui/interaction/Interaction.h"

namespace {

using namespace ui;

// A control-like box with a tap recognizer, holding a child view and a scroll view (the
// shape of the ruler picker).
class GestureTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = itest::makeWindow();
        box = std::make_shared<View>(gfx::Rect(0, 100, 320, 100));
        window->addSubview(box);
        child = std::make_shared<itest::TouchRecorder>(gfx::Rect(10, 10, 50, 50));
        box->addSubview(child);
        scroll = std::make_shared<ScrollView>(gfx::Rect(100, 0, 200, 100));
        scroll->setContentSize({1000, 100});
        box->addSubview(scroll);
        tap = std::make_shared<TapGestureRecognizer>();
        tap->addHandler([this](GestureRecognizer& r) {
            EXPECT_EQ(r.state(), GestureRecognizer::State::Ended);
            taps.push_back(r.locationInView(box.get()));
        });
        box->addGestureRecognizer(tap);
    }
    std::shared_ptr<Window> window;
    std::shared_ptr<View> box;
    std::shared_ptr<itest::TouchRecorder> child;
    std::shared_ptr<ScrollView> scroll;
    std::shared_ptr<TapGestureRecognizer> tap;
    std::vector<gfx::Point> taps;
};

TEST_F(GestureTest, TapOnADescendantIsRecognisedWithItsLocationAndTakesTheTouchFromTheView) {
    itest::tap(*window, {30, 130});
    ASSERT_EQ(taps.size(), 1u);
    EXPECT_EQ(taps[0], (gfx::Point{30, 30}));
    // The recogniser took the touch over at its end: the child hears it cancelled.
    EXPECT_EQ(child->heard, (std::vector<std::string>{"began", "cancelled"}));

    tap->setCancelsTouchesInView(false);
    child->heard.clear();
    itest::tap(*window, {30, 130});
    EXPECT_EQ(child->heard, (std::vector<std::string>{"began", "ended"}));
}

TEST_F(GestureTest, FingerThatLeavesTheSlopIsNoTapButAPanOfTheScrollView) {
    itest::drag(*window, {200, 150}, {120, 150}, 0.3);
    EXPECT_TRUE(taps.empty());
    EXPECT_EQ(tap->state(), GestureRecognizer::State::Failed);
    EXPECT_GT(scroll->contentOffset().x, 50);

    // A tap on the scroll view's area is still a tap, and the scroll view stays put.
    test::runFor(5);
    float x = scroll->contentOffset().x;
    itest::drag(*window, {200, 150}, {205, 150}, 0.1);  // within the slop
    EXPECT_EQ(taps.size(), 1u);
    EXPECT_EQ(scroll->contentOffset().x, x);
}

TEST_F(GestureTest, DisabledRecogniserSeesNothing) {
    tap->setEnabled(false);
    itest::tap(*window, {30, 130});
    EXPECT_TRUE(taps.empty());
    EXPECT_EQ(child->heard, (std::vector<std::string>{"began", "ended"}));
}

TEST(SwipeGesture, RecognisesQuickStrokesInItsDirectionsOnly) {
    auto window = itest::makeWindow();
    auto table = std::make_shared<View>(gfx::Rect(0, 0, 320, 480));
    window->addSubview(table);
    auto swipe = std::make_shared<SwipeGestureRecognizer>();
    swipe->setDirection(SwipeGestureRecognizer::Right | SwipeGestureRecognizer::Left);
    int recognised = 0;
    swipe->addHandler([&](GestureRecognizer& r) {
        if (r.state() == GestureRecognizer::State::Ended) ++recognised;
    });
    table->addGestureRecognizer(swipe);

    struct Case {
        gfx::Point from, to;
        double seconds;
        int expected;
    } cases[] = {
        {{50, 200}, {200, 200}, 0.2, 1},   // right
        {{250, 200}, {100, 210}, 0.2, 1},  // left, a little slanted
        {{160, 100}, {160, 300}, 0.2, 0},  // down: not asked for
        {{50, 200}, {200, 200}, 2.0, 0},   // too slow
        {{50, 200}, {80, 200}, 0.1, 0},    // too short
        {{50, 100}, {150, 180}, 0.2, 0},   // too slanted
    };
    for (const auto& c : cases) {
        recognised = 0;
        itest::drag(*window, c.from, c.to, c.seconds);
        EXPECT_EQ(recognised, c.expected) << c.from.x << "," << c.from.y << " → " << c.to.x << "," << c.to.y;
    }
}

}  // namespace
