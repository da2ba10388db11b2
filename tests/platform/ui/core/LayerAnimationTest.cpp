/*
 * Checks the layer model (frame geometry and sublayer order) and the animations that run on top of
 * it. An animation test attaches an animation under a key, lets test::runFor advance the run loop,
 * then compares presentation(), the value showing now, with what it expects, while the model value
 * stays as it was set. A Recorder collects the delegate messages; stops arrive later from the run
 * loop, so a test has to run the loop before it looks for one. The runFor calls within a test add
 * up to the elapsed time.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Layer.h"
#include "tests/platform/ui/core/Offscreen.h"
#include "tests/support/TestEnv.h"

namespace {

using ui::AnimationGroup;
using ui::BasicAnimation;
using ui::TimingFunction;

// Records the stop messages it hears, and whether one came while it was told to expect
// none (from inside the call that started or replaced an animation).
struct Recorder : ui::AnimationDelegate {
    // One entry for each stop: the key path, or "group" for an animation that is not a
    // BasicAnimation, with the finished flag.
    std::vector<std::pair<std::string, bool>> stops;
    int starts = 0;
    // Tests raise this around a call on the layer; a stop that arrives meanwhile sets
    // heardInsideCall, which then stays set.
    bool insideCall = false;
    bool heardInsideCall = false;
    void animationDidStart(ui::Animation&) override { ++starts; }
    void animationDidStopFinished(ui::Animation& a, bool finished) override {
        if (insideCall) heardInsideCall = true;
        auto* basic = dynamic_cast<BasicAnimation*>(&a);
        stops.emplace_back(basic ? basic->keyPath() : "group", finished);
    }
};

std::shared_ptr<BasicAnimation> opacity(float from, float to, double duration, TimingFunction f = TimingFunction::linear()) {
    auto a = BasicAnimation::animationWithKeyPath("opacity");
    a->setFromValue(from);
    a->setToValue(to);
    a->setDuration(duration);
    a->setTimingFunction(f);
    return a;
}

TEST(LayerModel, FrameFollowsBoundsPositionAnchorAndTransform) {
    struct Case {
        gfx::Point anchor;
        gfx::AffineTransform transform;
        gfx::Rect frame;
    } cases[] = {
        {{0.5f, 0.5f}, {}, {50, 80, 100, 40}},
        {{0.5f, 0.5f}, gfx::AffineTransform::makeScale(2, 2), {0, 60, 200, 80}},  // about the centre
        {{0, 0}, {}, {100, 100, 100, 40}},
        {{0, 0}, gfx::AffineTransform::makeScale(2, 2), {100, 100, 200, 80}},
    };
    // The frame is the transformed bounds, placed so that the anchor lands on the position. With a
    // centre anchor and scale 2 the size is 200 x 80, so the origin is 100 - 0.5 * 200 = 0 and 100
    // - 0.5 * 80 = 60; with anchor (0, 0) it stays at (100, 100).
    for (auto& c : cases) {
        auto layer = ui::Layer::layer();
        layer->setBounds({0, 0, 100, 40});
        layer->setPosition({100, 100});
        layer->setAnchorPoint(c.anchor);
        layer->setTransform(c.transform);
        EXPECT_EQ(layer->frame(), c.frame);
    }
}

TEST(LayerModel, SublayersKeepTheirOrder) {
    auto root = ui::Layer::layer();
    auto a = ui::Layer::layer(), b = ui::Layer::layer(), c = ui::Layer::layer(), d = ui::Layer::layer();
    root->addSublayer(a);
    root->addSublayer(c);
    root->insertSublayerBelow(b, c.get());
    root->insertSublayerAbove(d, c.get());
    EXPECT_EQ(root->sublayers(), (std::vector<std::shared_ptr<ui::Layer>>{a, b, c, d}));
    // d is already a sublayer here, so inserting it has to move it and not leave a second entry.
    root->insertSublayerAtIndex(d, 0);
    EXPECT_EQ(root->sublayers(), (std::vector<std::shared_ptr<ui::Layer>>{d, a, b, c}));
    b->removeFromSuperlayer();
    EXPECT_EQ(b->superlayer(), nullptr);
    EXPECT_EQ(root->sublayers(), (std::vector<std::shared_ptr<ui::Layer>>{d, a, c}));
    // Adding to another layer takes it out of the first.
    auto other = ui::Layer::layer();
    other->addSublayer(a);
    EXPECT_EQ(root->sublayers(), (std::vector<std::shared_ptr<ui::Layer>>{d, c}));
    EXPECT_EQ(a->superlayer(), other.get());
}

TEST(LayerAnimation, PresentationMovesWhileTheModelStays) {
    auto layer = ui::Layer::layer();
    layer->setOpacity(1);
    layer->addAnimation(opacity(0, 1, 0.4), "fade");
    // The animation counts from the moment it is added: 0 shows although the model holds 1 and the
    // loop has not run.
    EXPECT_FLOAT_EQ(layer->presentation().opacity, 0.0f);
    test::runFor(0.1);
    EXPECT_NEAR(layer->presentation().opacity, 0.25f, 1e-5);
    EXPECT_FLOAT_EQ(layer->opacity(), 1.0f);
    // Brings the total to the full 0.4 s, after which the model value of 1 shows again.
    test::runFor(0.3);
    EXPECT_FALSE(layer->hasAnimations());  // removed on completion
    EXPECT_FLOAT_EQ(layer->presentation().opacity, 1.0f);
}

TEST(LayerAnimation, TimingFunctionsAreCubicBeziers) {
    struct Case {
        TimingFunction f;
        double at, want;
    } cases[] = {
        {TimingFunction::linear(), 0.3, 0.3},
        {TimingFunction::easeInEaseOut(), 0.5, 0.5},
        {TimingFunction::easeInEaseOut(), 0.25, 0.129161},
        {TimingFunction::easeOut(), 0.5, 0.684643},
        {TimingFunction::easeIn(), 0.5, 0.315357},
        {TimingFunction::easeOut(), 0.0, 0.0},
        {TimingFunction::easeOut(), 1.0, 1.0},
    };
    // evaluate maps a fraction of the time to a fraction of the progress. Ease-in and ease-out
    // mirror each other, so their values at 0.5 add up to 1: 0.315357 + 0.684643.
    for (auto& c : cases) EXPECT_NEAR(c.f.evaluate(c.at), c.want, 1e-4) << c.at;
}

TEST(LayerAnimation, DelegateHearsTheEndFromTheRunLoop) {
    auto layer = ui::Layer::layer();
    auto rec = std::make_shared<Recorder>();
    auto a = opacity(0, 1, 0.25);
    a->setDelegate(rec);
    rec->insideCall = true;
    layer->addAnimation(a, "fadeInAnimation");
    rec->insideCall = false;
    test::runFor(0.2);
    EXPECT_TRUE(rec->stops.empty());
    EXPECT_EQ(rec->starts, 1);
    test::runFor(0.05);
    ASSERT_EQ(rec->stops.size(), 1u);
    EXPECT_TRUE(rec->stops[0].second);
    EXPECT_FALSE(rec->heardInsideCall);
    // A further second past the end shows that the stop is not sent twice.
    test::runFor(1);
    EXPECT_EQ(rec->stops.size(), 1u);
}

TEST(LayerAnimation, ReplacementUnderAKeyHearsNotFinished) {
    auto layer = ui::Layer::layer();
    auto first = std::make_shared<Recorder>(), second = std::make_shared<Recorder>();
    auto a = opacity(0, 1, 0.25);
    a->setDelegate(first);
    layer->addAnimation(a, "fade");
    test::runFor(0.1);
    auto b = opacity(1, 0, 0.25);
    b->setDelegate(second);
    first->insideCall = true;
    layer->addAnimation(b, "fade");
    first->insideCall = false;
    EXPECT_FALSE(first->heardInsideCall);
    // The old animation would stand at 0.1 / 0.25 = 0.4 here; 1 is the start of its replacement.
    EXPECT_FLOAT_EQ(layer->presentation().opacity, 1.0f);  // the new one rules at once
    // Gives the loop a turn to deliver the stop owed to the replaced animation, long before the
    // new one ends.
    test::runFor(0.01);
    ASSERT_EQ(first->stops.size(), 1u);
    EXPECT_FALSE(first->stops[0].second);
    test::runFor(0.25);
    ASSERT_EQ(second->stops.size(), 1u);
    EXPECT_TRUE(second->stops[0].second);
    EXPECT_EQ(first->stops.size(), 1u);
}

TEST(LayerAnimation, AnimationsUnderOtherKeysRunSideBySide) {
    // An alert answered during its fade-in: the fade-out starts beside it; each ends
    // on its own.
    auto layer = ui::Layer::layer();
    auto rec = std::make_shared<Recorder>();
    auto in = opacity(0, 1, 0.25);
    in->setDelegate(rec);
    layer->addAnimation(in, "fadeInAnimation");
    test::runFor(0.1);
    auto out = opacity(1, 0, 0.25);
    out->setDelegate(rec);
    layer->addAnimation(out, "fadeOutAnimation");
    EXPECT_EQ(layer->animationKeys(), (std::vector<std::string>{"fadeInAnimation", "fadeOutAnimation"}));
    // 0.1 + 0.15 = 0.25 s ends the fade-in, while the fade-out, begun at 0.1 s, runs until 0.35 s.
    // Both are recorded as "opacity", so only the timing tells the two stops apart.
    test::runFor(0.15);
    ASSERT_EQ(rec->stops.size(), 1u);
    EXPECT_TRUE(rec->stops[0].second);
    test::runFor(0.1);
    ASSERT_EQ(rec->stops.size(), 2u);
    EXPECT_TRUE(rec->stops[1].second);
}

TEST(LayerAnimation, GroupOfOpacityAndTransform) {
    auto layer = ui::Layer::layer();
    auto rec = std::make_shared<Recorder>();
    auto fade = opacity(0, 1, 0.25, TimingFunction::easeOut());
    auto scale = BasicAnimation::animationWithKeyPath("transform");
    scale->setFromValue(gfx::AffineTransform::makeScale(0.8f, 0.8f));
    scale->setToValue(gfx::AffineTransform::identity());
    scale->setDuration(0.25);
    scale->setTimingFunction(TimingFunction::easeOut());
    auto group = AnimationGroup::animation();
    group->setAnimations({fade, scale});
    group->setDuration(0.25);
    group->setDelegate(rec);
    layer->addAnimation(group, "fadeInAnimation");
    test::runFor(0.125);
    // Half the duration has passed. Ease-out gives p = 0.684643 there, so the scale is 0.8 + 0.2 *
    // 0.684643, about 0.937.
    double p = TimingFunction::easeOut().evaluate(0.5);
    auto v = layer->presentation();
    EXPECT_NEAR(v.opacity, p, 1e-4);
    EXPECT_NEAR(v.transform.a, 0.8 + 0.2 * p, 1e-4);
    EXPECT_NEAR(v.transform.d, 0.8 + 0.2 * p, 1e-4);
    test::runFor(0.125);
    ASSERT_EQ(rec->stops.size(), 1u);
    // Only the group has a delegate, so its two members add no stops of their own.
    EXPECT_EQ(rec->stops[0], (std::pair<std::string, bool>{"group", true}));
    EXPECT_TRUE(layer->presentation().transform.isIdentity());
}

TEST(LayerAnimation, MissingStartValueStartsFromTheScreen) {
    auto layer = ui::Layer::layer();
    layer->addAnimation(opacity(0, 1, 1.0), "a");
    test::runFor(0.5);
    auto b = BasicAnimation::animationWithKeyPath("opacity");
    b->setToValue(0.0f);
    b->setDuration(1.0);
    b->setTimingFunction(TimingFunction::linear());
    layer->addAnimation(b, "b");
    // "b" sits above "a" and starts where "a" stood: 0.5.
    EXPECT_NEAR(layer->presentation().opacity, 0.5f, 1e-5);
    // The start of "b" has to be fixed when it is added: 0.5 falling to 0 is 0.25 halfway. Read
    // afresh from "a", which has reached 1 by now, it would give 0.5.
    test::runFor(0.5);
    EXPECT_NEAR(layer->presentation().opacity, 0.25f, 1e-5);
}

TEST(LayerAnimation, RemovalTellsTheDelegateLater) {
    auto layer = ui::Layer::layer();
    auto rec = std::make_shared<Recorder>();
    auto a = opacity(0, 1, 1);
    a->setDelegate(rec);
    layer->addAnimation(a, "x");
    rec->insideCall = true;
    layer->removeAnimationForKey("x");
    rec->insideCall = false;
    EXPECT_FALSE(layer->hasAnimations());
    EXPECT_FALSE(rec->heardInsideCall);
    test::runFor(0.01);
    ASSERT_EQ(rec->stops.size(), 1u);
    EXPECT_FALSE(rec->stops[0].second);
    // Runs past the 1 s the animation would have lasted, so a late natural end would show up as a
    // second stop.
    test::runFor(2);
    EXPECT_EQ(rec->stops.size(), 1u);
}

TEST(LayerAnimation, AKeptAnimationTellsItsEndOnlyOnce) {
    // Kept on the layer after its end, it shows its last value; taking it away later (or
    // the layer going) tells its delegate nothing more.
    struct Case {
        const char* name;
        // Takes the shared_ptr by reference so that the last case can drop the layer itself; the
        // loop must not use the layer after this call.
        std::function<void(std::shared_ptr<ui::Layer>&)> takeAway;
    } cases[] = {
        {"removed by key", [](auto& l) { l->removeAnimationForKey("x"); }},
        {"all removed", [](auto& l) { l->removeAllAnimations(); }},
        {"replaced under its key", [](auto& l) { l->addAnimation(opacity(1, 1, 0.1), "x"); }},
        {"layer gone", [](auto& l) { l.reset(); }},
    };
    for (auto& c : cases) {
        auto layer = ui::Layer::layer();
        auto rec = std::make_shared<Recorder>();
        auto a = opacity(1, 0.25f, 0.2);
        a->setRemovedOnCompletion(false);
        a->setDelegate(rec);
        layer->addAnimation(a, "x");
        test::runFor(0.3);
        ASSERT_EQ(rec->stops.size(), 1u) << c.name;
        EXPECT_TRUE(rec->stops[0].second) << c.name;
        EXPECT_FLOAT_EQ(layer->presentation().opacity, 0.25f) << c.name;
        c.takeAway(layer);
        test::runFor(0.3);
        // The replacement case adds an animation without a delegate, so an extra stop here could
        // only come from the kept one.
        EXPECT_EQ(rec->stops.size(), 1u) << c.name;
    }
}

TEST(LayerAnimation, DelegateIsNotRetained) {
    auto layer = ui::Layer::layer();
    auto rec = std::make_shared<Recorder>();
    std::weak_ptr<Recorder> weak = rec;
    auto a = opacity(0, 1, 0.2);
    a->setDelegate(rec);
    layer->addAnimation(a, "x");
    // Drops the test's only strong reference; the weak pointer expires only if neither the
    // animation nor the layer holds another.
    rec.reset();
    EXPECT_TRUE(weak.expired());
    test::runFor(0.5);  // the end finds nobody to tell; nothing happens
    EXPECT_FALSE(layer->hasAnimations());
}

}  // namespace
