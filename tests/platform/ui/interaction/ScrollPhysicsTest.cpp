#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/ui/ScrollPhysics.h"

namespace {

using ui::ScrollPhysics;
constexpr double kFrame = 1.0 / 60.0;

// A horizontal ruler: 1000 points of content in a 260-point window.
ScrollPhysics ruler(bool bounces = true) {
    ScrollPhysics p;
    p.setLimits({0, 0}, {740, 0});
    p.setBounces(bounces);
    return p;
}

// Drags from x0 to x1 over `seconds` in 60 Hz steps, starting at t = 0 with offset `start`.
double drag(ScrollPhysics& p, float start, float x0, float x1, double seconds) {
    p.beginDrag({start, 0}, {x0, 50}, 0.0);
    int steps = static_cast<int>(std::lround(seconds * 60));
    for (int i = 1; i <= steps; ++i) p.dragTo({x0 + (x1 - x0) * i / steps, 50}, i * kFrame);
    return steps * kFrame;
}

// Every frame's x offset from `t` until the motion rests.
std::vector<float> frames(ScrollPhysics& p, double t) {
    std::vector<float> out;
    for (int i = 1; p.isMoving() && i < 6000; ++i) out.push_back(p.step(t + i * kFrame).x);
    return out;
}

TEST(ScrollPhysics, DragMovesOffsetAgainstTheFingerAndRubberBandsPastAnEdgeOnlyWhenBouncing) {
    auto p = ruler();
    p.beginDrag({100, 0}, {200, 50}, 0);
    EXPECT_EQ(p.dragTo({150, 90}, 0.1).x, 150);  // content follows the finger leftwards
    EXPECT_EQ(p.offset().y, 0);                  // the vertical axis has no room and stays
    EXPECT_EQ(p.dragTo({340, 50}, 0.2).x, -20);  // 40 points past the edge show as 20

    auto stiff = ruler(false);
    stiff.beginDrag({100, 0}, {200, 50}, 0);
    EXPECT_EQ(stiff.dragTo({340, 50}, 0.2).x, 0);
    EXPECT_EQ(stiff.dragTo({-900, 50}, 0.3).x, 740);
}

TEST(ScrollPhysics, FlickCoastsWithVelocityFallingTo0998PerMillisecond) {
    auto p = ruler();
    double t = drag(p, 300, 200, 140, 0.1);  // 600 points per second, offset rising
    EXPECT_NEAR(p.releaseVelocity(t).x, 600, 1);
    ASSERT_TRUE(p.endDrag(t));
    EXPECT_EQ(p.mode(), ScrollPhysics::Mode::Decelerating);
    auto xs = frames(p, t);
    ASSERT_GT(xs.size(), 10u);
    // Each frame's step is the previous one times 0.998^(1000/60).
    double ratio = std::pow(0.998, 1000.0 / 60.0);
    double d1 = xs[2] - xs[1], d2 = xs[3] - xs[2], d9 = xs[10] - xs[9];
    EXPECT_NEAR(d2 / d1, ratio, 1e-3);
    EXPECT_NEAR(d9 / (xs[9] - xs[8]), ratio, 1e-3);
    // The whole coast covers v / −ln(0.998) milliseconds' worth of the release speed.
    float start = 300 - (140 - 200);
    EXPECT_NEAR(xs.back() - start, 0.6 / -std::log(0.998), 6.0);
    for (size_t i = 1; i < xs.size(); ++i) EXPECT_GE(xs[i], xs[i - 1]);
}

TEST(ScrollPhysics, FingerThatRestsBeforeLiftingDoesNotCoast) {
    auto p = ruler();
    double t = drag(p, 300, 200, 140, 0.1);
    EXPECT_FALSE(p.endDrag(t + 0.2));
    EXPECT_EQ(p.mode(), ScrollPhysics::Mode::Idle);
    EXPECT_EQ(p.offset().x, 360);
}

TEST(ScrollPhysics, ReleasePastAnEdgeSpringsBackAndEndsExactlyOnIt) {
    struct Case {
        float fingerTo;
        float edge;
    } cases[] = {{400, 0}, {-800, 740}};
    for (const auto& c : cases) {
        auto p = ruler();
        double t = drag(p, 100, 200, c.fingerTo, 0.5);
        p.endDrag(t + 0.2);  // held still past the edge, then lifted
        auto xs = frames(p, t + 0.2);
        ASSERT_FALSE(xs.empty());
        EXPECT_EQ(xs.back(), c.edge);
        EXPECT_EQ(p.mode(), ScrollPhysics::Mode::Idle);
        for (size_t i = 1; i < xs.size(); ++i)
            EXPECT_LE(std::abs(xs[i] - c.edge), std::abs(xs[i - 1] - c.edge)) << "frame " << i;
    }
}

TEST(ScrollPhysics, FlickIntoAnEdgeOvershootsWhenBouncingAndStopsOnItOtherwise) {
    for (bool bounces : {true, false}) {
        auto p = ruler(bounces);
        double t = drag(p, 600, 200, 100, 0.1);  // 1000 points per second towards the far end
        ASSERT_TRUE(p.endDrag(t));
        auto xs = frames(p, t);
        ASSERT_FALSE(xs.empty());
        EXPECT_EQ(xs.back(), 740);
        float furthest = *std::max_element(xs.begin(), xs.end());
        if (bounces)
            EXPECT_GT(furthest, 745);
        else
            EXPECT_EQ(furthest, 740);
    }
}

TEST(ScrollPhysics, PagingReleaseSnapsToAPageChosenByPositionAndFlick) {
    struct Case {
        float offset, velocity, expected;
    } cases[] = {
        {140, 0, 0},     {170, 0, 320},   {140, 500, 320}, {500, -500, 320},
        {330, -500, 320}, {310, -500, 0},  {900, 900, 960}, {-30, -900, 0},  {1000, 900, 960},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ScrollPhysics::pageTarget(c.offset, c.velocity, 320, 0, 960), c.expected)
            << c.offset << " at " << c.velocity;

    ScrollPhysics p;
    p.setLimits({0, 0}, {960, 0});
    p.setPageSize({320, 0});
    double t = drag(p, 0, 300, 100, 0.5);  // slow drag of 200 points, past half a page
    ASSERT_TRUE(p.endDrag(t + 0.2));
    auto xs = frames(p, t + 0.2);
    EXPECT_EQ(xs.back(), 320);
    EXPECT_NEAR(xs.size(), ScrollPhysics::kPageSnapDuration * 60, 1.0);
}

TEST(ScrollPhysics, AnimatedMoveEndsExactlyOnTargetAfterThreeTenths) {
    auto p = ruler();
    p.animateTo({700, 0}, {37.3f, 0}, 0.0);
    EXPECT_EQ(p.mode(), ScrollPhysics::Mode::Animating);
    EXPECT_NEAR(p.step(0.15).x, (700 + 37.3f) / 2, 0.01);  // ease-in-out is symmetric
    EXPECT_TRUE(p.isMoving());
    EXPECT_EQ(p.step(0.3).x, 37.3f);
    EXPECT_FALSE(p.isMoving());

    p.animateTo({37.3f, 0}, {37.3f, 0}, 1.0);  // nowhere to go: no motion at all
    EXPECT_FALSE(p.isMoving());
}

}  // namespace
