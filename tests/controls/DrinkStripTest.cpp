/*
 * Tests a horizontal strip of drinks, each item being a picture button over a time label. A list
 * handed to the strip is rebuilt into items, the content is sized and scrolled to the newest one,
 * and the last added drink's item may be left invisible until unHideAddedDrinkView brings it in.
 * Meanwhile nextAddViewXOrigin tells where that item stands, as the target of a fly-in. Taps go
 * through the simulated host to a recording delegate, so scrolling, hit testing and selection are
 * tested together. Most numbers come from one layout: a margin of 24, items 50 wide and a step of
 * 74.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "controls/TQDrinkScrollView.h"
#include "model/Drink.h"
#include "model/User.h"
#include "platform/graphics/Image.h"
#include "platform/host/Headless.h"
#include "platform/ui/Button.h"
#include "platform/ui/InterfaceLoader.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"
#include "tests/model/ModelFixture.h"

namespace {

using gfx::Point;
using gfx::Rect;

// These two repeat the y and the height written in the interface text in SetUp; the tap positions
// are wrong if the two places differ.
constexpr float kStripTop = 287;
constexpr float kStripHeight = 100;

// Keeps the tapped drinks in order. Tests that tap in several rounds clear the list between them.
class RecordingDelegate : public TQDrinkScrollViewDelegate {
public:
    std::vector<std::shared_ptr<Drink>> selected;
    void tqDrinkScrollViewDidSelectDrink(const std::shared_ptr<Drink>& drink) override { selected.push_back(drink); }
};

// A strip 320 points wide, as the per-mille screen lays it out, from an interface file, in
// a window of its own; and one period to take its drinks from.
class DrinkStrip : public modeltest::ModelTest {
protected:
    host::Headless host{1};
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>();
    std::shared_ptr<TQDrinkScrollView> strip;
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
    std::shared_ptr<User> user;

    void SetUp() override {
        ModelTest::SetUp();
        // The interface text names its class only as a string, so the class has to be registered
        // before the text is loaded.
        TQDrinkScrollView::registerInterfaceClasses();
        auto objects = ui::InterfaceLoader::loadTextOrThrow(
            R"({"objects": [{"class": "TQDrinkScrollView", "frame": [0, 287, 320, 100]}]})", "Strip.json", nullptr);
        ASSERT_EQ(objects.size(), 1u);
        // The cast gives null if the loader built some other kind of view, and the next check then
        // ends the set-up.
        strip = std::dynamic_pointer_cast<TQDrinkScrollView>(objects[0]);
        ASSERT_NE(strip, nullptr);
        strip->setDelegate(delegate);
        window->addSubview(strip);
        window->makeKeyAndVisible();
        user = makeMan();
        host.runFor(0.05);
    }

    // n drinks at 20:00, 20:10, … local time (kStart is 13:00 in Stockholm), types 0 to 4 in turn.
    std::vector<std::shared_ptr<Drink>> drinks(int n) {
        std::vector<std::shared_ptr<Drink>> made;
        // The drink with i = 4 is at seven hours plus 2400 s, so 20:40, and has type 4; i = 5
        // starts again with type 0.
        for (int i = 0; i < n; ++i) made.push_back(addDrink(user, at(7 * modeltest::kHour + 600.0 * i), 40, 0.05f, i % 5));
        return made;
    }
    float offset() const { return strip->scrollView()->contentOffset().x; }
    // Relies on the order of the subviews, button first and label second. A missing subview or one
    // of another type throws, which fails the test instead of reading the wrong view.
    static ui::Button& icon(ui::View& item) {
        return dynamic_cast<ui::Button&>(*item.subviews().at(0));
    }
    static ui::Label& timeLabel(ui::View& item) { return dynamic_cast<ui::Label&>(*item.subviews().at(1)); }
    // The middle of item i's picture, on screen.
    Point iconOnScreen(size_t i) {
        // Margin plus steps plus half an item, less what is scrolled away. Item 2 at offset 148 is
        // at 24 + 148 + 25 - 148 = 49. The offset is read at the call, so a point must be worked
        // out again after the strip has moved.
        return {24.0f + 74.0f * static_cast<float>(i) + 25.0f - offset(), kStripTop + 30.0f};
    }
};

TEST_F(DrinkStrip, FromItsFileItIsEmptyOverAClearScrollViewOfItsOwnSize) {
    const auto& sv = *strip->scrollView();
    EXPECT_EQ(sv.superview(), strip.get());
    EXPECT_EQ(sv.frame(), Rect(0, 0, 320, kStripHeight));
    EXPECT_EQ(sv.backgroundColor(), gfx::Color::clear());
    EXPECT_FALSE(sv.showsHorizontalScrollIndicator());
    EXPECT_TRUE(sv.subviews().empty());
    EXPECT_FALSE(strip->hasDrinks());
    EXPECT_EQ(strip->drinkOffset(), 24);
    // Without items there is no place to fly to, and the answer is 0 rather than the first item's
    // 24.
    EXPECT_EQ(strip->nextAddViewXOrigin(), 0);
}

TEST_F(DrinkStrip, EachItemShowsItsTypesSmallPictureOverItsTime) {
    const char* pictures[] = {"shot_small", "beer_small", "wine_small", "bottle_small", "drink_small"};
    auto five = drinks(5);
    // Changed before the strip is built, so the label shows the new time. The item still stands
    // before the one of 20:40: the strip keeps the order of the list and does not sort by time.
    five[3]->setDate(at(8 * modeltest::kHour + 5 * 60));  // 21:05 in Stockholm
    strip->setDrinksAndHideLastAddedDrink(five, false);
    ASSERT_EQ(strip->drinksArray().size(), 5u);
    EXPECT_EQ(strip->drinkObjectsArray(), five);
    const char* times[] = {"20:00", "20:10", "20:20", "21:05", "20:40"};
    for (size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        auto& item = *strip->drinksArray()[i];
        EXPECT_EQ(item.tag(), static_cast<int>(i));
        EXPECT_EQ(item.superview(), strip->scrollView().get());
        auto picture = gfx::Image::named(pictures[i]);
        ASSERT_NE(picture, nullptr);
        const gfx::Size s = picture->size();
        // The item is as high as its picture plus 40 points for the time, so heights differ from
        // type to type while the width stays 50.
        EXPECT_EQ(item.frame(), Rect(24.0f + 74.0f * static_cast<float>(i), 0, 50, s.height + 40));
        auto& button = icon(item);
        EXPECT_EQ(button.tag(), 1);
        EXPECT_EQ(button.imageForState(ui::ControlStateNormal), picture);
        // Rounded so that the picture starts on a whole point: one 31 wide would start at 25 -
        // 15.5 = 9.5, which becomes 10.
        EXPECT_EQ(button.frame(), Rect(std::round(25 - s.width / 2), 0, s.width, s.height));
        // The label is 40 points wider than the picture and may stick out of its item: under a
        // picture 30 wide it is 70 wide and starts at 25 - 35 = -10.
        auto& time = timeLabel(item);
        EXPECT_EQ(time.tag(), 2);
        EXPECT_EQ(time.text(), times[i]);
        // Wider than its item, centred under it.
        EXPECT_EQ(time.frame(), Rect(std::round(25 - (s.width + 40) / 2), s.height, s.width + 40, 40));
        EXPECT_EQ(time.textColor(), gfx::Color::whiteColor());
        EXPECT_EQ(time.textAlignment(), gfx::TextAlignment::Center);
        ASSERT_NE(time.font(), nullptr);
        EXPECT_EQ(time.font()->fontName(), "DINNextLTPro-Regular");
        EXPECT_EQ(time.font()->pointSize(), 18);
    }
}

TEST_F(DrinkStrip, ADrinkOfAnUnknownTypeGetsAnItemWithoutAPictureThatCannotBeTapped) {
    auto odd = addDrink(user, at(600), 40, 0.05f, 7);
    strip->setDrinksAndHideLastAddedDrink({odd}, false);
    auto& item = *strip->drinksArray().at(0);
    EXPECT_EQ(icon(item).imageForState(ui::ControlStateNormal), nullptr);
    // Without a picture the button has no size, and its place is still computed from the middle,
    // 25 - 0 / 2. The item keeps the 40 points of its label.
    EXPECT_EQ(icon(item).frame(), Rect(25, 0, 0, 0));
    EXPECT_EQ(item.frame(), Rect(24, 0, 50, 40));
    // x 49 is the item's middle, 24 + 25, where a picture would have been.
    host.tap(49, kStripTop + 1);
    host.runFor(0.3);
    EXPECT_TRUE(delegate->selected.empty());
}

// The content is 24 + 74 × drinks wide, and the offset is what goes beyond 320. Four drinks give
// exactly 320 and do not scroll; five give 394 and scroll by 74.
struct Extent {
    int drinks;
    float contentWidth;
    float offset;
};

TEST_F(DrinkStrip, TheContentGrowsByItemAndScrollsToTheNewestOnlyWhenWiderThanTheStrip) {
    // The cases run one after another on the same strip without emptying it, so each list also has
    // to replace the one before.
    for (auto c : {Extent{1, 98, 0}, Extent{2, 172, 0}, Extent{4, 320, 0}, Extent{5, 394, 74}, Extent{7, 542, 222}}) {
        SCOPED_TRACE(c.drinks);
        strip->setDrinksAndHideLastAddedDrink(drinks(c.drinks), false);
        EXPECT_EQ(strip->scrollView()->contentSize(), (gfx::Size{c.contentWidth, kStripHeight}));
        EXPECT_EQ(offset(), c.offset);
        // The newest item ends 24 points before the content does, since 74 is its 50 plus the
        // margin on the right.
        EXPECT_EQ(strip->drinksArray().back()->frame().x(), c.contentWidth - 74);
        // Counts the scroll view's children to show that the items of the previous list are gone
        // from it.
        EXPECT_EQ(strip->scrollView()->subviews().size(), static_cast<size_t>(c.drinks));
    }
    // Fewer again: the strip shows from its start.
    strip->setDrinksAndHideLastAddedDrink(drinks(3), false);
    EXPECT_EQ(offset(), 0);
    EXPECT_EQ(strip->scrollView()->contentSize().width, 246);
}

TEST_F(DrinkStrip, RemovingAllDrinksEmptiesTheStripButKeepsItsContentSize) {
    strip->setDrinksAndHideLastAddedDrink(drinks(6), false);
    strip->removeAllDrinks();
    EXPECT_FALSE(strip->hasDrinks());
    EXPECT_TRUE(strip->drinkObjectsArray().empty());
    EXPECT_TRUE(strip->scrollView()->subviews().empty());
    // Removing takes away the items only: the width stays 24 + 6 × 74 = 468 and the offset 468 -
    // 320 = 148 until the next drinks are set.
    EXPECT_EQ(strip->scrollView()->contentSize().width, 468);
    EXPECT_EQ(offset(), 148);
    EXPECT_EQ(strip->nextAddViewXOrigin(), 0);
}

// The expected x is the item's place less the offset: item 4 of five is at 24 + 296 - 74 = 246.
struct FlyInTarget {
    int drinks;
    int hidden;  // index of the last added drink; -1: one not in the strip
    float x;
};

TEST_F(DrinkStrip, TheHiddenItemsPlaceInTheVisibleStripIsTheFlyInsTarget) {
    // Once the strip scrolls, an item more than one step outside is not followed: item 0 of six
    // stands at 24 - 148 = -124, but the answer stops at -74. A drink that is not in the strip
    // gives -74 too when the strip scrolls, 0 when it does not, and 24 when there is just one
    // item.
    const FlyInTarget cases[] = {
        {1, 0, 24}, {1, -1, 24},                                     // one item: always its place
        {2, 1, 98}, {3, 2, 172}, {4, 3, 246}, {4, 0, 24}, {3, -1, 0},  // the strip does not scroll
        {5, 4, 246}, {5, 3, 172}, {5, 0, -50},                         // scrolled to its end
        {6, 0, -74}, {6, -1, -74}, {9, 8, 246}, {9, 5, 24},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.drinks << " drinks, hidden " << c.hidden);
        auto list = drinks(c.drinks);
        // A rebuild that does not find the drink keeps the item remembered earlier, so it is
        // cleared to stop one case from reaching into the next.
        strip->setLastAddedDrinkView(nullptr);
        strip->setLastAddedDrink(c.hidden >= 0 ? list[static_cast<size_t>(c.hidden)]
                                               : addDrink(user, at(-modeltest::kHour)));
        strip->setDrinksAndHideLastAddedDrink(list, true);
        EXPECT_EQ(strip->nextAddViewXOrigin(), c.x);
        // Only the last five items are compared with the screen. For item 0 of five this still
        // holds, at -50; for item 0 of six the answer is the fixed -74 and would not match.
        if (c.hidden >= 0 && c.hidden >= c.drinks - 5) {
            // The target is where the item shows on screen; further back it lies off the
            // strip's left edge and the target only says so.
            auto& item = *strip->drinksArray()[static_cast<size_t>(c.hidden)];
            EXPECT_EQ(host::Headless::screenFrame(item).x(), c.x);
        }
    }
}

TEST_F(DrinkStrip, TheLastAddedDrinksItemIsInvisibleUntilShownAndItsTimeFadesIn) {
    // Item 1 and item 2 carry the tags of the icon and of the time themselves.
    for (int hidden : {0, 1, 2}) {
        SCOPED_TRACE(hidden);
        auto list = drinks(3);
        // Has to come before the drinks are set, because the item to hide is chosen while the
        // items are built.
        strip->setLastAddedDrink(list[static_cast<size_t>(hidden)]);
        strip->setDrinksAndHideLastAddedDrink(list, true);
        auto item = strip->drinksArray()[static_cast<size_t>(hidden)];
        EXPECT_EQ(strip->lastAddedDrinkView(), item);
        // The item itself stays visible and opaque; what hides it is its icon being hidden and its
        // time having alpha 0.
        EXPECT_FALSE(item->isHidden());
        EXPECT_EQ(item->alpha(), 1.0f);
        EXPECT_TRUE(icon(*item).isHidden());
        EXPECT_EQ(timeLabel(*item).alpha(), 0.0f);
        for (size_t other = 0; other < 3; ++other) {
            if (other == static_cast<size_t>(hidden)) continue;
            EXPECT_FALSE(icon(*strip->drinksArray()[other]).isHidden());
            EXPECT_EQ(timeLabel(*strip->drinksArray()[other]).alpha(), 1.0f);
        }

        // A tap where it stands reaches nothing.
        host.tap(iconOnScreen(static_cast<size_t>(hidden)));
        host.runFor(0.3);
        EXPECT_TRUE(delegate->selected.empty());

        // The icon is back at once and the time fades in over about half a second. The strip
        // remembers the item until the fade is over, so lastAddedDrinkView still returns it
        // halfway.
        strip->unHideAddedDrinkView();
        EXPECT_FALSE(icon(*item).isHidden());
        host.runFor(0.25);
        // Taken from the presentation layer, which holds the value on its way; the wide limits
        // leave the shape of the fade open.
        const float halfway = timeLabel(*item).layer()->presentation().opacity;
        EXPECT_GT(halfway, 0.2f);
        EXPECT_LT(halfway, 0.8f);
        EXPECT_EQ(strip->lastAddedDrinkView(), item);
        host.runFor(0.3);
        EXPECT_EQ(timeLabel(*item).layer()->presentation().opacity, 1.0f);
        EXPECT_EQ(strip->lastAddedDrinkView(), nullptr);

        host.tap(iconOnScreen(static_cast<size_t>(hidden)));
        host.runFor(0.3);
        ASSERT_EQ(delegate->selected.size(), 1u);
        EXPECT_EQ(delegate->selected[0], list[static_cast<size_t>(hidden)]);
        // The next round expects an empty list before its first tap and exactly one drink after
        // its second.
        delegate->selected.clear();
    }
}

TEST_F(DrinkStrip, ARebuildWithoutHidingOrWithoutTheDrinkKeepsTheHiddenItemItHad) {
    auto list = drinks(2);
    strip->setLastAddedDrink(list[1]);
    strip->setDrinksAndHideLastAddedDrink(list, true);
    auto hiddenItem = strip->lastAddedDrinkView();
    ASSERT_NE(hiddenItem, nullptr);

    // Builds new items and hides none of them. The remembered item is now one from the earlier
    // build, which no longer belongs to the strip.
    strip->setDrinksAndHideLastAddedDrink(list, false);
    EXPECT_EQ(strip->lastAddedDrinkView(), hiddenItem);
    for (auto& item : strip->drinksArray()) EXPECT_FALSE(icon(*item).isHidden());

    // This drink is not in the list, so the rebuild finds nothing to hide although it is asked to.
    strip->setLastAddedDrink(addDrink(user, at(-modeltest::kHour)));
    strip->setDrinksAndHideLastAddedDrink(list, true);
    EXPECT_EQ(strip->lastAddedDrinkView(), hiddenItem);
    for (auto& item : strip->drinksArray()) EXPECT_FALSE(icon(*item).isHidden());
    // The remembered item is no longer in the strip: no place to fly to.
    EXPECT_EQ(strip->nextAddViewXOrigin(), 0);
}

TEST_F(DrinkStrip, UnhidingWithNothingHiddenChangesNothing) {
    strip->setDrinksAndHideLastAddedDrink(drinks(2), false);
    strip->unHideAddedDrinkView();
    // Longer than the fade takes, so a fade started by mistake would have shown itself by now.
    host.runFor(0.6);
    for (auto& item : strip->drinksArray()) {
        EXPECT_FALSE(icon(*item).isHidden());
        EXPECT_EQ(timeLabel(*item).alpha(), 1.0f);
    }
    EXPECT_EQ(strip->lastAddedDrinkView(), nullptr);
}

TEST_F(DrinkStrip, ATapOnAPictureNamesItsDrinkAndATapOnTheTimeNothing) {
    auto list = drinks(6);
    strip->setDrinksAndHideLastAddedDrink(list, false);
    ASSERT_EQ(offset(), 148);
    // Items 2 to 5 show; item 2 at x 24.
    host.tap(iconOnScreen(2));
    host.runFor(0.3);
    host.tap(iconOnScreen(5));
    host.runFor(0.3);
    // 80 points down is below the picture and on the label, which passes no selection on.
    host.tap(iconOnScreen(3).x, kStripTop + 80);  // on item 3's time
    host.runFor(0.3);
    EXPECT_EQ(delegate->selected, (std::vector<std::shared_ptr<Drink>>{list[2], list[5]}));

    // Dragged back to its start, the first item takes the tap.
    host.drag({100, kStripTop + 50}, {260, kStripTop + 50}, 0.3);
    // The finger moves 160 points, more than the 148 that were scrolled away, so the strip is
    // pulled past its start and needs time to settle at 0.
    host.runFor(2.0);
    EXPECT_EQ(offset(), 0);
    delegate->selected.clear();
    host.tap(iconOnScreen(0));
    host.runFor(0.3);
    EXPECT_EQ(delegate->selected, (std::vector<std::shared_ptr<Drink>>{list[0]}));
}

TEST_F(DrinkStrip, CaughtOnAPictureWhileItBouncesAndLetGoItGoesBackToItsEndAndOpensNothing) {
    auto list = drinks(6);
    strip->setDrinksAndHideLastAddedDrink(list, false);
    ASSERT_EQ(offset(), 148);
    // Pulled past its end and let go, it springs back; a finger on a picture catches it.
    host.touchDown(300, kStripTop + 50);
    // Thirty moves of 4 points, one each frame, take the finger from 300 to 180 and pull the
    // content beyond its end at 148.
    for (int i = 1; i <= 30; ++i) {
        host.runFor(1.0 / 60);
        host.touchMove(300.0f - 4.0f * static_cast<float>(i), kStripTop + 50);
    }
    // The finger rests before it is lifted, so the strip leaves with the spring back alone and not
    // with a swing from the drag.
    host.runFor(0.2);
    host.touchUp(180, kStripTop + 50);
    // Short enough that the strip is still well past its end when the next finger comes down.
    host.runFor(0.1);
    ASSERT_GT(offset(), 160);
    host.touchDown(iconOnScreen(4));
    host.runFor(0.3);
    // The held finger has stopped the spring: after 0.3 s the strip is still not back at its end.
    EXPECT_GT(offset(), 148);
    host.touchUp(iconOnScreen(4));
    host.runFor(2.0);
    EXPECT_EQ(offset(), 148);
    // The touch began and ended on a picture, but it served to catch the moving strip and so does
    // not count as a tap.
    EXPECT_TRUE(delegate->selected.empty());
}

TEST_F(DrinkStrip, AGoneDelegateHearsNothingAndTheStripGoesOn) {
    auto list = drinks(1);
    strip->setDrinksAndHideLastAddedDrink(list, false);
    // Lets go of the fixture's own reference before the tap. The tap must then pass without harm
    // and leave the strip's drinks as they were.
    delegate.reset();
    host.tap(iconOnScreen(0));
    host.runFor(0.3);
    EXPECT_EQ(strip->drinkObjectsArray(), list);
}

TEST_F(DrinkStrip, AnAddedDrinkIsAppendedHiddenAndTheStripScrollsToIt) {
    strip->setDrinksAndHideLastAddedDrink(drinks(4), false);
    auto extra = addDrink(user, at(9 * modeltest::kHour));
    // Unlike a rebuild, this needs no setLastAddedDrink first: the new item is hidden and
    // remembered straight away.
    strip->addDrink(extra);
    ASSERT_EQ(strip->drinksArray().size(), 5u);
    auto item = strip->drinksArray().back();
    EXPECT_EQ(item->tag(), 4);
    EXPECT_EQ(item->frame().x(), 320);
    EXPECT_EQ(strip->drinkObjectsArray().back(), extra);
    EXPECT_EQ(strip->lastAddedDrinkView(), item);
    EXPECT_TRUE(icon(*item).isHidden());
    EXPECT_EQ(timeLabel(*item).alpha(), 0.0f);
    EXPECT_EQ(strip->scrollView()->contentSize().width, 394);
    EXPECT_EQ(offset(), 74);
    // The item is at 24 + 4 × 74 = 320 in the content; less the offset of 74 that leaves 246 on
    // screen.
    EXPECT_EQ(strip->nextAddViewXOrigin(), 246);

    // Into an emptied strip: the first place, whatever the strip held before.
    strip->removeAllDrinks();
    // The index and the place are counted from the items now in the strip, so the content shrinks
    // from the 394 left behind to 24 + 74 = 98.
    strip->addDrink(extra);
    EXPECT_EQ(strip->drinksArray().size(), 1u);
    EXPECT_EQ(strip->drinksArray().back()->tag(), 0);
    EXPECT_EQ(strip->drinksArray().back()->frame().x(), 24);
    EXPECT_EQ(strip->scrollView()->contentSize().width, 98);
}

}  // namespace
