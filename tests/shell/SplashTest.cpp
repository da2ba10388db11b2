/*
 * Drives a splash view that lies over a button in a headless window, and checks its closed layout,
 * its two opening stages and its removal by running the host's time forward. The button counts its
 * taps, so a tap at the middle of the window tells whether the splash still takes touches. The
 * fixture keeps the splash through a weak pointer, so the pointer's expiry shows that nothing
 * holds the view any longer.
 */
#include <gtest/gtest.h>

#include "kit/UIViewTornsval.h"
#include "platform/ui/Button.h"
#include "shell/SplashView.h"
#include "tests/shell/Phone.h"
#include "tests/support/TestEnv.h"

namespace {

class Splash : public ::testing::Test {
protected:
    shelltest::Phone phone;
    // Spans x 60 to 260 and y 200 to 280, so a tap at (160, 240) hits its centre once nothing
    // covers it.
    std::shared_ptr<ui::Button> beneath = std::make_shared<ui::Button>(gfx::Rect(60, 200, 200, 80));
    int taps = 0;
    std::weak_ptr<SplashView> splash;

    void SetUp() override {
        beneath->addAction([this](fnd::Object*) { ++taps; }, ui::ControlEventTouchUpInside);
        phone.window->addSubview(beneath);
        phone.window->makeKeyAndVisible();
        // Added after the button, so it lies in front. The local pointer ends with SetUp, and the
        // window's subviews then keep the splash alive.
        auto view = std::make_shared<SplashView>(phone.window->bounds());
        phone.window->addSubview(view);
        splash = view;
    }
    // Call this only while the splash lives: after expiry, lock() gives null and this would
    // dereference it.
    SplashView& s() { return *splash.lock(); }
};

TEST_F(Splash, StartsClosedWithTheHalvesOverlappingByOnePoint) {
    EXPECT_EQ(s().subviews().size(), 4u);
    EXPECT_EQ(s().subviews()[0].get(), &s().backgroundView());
    EXPECT_EQ(s().backgroundView().frame(), phone.window->bounds());
    EXPECT_EQ(s().backgroundView().backgroundColor(), gfx::Color::black());
    EXPECT_EQ(s().topView().frame().origin, (gfx::Point{0, 0}));
    EXPECT_GT(height(s().topView()), 0);
    EXPECT_EQ(top(s().bottomView()), bottom(s().topView()) - 1);
    EXPECT_EQ(top(s().logoView()), bottom(s().bottomView()));
    EXPECT_EQ(left(s().logoView()), 0);
    // Closed, it covers the window: nothing shows through at the middle.
    gfx::Color middle = phone.host.pixel(160, 240);
    EXPECT_EQ(middle.alpha(), 1.0f);
}

TEST_F(Splash, OpensInTwoStagesTakingEveryTouchUntilItIsGone) {
    const float topBefore = top(s().topView()), bottomBefore = top(s().bottomView()), logoBefore = top(s().logoView());
    s().animateViews();
    phone.host.runFor(0.5);
    EXPECT_EQ(top(s().topView()), topBefore - 40);
    EXPECT_EQ(top(s().bottomView()), bottomBefore + 40);
    EXPECT_EQ(top(s().logoView()), logoBefore);
    for (ui::View* v : {static_cast<ui::View*>(&s().topView()), static_cast<ui::View*>(&s().bottomView()),
                        static_cast<ui::View*>(&s().logoView())})
        EXPECT_FLOAT_EQ(v->layer()->presentation().opacity, 0.0f);
    EXPECT_FLOAT_EQ(s().backgroundView().layer()->presentation().opacity, 1.0f);

    // Transparent halves, fading backdrop: still no touch reaches the screen beneath.
    phone.host.runFor(0.2);
    phone.host.tap(160, 240);
    EXPECT_EQ(taps, 0);
    ASSERT_FALSE(splash.expired());
    EXPECT_EQ(s().alpha(), 1.0f);

    // 0.5 + 0.2 + 0.4 = 1.1 s since the start, by which time both stages are over.
    phone.host.runFor(0.4);
    EXPECT_TRUE(splash.expired());
    phone.host.tap(160, 240);
    EXPECT_EQ(taps, 1);
}

TEST_F(Splash, StaysUntilItsAnimationEvenWithNothingElseHoldingIt) {
    phone.host.runFor(2.0);
    ASSERT_FALSE(splash.expired());
    phone.host.tap(160, 240);
    EXPECT_EQ(taps, 0);
    splash.lock()->animateViews();
    phone.host.runFor(1.1);
    EXPECT_TRUE(splash.expired());
    for (auto& v : phone.window->subviews()) EXPECT_EQ(dynamic_cast<SplashView*>(v.get()), nullptr);
}

TEST_F(Splash, TakenAwayWhileOpeningItIsLetGoAndItsStagesDoNothingMore) {
    s().animateViews();
    phone.host.runFor(0.2);
    splash.lock()->removeFromSuperview();
    // No time runs between the removal and this check, so the pending stages must not own the
    // splash.
    EXPECT_TRUE(splash.expired());
    phone.host.runFor(1.2);
    EXPECT_EQ(phone.window->subviews().size(), 1u);
    phone.host.tap(160, 240);
    EXPECT_EQ(taps, 1);
}

}  // namespace
