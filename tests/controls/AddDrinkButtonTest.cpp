/*
 * Drives the add button's hide and show on a host whose time moves only through runFor, and checks
 * the picture at chosen moments. Two halves slide in over a resting plus sign, which then grows
 * and fades; showing runs the same steps backwards. The tests read two sets of values: frame,
 * transform and alpha of the views, which hold the end state, and the presentation values, which
 * hold what is on screen at that moment. Checks in the middle of a movement use the second,
 * through shown().
 */
#include <gtest/gtest.h>

#include <memory>

#include "controls/TQAddDrinkButton.h"
#include "platform/graphics/Image.h"
#include "platform/host/Headless.h"
#include "platform/ui/Window.h"

namespace {

using gfx::AffineTransform;
using gfx::Rect;

// On screen (presentation values), in the button's coordinates.
struct Shown {
    float leftHalfRight, rightHalfLeft, plusScale, plusAlpha;
};

// The button over an add button 320 × 64 at the bottom of the per-mille screen.
class AddDrinkButton : public ::testing::Test {
protected:
    host::Headless host{1};
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>();
    std::shared_ptr<TQAddDrinkButton> button = std::make_shared<TQAddDrinkButton>(Rect(0, 340, 320, 64));

    void SetUp() override {
        button->setUserInteractionEnabled(false);
        window->addSubview(button);
        window->makeKeyAndVisible();
        host.runFor(0.05);
    }
    ui::ImageView& leftHalf() { return *button->leftAnimationView(); }
    ui::ImageView& rightHalf() { return *button->rightAnimationView(); }
    ui::ImageView& plus() { return *button->plusSign(); }

