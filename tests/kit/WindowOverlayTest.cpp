/*
 * Drives the window overlay singleton on a simulated phone and checks how a drink picture and
 * window-wide loading items share one cover view and one switch for the window's touches. A test
 * first hands the window over with giveWindow(), then adds and removes pictures or items and moves
 * the phone's clock on with runFor(). The results are read from the window itself: whether the
 * cover is among its subviews, whether a tap gets through to a counting view below, and how opaque
 * the content is at that moment. The waits are chosen around a grace of about 0.5 s after the last
 * item and a fade of 0.2 s.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kit/LoadingItem.h"
#include "kit/WindowOverlay.h"
#include "platform/graphics/Image.h"
#include "platform/ui/View.h"
#include "tests/kit/KitPhone.h"

namespace {

using gfx::Rect;

// A plain view that counts the touches that begin in it.
class TouchCounter : public ui::View {
public:
    using View::View;
    int began = 0;
    void touchesBegan(const ui::TouchSet&, const ui::Event&) override { ++began; }
};

class Overlay : public ::testing::Test {
protected:
    kittest::KitPhone phone;
    // Fills the 320 by 480 screen, so a tap that nothing holds back lands here.
    std::shared_ptr<TouchCounter> under = std::make_shared<TouchCounter>(Rect(0, 0, 320, 480));

    // Added before the overlay has a window, so the cover comes to lie above it.
    void SetUp() override { phone.window().addSubview(under); }

    WindowOverlay& overlay() { return WindowOverlay::singleton(); }
    // Kept out of SetUp() because the first test needs an overlay that has no window yet.
    void giveWindow() { WindowOverlay::setWindow(phone.delegate->window); }
    // False both when the overlay has no view and when its view is detached from the window.
    bool covered() { return overlay().view() && overlay().view()->superview() == &phone.window(); }
    // Compares with the count before the tap, since earlier calls have already raised it. A cover
    // in the way and a window with interaction switched off both make this false. The point (160,
    // 300) lies clear of the small views that some tests add in the corner.
    bool touchesReachTheWindow() {
        int before = under->began;
        phone.phone.tap(160, 300);
        return under->began > before;
    }
    // The last subview is the frontmost one. SetUp() has added a view, so the list is not empty
    // here.
    bool onTop() { return phone.window().subviews().back() == overlay().view(); }
    // Reads the presentation layer, which follows a running animation. The view's alpha() already
    // holds the end value: right after an item is added it is 1 while the screen is still fading
    // in.
    float contentOnScreen() { return overlay().contentView()->layer()->presentation().opacity; }
};

TEST_F(Overlay, EveryCallBeforeTheWindowIsGivenDoesNothing) {
    auto item = LoadingItem::itemWithTextStyle("Laddar", LoadingItem::WindowWide);
    const size_t viewsBefore = phone.window().subviews().size();
    overlay().addDrinkView(gfx::Image::named("beer"));
    WindowOverlay::addLoadingItem(item);
    WindowOverlay::removeLoadingItem(item);
    // Added again and left in, so the checks below would find it if the overlay had stored it.
    WindowOverlay::addLoadingItem(item);
    overlay().removeDrinkView();
    overlay().updateContentForActiveItem();
    overlay().fadeOutContentViewIfNeccessary();
    // Longer than grace and fade together, so a check scheduled by the removal would have shown
    // its effect by now.
    phone.phone.runFor(1.0);
    EXPECT_EQ(phone.window().subviews().size(), viewsBefore);
    EXPECT_TRUE(phone.window().isUserInteractionEnabled());
    EXPECT_TRUE(overlay().overlayItems().empty());
    EXPECT_EQ(overlay().activeItem(), nullptr);
    EXPECT_TRUE(touchesReachTheWindow());
}

TEST_F(Overlay, DrinkPictureCoversTheWindowInTheBottlesPlaceUntilTakenBack) {
    giveWindow();
    const gfx::Size bottle = gfx::Image::named("bottle")->size();
    const auto& drink = overlay().drinkView();
    EXPECT_EQ(drink->frame(), Rect(129, 64, bottle.width, bottle.height));
    EXPECT_TRUE(drink->isHidden());
    EXPECT_FALSE(covered());

    auto beer = gfx::Image::named("beer");
    overlay().addDrinkView(beer);
    EXPECT_TRUE(covered());
    EXPECT_TRUE(onTop());
    EXPECT_EQ(overlay().view()->frame(), phone.window().bounds());
    EXPECT_FALSE(drink->isHidden());
    EXPECT_EQ(drink->image(), beer);
    // Centred on 320 points (round(160 − w/2)), then one point to the left.
    EXPECT_EQ(drink->frame(), Rect(159 - bottle.width / 2, 64, bottle.width, bottle.height));
    EXPECT_FALSE(touchesReachTheWindow());

    // A second picture without taking the first back: on top again, same place.
    phone.window().addSubview(std::make_shared<ui::View>(Rect(0, 0, 10, 10)));
    // The small view added just before is now the last subview, so onTop() holds again only if
    // showing a picture brings the cover back to the front.
    auto wine = gfx::Image::named("wine");
    overlay().addDrinkView(wine);
    EXPECT_TRUE(onTop());
    EXPECT_EQ(drink->image(), wine);
    // The place is worked out afresh and not moved on from the last one: with a width of 60 it is
    // 159 − 30 = 129 each time, never 128. The bottle's size is expected for the other pictures
    // too.
    EXPECT_EQ(drink->frame(), Rect(159 - bottle.width / 2, 64, bottle.width, bottle.height));

    overlay().removeDrinkView();
    EXPECT_FALSE(covered());
    EXPECT_TRUE(drink->isHidden());
    EXPECT_EQ(drink->image(), nullptr);
    EXPECT_TRUE(touchesReachTheWindow());

    // Taking it back when none is shown still gives the window its touches.
    phone.window().setUserInteractionEnabled(false);
    overlay().removeDrinkView();
    EXPECT_TRUE(phone.window().isUserInteractionEnabled());
}

TEST_F(Overlay, LoadingItemsCoverTheWindowUntilTheGraceAndFadeAfterTheLastAreOver) {
    giveWindow();
    auto first = LoadingItem::itemWithTextStyle("Laddar första", LoadingItem::WindowWide);
    auto second = LoadingItem::itemWithTextStyle("Laddar andra", LoadingItem::WindowWide);

    WindowOverlay::addLoadingItem(first);
    EXPECT_TRUE(covered());
    EXPECT_FALSE(phone.window().isUserInteractionEnabled());
    EXPECT_EQ(overlay().label()->text(), "Laddar första");
    EXPECT_EQ(overlay().contentView()->alpha(), 1.0f);
    phone.phone.runFor(0.1);
    EXPECT_NEAR(contentOnScreen(), 0.5f, 0.1f);  // linear, 0.2 s
    // Now 0.25 s after the item was added, past the end of the 0.2 s fade.
    phone.phone.runFor(0.15);
    EXPECT_EQ(contentOnScreen(), 1.0f);

    WindowOverlay::addLoadingItem(second);
    // A later item waits: the one added first stays active, and its text stays up, until it is
    // removed.
    EXPECT_EQ(overlay().activeItem(), first);
    EXPECT_EQ(overlay().label()->text(), "Laddar första");
    WindowOverlay::removeLoadingItem(first);
    EXPECT_EQ(overlay().activeItem(), second);
    EXPECT_EQ(overlay().label()->text(), "Laddar andra");

    WindowOverlay::removeLoadingItem(second);
    EXPECT_EQ(overlay().activeItem(), nullptr);
    EXPECT_EQ(overlay().label()->text(), "Laddar andra");  // kept without an active item
    // Still inside the grace, so nothing has changed on screen.
    phone.phone.runFor(0.45);
    EXPECT_TRUE(covered());
    EXPECT_EQ(contentOnScreen(), 1.0f);
    phone.phone.runFor(0.15);  // the grace is over; the fade runs
    EXPECT_TRUE(covered());
    EXPECT_LT(contentOnScreen(), 1.0f);
    EXPECT_FALSE(touchesReachTheWindow());
    // In all 0.8 s after the last removal: the grace ended at 0.5 s and the fade at 0.7 s.
    phone.phone.runFor(0.2);
    EXPECT_FALSE(covered());
    EXPECT_EQ(overlay().contentView()->alpha(), 0.0f);
    EXPECT_TRUE(touchesReachTheWindow());
}

TEST_F(Overlay, AnItemArrivingDuringTheGraceKeepsTheWindowCovered) {
    giveWindow();
    auto first = LoadingItem::itemWithTextStyle("Ett", LoadingItem::WindowWide);
    auto second = LoadingItem::itemWithTextStyle("Två", LoadingItem::WindowWide);
    WindowOverlay::addLoadingItem(first);
    phone.phone.runFor(0.3);
    // Puts another view above the cover, so that onTop() below shows the second item raising it
    // again.
    phone.window().addSubview(std::make_shared<ui::View>(Rect(0, 0, 10, 10)));
    WindowOverlay::removeLoadingItem(first);
    phone.phone.runFor(0.3);
    // Arrives 0.3 s into the grace, while the check scheduled by the removal is still to come.
    WindowOverlay::addLoadingItem(second);
    EXPECT_TRUE(onTop());
    EXPECT_EQ(overlay().label()->text(), "Två");
    // A quarter of the 0.2 s fade gives an opacity near 0.25. Content left fully opaque from the
    // first item would fail here.
    phone.phone.runFor(0.05);
    EXPECT_LT(contentOnScreen(), 0.5f);  // faded in again from 0
    // Runs well past the moment of the first item's check, which must leave the cover alone
    // because an item is active.
    phone.phone.runFor(2.0);
    EXPECT_TRUE(covered());
    EXPECT_EQ(contentOnScreen(), 1.0f);
    EXPECT_FALSE(touchesReachTheWindow());
}

TEST_F(Overlay, PictureAndItemsShareTheOneCoverAndTheOneTouchSwitch) {
    giveWindow();
    // Taking the picture back uncovers the window although an item is pending.
    auto pending = LoadingItem::itemWithTextStyle("Väntar", LoadingItem::WindowWide);
    WindowOverlay::addLoadingItem(pending);
    overlay().addDrinkView(gfx::Image::named("shot"));
    overlay().removeDrinkView();
    EXPECT_FALSE(covered());
    EXPECT_TRUE(touchesReachTheWindow());
    EXPECT_EQ(overlay().activeItem(), pending);
    WindowOverlay::removeLoadingItem(pending);
    // Lets the check scheduled by this removal run out, so that it cannot take away the picture
    // shown next.
    phone.phone.runFor(1.0);

    // Removing an item that was never pending schedules the check all the same, and its
    // fade takes a picture shown meanwhile off the window.
    overlay().addDrinkView(gfx::Image::named("drink"));
    WindowOverlay::removeLoadingItem(LoadingItem::itemWithTextStyle("Aldrig", LoadingItem::WindowWide));
    // Between the end of the grace at 0.5 s and the end of the fade at 0.7 s, so the cover is
    // still in the window.
    phone.phone.runFor(0.6);
    EXPECT_TRUE(covered());
    phone.phone.runFor(0.2);
    EXPECT_FALSE(covered());
    EXPECT_TRUE(touchesReachTheWindow());
}

}  // namespace
