/*
 * Drives buttons with simulated touches and activity indicators with simulated time. The button
 * fixture records the touch-up-inside action through a target object and the other events through
 * closures, so one touch sequence shows both which events fired and whom they reached. The
 * indicator tests read the step number before and after letting the clock run, which shows when
 * the spinner turns, when it is frozen and when it is hidden.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "tests/platform/ui/interaction/Interaction.h"

namespace {

using namespace ui;

// A white picture whose size in points equals its size in pixels, as the scale passed is 1.
// Fractions of a pixel are cut off by the int conversions.
std::shared_ptr<const gfx::Image> solidImage(float w, float h) {
    auto* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(w), int(h));
    auto* cr = cairo_create(s);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_destroy(cr);
    auto img = gfx::Image::fromSurface(s, 1);
    // Drops only this function's reference; the image returned must stay usable after it.
    cairo_surface_destroy(s);
    return img;
}

// Keeps what was called and by whom. The sender is a bare pointer meant for comparing, so it must
// not be followed once the button is gone.
class Target : public fnd::Object {
public:
    std::vector<std::string> heard;
    fnd::Object* lastSender = nullptr;
    void pressed(fnd::Object* sender) {
        heard.push_back("pressed");
        lastSender = sender;
    }
};

class ButtonTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = itest::makeWindow();
        button = std::make_shared<Button>(gfx::Rect(100, 100, 100, 40));
        window->addSubview(button);
        target = std::make_shared<Target>();
        // The target is passed as a shared pointer to an object that only the fixture owns, so
        // resetting the fixture's member ends the target's life.
        button->addTarget(target, &Target::pressed, ControlEventTouchUpInside);
        button->addAction([this](fnd::Object*) { events.push_back("down"); }, ControlEventTouchDown);
        button->addAction([this](fnd::Object*) { events.push_back("upOutside"); }, ControlEventTouchUpOutside);
    }
    std::shared_ptr<Window> window;
    std::shared_ptr<Button> button;
    std::shared_ptr<Target> target;
    std::vector<std::string> events;
};

TEST_F(ButtonTest, TouchUpInsideSendsTheActionWithTheButtonAsSender) {
    window->sendTouch(TouchPhase::Began, {150, 120});
    EXPECT_TRUE(button->isHighlighted());
    EXPECT_EQ(events, std::vector<std::string>{"down"});
    EXPECT_TRUE(target->heard.empty());
    // The button ends at x = 200, so this is 30 points outside its edge; the tracking area is
    // larger than the bounds, and the lift still counts as inside.
    window->sendTouch(TouchPhase::Moved, {230, 120});  // still within reach of the button
    window->sendTouch(TouchPhase::Ended, {230, 120});
    EXPECT_EQ(target->heard, std::vector<std::string>{"pressed"});
    EXPECT_EQ(target->lastSender, button.get());
    EXPECT_FALSE(button->isHighlighted());
}

TEST_F(ButtonTest, LiftFarAwayIsTouchUpOutsideAndSendsNoAction) {
    window->sendTouch(TouchPhase::Began, {150, 120});
    window->sendTouch(TouchPhase::Moved, {150, 400});
    // The finger is now 260 points below the button's lower edge at 140. The highlight drops on
    // the move itself, before the finger lifts.
    EXPECT_FALSE(button->isHighlighted());
    window->sendTouch(TouchPhase::Ended, {150, 400});
    EXPECT_EQ(events, (std::vector<std::string>{"down", "upOutside"}));
    EXPECT_TRUE(target->heard.empty());
}

TEST_F(ButtonTest, DisabledButtonSendsNothingAndAGoneTargetHearsNothing) {
    button->setEnabled(false);
    EXPECT_EQ(button->state(), unsigned(ControlStateDisabled));
    itest::tap(*window, {150, 120});
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(target->heard.empty());

    button->setEnabled(true);
    // The fixture held the last strong reference. The touch-up then finds no target and is dropped
    // quietly, while the closure for touch-down still runs.
    target.reset();  // held weakly by the button
    itest::tap(*window, {150, 120});
    EXPECT_EQ(events, std::vector<std::string>{"down"});
}

TEST_F(ButtonTest, ImagesPerStateFallBackToNormalAndACustomButtonDarkensWhilePressed) {
    auto normal = solidImage(20, 10), selected = solidImage(30, 10), pressed = solidImage(40, 10);
    button->setImage(normal);
    button->setImage(selected, ControlStateSelected);
    EXPECT_EQ(button->currentImage(), normal);
    EXPECT_EQ(button->imageForState(ControlStateDisabled), normal);
    window->sendTouch(TouchPhase::Began, {150, 120});
    EXPECT_EQ(button->currentImage(), normal);
    // No picture was set for the highlighted state, so the normal one is shown darkened as
    // feedback.
    EXPECT_TRUE(button->isImageDarkened());
    window->sendTouch(TouchPhase::Ended, {150, 120});
    EXPECT_FALSE(button->isImageDarkened());

    button->setSelected(true);
    EXPECT_EQ(button->currentImage(), selected);
    button->setImage(pressed, ControlStateHighlighted);
    // Leaves highlighted as the only state during the next touch, so the picture set for it is the
    // one looked up.
    button->setSelected(false);
    window->sendTouch(TouchPhase::Began, {150, 120});
    EXPECT_EQ(button->currentImage(), pressed);
    EXPECT_FALSE(button->isImageDarkened());  // its own pressed image, not a darkened one
    window->sendTouch(TouchPhase::Ended, {150, 120});
}

TEST_F(ButtonTest, ImageSitsInTheInsetBoundsAndSizeToFitTakesImageAndInsets) {
    button->setImage(solidImage(60, 30));
    button->setImageEdgeInsets({0, 8, 0, 0});
    button->setFrame(gfx::Rect(0, 0, 110, 40));
    // The left inset of 8 leaves 102 of the 110 points; the image is centred in them: 8 + (102 -
    // 60) / 2 = 29, and (40 - 30) / 2 = 5 down. Fitting then adds the inset to the image: 60 + 8 =
    // 68.
    EXPECT_EQ(button->imageRect(), gfx::Rect(29, 5, 60, 30));
    button->sizeToFit();
    EXPECT_EQ(button->frame().size, (gfx::Size{68, 30}));
}

TEST_F(ButtonTest, TitlesFollowTheState) {
    button->setTitle("OK");
    button->setTitle("Nu!", ControlStateHighlighted);
    ASSERT_NE(button->titleLabel(), nullptr);
    EXPECT_EQ(button->titleLabel()->text(), "OK");
    window->sendTouch(TouchPhase::Began, {150, 120});
    // The label's text is swapped as the state changes, with no layout pass in between.
    EXPECT_EQ(button->titleLabel()->text(), "Nu!");
    window->sendTouch(TouchPhase::Ended, {150, 120});
    EXPECT_EQ(button->titleLabel()->text(), "OK");
}

}  // namespace

#include "platform/ui/ActivityIndicatorView.h"

namespace {

TEST(ActivityIndicator, SpinsWhileAnimatingAndHidesWhenStopped) {
    auto window = itest::makeWindow();
    auto spinner = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorViewStyle::WhiteLarge);
    window->addSubview(spinner);
    EXPECT_EQ(spinner->frame().size, (gfx::Size{37, 37}));
    // Not started yet, so it is hidden from the beginning, not only after a stop.
    EXPECT_TRUE(spinner->isHidden());
    spinner->startAnimating();
    EXPECT_FALSE(spinner->isHidden());
    int first = spinner->step();
    // A little over 3 / 12 = 0.25 s, so the third step has surely happened and the fourth, due at
    // 0.33 s, has not.
    test::runFor(0.26);  // three steps of a twelfth of a second
    // Steps wrap at 12: starting from 10, three steps lead to 1.
    EXPECT_EQ(spinner->step(), (first + 3) % 12);
    spinner->stopAnimating();
    EXPECT_TRUE(spinner->isHidden());
    test::runFor(0.25);
    EXPECT_EQ(spinner->step(), (first + 3) % 12);

    // Applies at once to a spinner that is already stopped: it comes back into view without
    // turning.
    spinner->setHidesWhenStopped(false);
    EXPECT_FALSE(spinner->isHidden());
    // Changing the style resizes the view too, from 37 points square to 20.
    spinner->setActivityIndicatorViewStyle(ui::ActivityIndicatorViewStyle::Gray);
    EXPECT_EQ(spinner->frame().size, (gfx::Size{20, 20}));
}

// A spinner that nobody can see keeps nothing scheduled, so an idle app sleeps; it turns
// again once it is in a window.
TEST(ActivityIndicator, TurnsOnlyWhileInAWindow) {
    auto spinner = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorViewStyle::Gray);
    spinner->startAnimating();
    EXPECT_TRUE(spinner->isAnimating());
    // Animating is only a wish while there is no window: the main run loop must have no deadline
    // at all, which also requires that nothing else has left a timer there.
    EXPECT_FALSE(fnd::RunLoop::main().nextDeadline().has_value());
    int first = spinner->step();
    test::runFor(0.5);
    EXPECT_EQ(spinner->step(), first);

    auto window = itest::makeWindow();
    window->addSubview(spinner);
    test::runFor(0.26);
    // Turning resumes from the step it stood at, and the time spent outside a window is not made
    // up.
    EXPECT_EQ(spinner->step(), (first + 3) % 12);
    spinner->removeFromSuperview();
    test::runFor(0.5);
    EXPECT_EQ(spinner->step(), (first + 3) % 12);
    // Leaving the window stops the steps but not the animating state, so a return to a window
    // could set it turning again.
    EXPECT_TRUE(spinner->isAnimating());
}

}  // namespace