    // Rebuilds the frame from the presentation layer, whose position is the middle of the view. A
    // half 180 wide at position x 90 gives x 0 and maxX 180. The transform is left out, so this
    // suits the halves, which only move.
    static Rect shownFrame(ui::View& view) {
        auto v = view.layer()->presentation();
        return Rect(v.position.x - v.bounds.width() / 2, v.position.y - v.bounds.height() / 2, v.bounds.width(),
                    v.bounds.height());
    }
    // The plus sign is scaled but not turned, so the first matrix element, a, is its scale.
    Shown shown() {
        auto p = plus().layer()->presentation();
        return {shownFrame(leftHalf()).maxX(), shownFrame(rightHalf()).x(), p.transform.a, p.opacity};
    }
    // Checks the end values and the shown values, so it holds only when no movement is left. The
    // plus sign, 36 points square, is centred at (320 - 36) / 2 = 142 and (64 - 36) / 2 = 14.
    void expectOpen() {
        EXPECT_EQ(leftHalf().frame(), Rect(-180, 0, 180, 64));
        EXPECT_EQ(rightHalf().frame(), Rect(320, 0, 180, 64));
        EXPECT_EQ(plus().frame(), Rect(142, 14, 36, 36));
        EXPECT_TRUE(plus().transform().isIdentity());
        EXPECT_EQ(plus().alpha(), 1.0f);
        auto s = shown();
        EXPECT_EQ(s.leftHalfRight, 0);
        EXPECT_EQ(s.rightHalfLeft, 320);
        EXPECT_EQ(s.plusScale, 1.0f);
        EXPECT_EQ(s.plusAlpha, 1.0f);
    }
};

TEST_F(AddDrinkButton, StartsOpenWithTheHalvesJustOutsideTheScreenAndThePlusSignCentred) {
    EXPECT_EQ(button->backgroundColor(), gfx::Color::clear());
    ASSERT_EQ(button->subviews().size(), 3u);
    EXPECT_EQ(button->subviews()[0], button->leftAnimationView());
    EXPECT_EQ(button->subviews()[1], button->rightAnimationView());
    EXPECT_EQ(button->subviews()[2], button->plusSign());  // on top
    EXPECT_EQ(leftHalf().image(), gfx::Image::named("left_animation_background"));
    EXPECT_EQ(rightHalf().image(), gfx::Image::named("right_animation_background"));
    EXPECT_EQ(plus().image(), gfx::Image::named("plus_sign"));
    expectOpen();
    // Only the plus sign is on screen.
    for (auto* half : {&leftHalf(), &rightHalf()}) {
        const Rect onScreen = host::Headless::screenFrame(*half);
        EXPECT_TRUE(onScreen.maxX() <= 0 || onScreen.x() >= 320);
    }
}

TEST_F(AddDrinkButton, HidingClosesTheHalvesFirstThenGrowsAndFadesThePlusSign) {
    button->hideButtonWithAnimation(true);
    host.runFor(0.2);
    auto s = shown();
    EXPECT_GT(s.leftHalfRight, 0);
    EXPECT_LT(s.leftHalfRight, 180);
    EXPECT_GT(s.rightHalfLeft, 140);
    EXPECT_LT(s.rightHalfLeft, 320);
    // Still exactly 1 after 0.2 s, because the plus sign waits until the halves have closed, at
    // about 0.4 s.
    EXPECT_EQ(s.plusScale, 1.0f);
    EXPECT_EQ(s.plusAlpha, 1.0f);

    host.runFor(0.25);  // 0.45 s: closed, the plus sign on its way
    s = shown();
    EXPECT_EQ(s.leftHalfRight, 180);
    EXPECT_EQ(s.rightHalfLeft, 140);
    EXPECT_GT(s.plusScale, 1.0f);
    EXPECT_LT(s.plusScale, 1.7f);

    host.runFor(0.3);  // 0.75 s
    EXPECT_EQ(leftHalf().frame(), Rect(0, 0, 180, 64));
    EXPECT_EQ(rightHalf().frame(), Rect(140, 0, 180, 64));
    EXPECT_EQ(plus().transform(), AffineTransform::makeScale(1.7f, 1.7f));
    EXPECT_EQ(plus().alpha(), 0.0f);
    s = shown();
    EXPECT_EQ(s.plusScale, 1.7f);
    EXPECT_EQ(s.plusAlpha, 0.0f);
    // Together the halves cover the button.
    EXPECT_EQ(leftHalf().frame().x(), 0);
    EXPECT_EQ(rightHalf().frame().maxX(), button->frame().width());
}

TEST_F(AddDrinkButton, TheScaleAndFadeOfThePlusSignRunAtAnEvenPace) {
    button->hideButtonWithAnimation(true);
    // The halves take the first 0.4 s; 0.15 s is then half of the 0.3 s for the plus sign. At an
    // even pace alpha is 0.5 and scale is 1 + 0.7 / 2 = 1.35. The tolerances leave room for one
    // frame of 1/60 s, which moves alpha by about 0.056 and scale by about 0.039.
    host.runFor(0.4 + 0.15);
    const auto s = shown();
    EXPECT_NEAR(s.plusAlpha, 0.5f, 0.06f);
    EXPECT_NEAR(s.plusScale, 1.35f, 0.04f);
}

TEST_F(AddDrinkButton, ShowingBringsThePlusSignBackFirstThenOpensTheHalves) {
    button->hideButtonWithAnimation(true);
    host.runFor(1.0);
    button->showButtonWithAnimation(true);
    host.runFor(0.15);
    auto s = shown();
    EXPECT_LT(s.plusScale, 1.7f);
    EXPECT_GT(s.plusAlpha, 0.0f);
    // The halves must not have moved at all while the plus sign is still coming back.
    EXPECT_EQ(s.leftHalfRight, 180);
    EXPECT_EQ(s.rightHalfLeft, 140);

    host.runFor(0.2);  // 0.35 s: the plus sign back, the halves on their way out
    s = shown();
    EXPECT_EQ(s.plusScale, 1.0f);
    EXPECT_EQ(s.plusAlpha, 1.0f);
    EXPECT_LT(s.leftHalfRight, 180);
    EXPECT_GT(s.rightHalfLeft, 140);

    host.runFor(0.4);
    expectOpen();
}

TEST_F(AddDrinkButton, ShowingAnOpenButtonChangesNothingOnScreen) {
    button->showButtonWithAnimation(true);
    // Eight steps of 0.1 s reach past the end of a whole show, so a jump to the closed state and
    // back would be caught on the way.
    for (int i = 0; i < 8; ++i) {
        host.runFor(0.1);
        SCOPED_TRACE(i);
        expectOpen();
    }
}

TEST_F(AddDrinkButton, WithoutAnimationTheEndStatesAreSetAtOnce) {
    button->hideButtonWithAnimation(false);
    // The halves meet at the view's centre and overlap there by 40 points.
    EXPECT_EQ(leftHalf().frame(), Rect(0, 0, 180, 64));
    EXPECT_EQ(rightHalf().frame(), Rect(140, 0, 180, 64));
    EXPECT_EQ(plus().transform(), AffineTransform::makeScale(1.7f, 1.7f));
    EXPECT_EQ(plus().alpha(), 0.0f);
    // Read without running the host: the shown value has to follow at once as well.
    EXPECT_EQ(shown().plusAlpha, 0.0f);

    button->showButtonWithAnimation(false);
    expectOpen();
}

TEST_F(AddDrinkButton, AHideInTheMiddleOfAShowTakesOverFromWhereTheViewsStand) {
    button->hideButtonWithAnimation(true);
    host.runFor(1.0);
    button->showButtonWithAnimation(true);
    host.runFor(0.5);  // the halves are opening
    const float leftWas = shown().leftHalfRight;
    ASSERT_LT(leftWas, 180);
    ASSERT_GT(leftWas, 0);
    button->hideButtonWithAnimation(true);
    host.runFor(1.0 / 60);
    // One frame later the half may have moved only a little. Crossing 180 points in about 0.4 s
    // makes 7.5 points a frame, so 12 allows for one frame but not for a restart from a far end.
    EXPECT_NEAR(shown().leftHalfRight, leftWas, 12);
    host.runFor(1.0);
    EXPECT_EQ(shownFrame(leftHalf()).x(), 0);
    EXPECT_EQ(shownFrame(rightHalf()).maxX(), 320);
    EXPECT_EQ(shown().plusAlpha, 0.0f);
}

}  // namespace
