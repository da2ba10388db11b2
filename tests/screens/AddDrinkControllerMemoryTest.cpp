/*
 * Checks what the drink editor derives from saved data: the header that counts the last week's
 * glasses, and the page and values a new drink opens with. The tests work the editor on a headless
 * host through taps on its carousel, rulers and buttons, then read the user defaults, the store
 * and the editor's drink. Adding a drink with Done writes the memory, and a later open() reads it,
 * so a test that needs a certain memory must set it before opening.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "kit/TQBoldLabel.h"
#include "kit/UIColorTQ.h"
#include "kit/UIViewTornsval.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/Image.h"
#include "screens/AddDrinkController.h"
#include "tests/screens/EditorPhone.h"

namespace {

using Dictionary = fnd::Value::Dictionary;

const gfx::Color kGrey = gfx::Color::rgb(0.502f, 0.502f, 0.502f);

class EditorMemory : public editortest::EditorTest {
protected:
    static std::optional<Dictionary> stored(const char* key) {
        return fnd::UserDefaults::standard().dictionaryForKey(key);
    }
    // A tap on one half of a ruler, and the move's end.
    void step(TQSideScrollView& ruler, bool up) {
        const gfx::Rect frame = host::Headless::screenFrame(ruler);
        // The right side raises the value by one and the left side lowers it; the wait lets that
        // move end before the next tap.
        host.tap(frame.x() + frame.width() * (up ? 0.8f : 0.2f), frame.y() + frame.height() / 2);
        host.runFor(0.35);
    }
    // Done on the new drink on the screen, through the end of its fade-out.
    void addIt() {
        host.tap(*editor->doneButton());
        host.runFor(1.0);
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_EQ(nav->topViewController(), opener.get());
        // The overlay is shared by the whole process, so its drink view is cleared here and not
        // left for the next editor.
        WindowOverlay::singleton().removeDrinkView();
    }
    // The index runs against the value: index 0 stands for max().
    static int rulerValue(const TQSideScrollView& ruler) { return ruler.max() - ruler.currentIndex(); }
};

TEST_F(EditorMemory, TheHeaderCountsTheWeeksStandardGlassesRedAboveTheLimitOfTheSex) {
    struct Case {
        bool male;
        int shots;
        const char* text;
        bool red;
    } cases[] = {
        {true, 0, "0 ENHETER SENASTE VECKAN", false},  {true, 1, "1 ENHET SENASTE VECKAN", false},
        {true, 2, "2 ENHETER SENASTE VECKAN", false},  {true, 13, "13 ENHETER SENASTE VECKAN", false},
        {true, 14, "14 ENHETER SENASTE VECKAN", true}, {false, 8, "8 ENHETER SENASTE VECKAN", false},
        {false, 9, "9 ENHETER SENASTE VECKAN", true},
    };
    // A man's count turns red at 14 and a woman's at 9, so 13 and 8 are the last grey ones; 1
    // alone takes the singular ENHET.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Drinks left from the case before would be counted into this one.
        for (const auto& drink : store::findAll<Drink>()) store::deleteObject(drink);
        for (const auto& user : store::findAll<User>()) store::deleteObject(user);
        setProfile(c.male, 70, 1.7f, 30);
        // A shot of 4 cl at 40 % holds a little over one glass of 12 grams; each a day apart.
        for (int i = 0; i < c.shots; ++i) addDrink(activeUser(), now() - 86400.0 * 6 * i / 14 - 60, 4, 0.4f, 0);
        // The shots lie 86400 * 6 / 14 s apart, a little over ten hours, so even the fourteenth is
        // about 5.6 days old and inside the week.
        open();
        const auto& label = *editor->navHeaderLabel();
        EXPECT_EQ(label.text(), c.text);
        EXPECT_EQ(label.textColor(), c.red ? tqRedColor() : kGrey);
        EXPECT_EQ(editor->navButton()->imageForState(ui::ControlStateNormal),
                  gfx::Image::named(c.red ? "red_info_icon" : "gray_info_icon"));
        // Sized to its text, at the header's top left, the icon overlapping its end.
        EXPECT_EQ(top(label), 6.0f);
        EXPECT_EQ(left(label), 0.0f);
        EXPECT_EQ(label.frame().size, label.sizeThatFits({0, 0}));
        EXPECT_EQ(left(*editor->navButton()), right(label) - 17);
        nav->popViewControllerAnimated(false);
        host.runFor(0.1);
    }
}

TEST_F(EditorMemory, DrinksOfAPastPeriodFromTheLastSevenDaysCountToo) {
    auto past = User::newActiveUser(now() - 3 * 86400);
    addDrink(past, now() - 3 * 86400 + 600, 4, 0.4f, 0);
    addDrink(past, now() - 8 * 86400, 4, 0.4f, 0);  // too old
    // Done before activeUser() is asked again, so the last drink goes to another period and the
    // expected 2 is one drink from each.
    past->setActive(false);
    addDrink(activeUser(), now() - 600, 4, 0.4f, 0);
    open();
    EXPECT_EQ(editor->navHeaderLabel()->text(), "2 ENHETER SENASTE VECKAN");
}

TEST_F(EditorMemory, AnAddedCiderIsRememberedAndTheNextNewDrinkOpensOnCiderWithItsOwnValues) {
    open();
    host.runFor(1.0);
    // To the cider page, then 50 cl at 4.5 %.
    host.tap(240, editortest::kContentTop + 75);
    host.runFor(0.5);
    host.tap(240, editortest::kContentTop + 75);
    host.runFor(0.5);
    // Two taps on the right half lead from beer, 1, over wine, 2, to cider, 3.
    ASSERT_EQ(editor->drink()->type(), 3);
    // Cider starts at 33 cl and 5 %: 17 steps up give 50 cl, and 5 steps down of a tenth of a
    // percent give 4.5 %.
    for (int i = 0; i < 17; ++i) step(*editor->amountSelectionView(), true);
    for (int i = 0; i < 5; ++i) step(*editor->procentSelectionView(), false);
    ASSERT_EQ(editor->drink()->amount(), 50.0f);
    addIt();

    const auto cider = stored("kLastDrankCiderParameters");
    ASSERT_TRUE(cider);
    EXPECT_EQ(cider->at("kKeyAmount"), fnd::Value(50.0f));
    EXPECT_EQ(cider->at("kKeyProcent"), fnd::Value(0.045f));
    const auto last = AddDrinkController::valuesForLastAddedDrink();
    ASSERT_TRUE(last);
    EXPECT_EQ(*last, (Dictionary{{"kLastAddedDrinkType", fnd::Value(3)},
                                 {"kLastAddedDrinkAmount", fnd::Value(50.0f)},
                                 {"kLastAddedDrinkAlcholContent", fnd::Value(0.045f)}}));
    EXPECT_EQ(AddDrinkController::savedDefaultValuesForType(3), cider);
    // Adding a cider must leave the other four pages without saved values; 5 lies beyond the last
    // page.
    for (int other : {0, 1, 2, 4}) EXPECT_EQ(AddDrinkController::savedDefaultValuesForType(other), std::nullopt);
    EXPECT_EQ(AddDrinkController::savedDefaultValuesForType(5), std::nullopt);

    // On the next launch, too.
    ASSERT_TRUE(fnd::UserDefaults::standard().synchronize());
    // Dropping the standard object after the write makes the next read come from storage, as after
    // a restart.
    fnd::UserDefaults::resetStandardForTesting();
    open();
    host.runFor(1.0);
    EXPECT_EQ(editor->drink()->type(), 3);
    EXPECT_EQ(editor->scrollView()->contentOffset().x, 960.0f);
    // Only the type carries over: the editor opens on cider's usual 33 cl and 5 %, not on the 50
    // cl and 4.5 % stored above.
    EXPECT_EQ(editor->drink()->amount(), 33.0f);
    EXPECT_FLOAT_EQ(*editor->drink()->alcoholContent(), 0.05f);
    EXPECT_EQ(rulerValue(*editor->procentSelectionView()), 50);
}

TEST_F(EditorMemory, ViewingEditingDeletingOrThrowingAwayADrinkChangesNoMemory) {
    fnd::UserDefaults::standard().setObject(
        "kLastAddedDrinkDefaultsKey", fnd::Value(Dictionary{{"kLastAddedDrinkType", fnd::Value(2)}}));
    // Taken after the seed, so that it holds the remembered wine and an unwanted write of another
    // type shows as a difference.
    const auto before = fnd::UserDefaults::standard().dictionaryRepresentation();

    // A new drink thrown away.
    open();
    host.runFor(1.0);
    // Moves from wine to cider, so the drink thrown away differs from the remembered type.
    host.tap(240, editortest::kContentTop + 75);
    host.runFor(0.5);
    host.tap(*leftBarButton());
    host.runFor(0.5);
    // An existing drink edited and deleted.
    auto beer = addDrink(activeUser(), now() - 600, 40, 0.05f, 1);
    open(beer);
    host.runFor(1.0);
    host.tap(*rightBarButton());
    step(*editor->amountSelectionView(), true);
    host.tap(*editor->doneButton());
    host.runFor(0.5);
    // Calls the alert's confirmation directly; this is the step that deletes the beer.
    editor->alertViewConfirmed(nullptr);
    host.runFor(1.0);
    ASSERT_EQ(nav->topViewController(), opener.get());
    EXPECT_TRUE(store::findAll<Drink>().empty());

    EXPECT_EQ(fnd::UserDefaults::standard().dictionaryRepresentation(), before);
    open();
    host.runFor(1.0);
    EXPECT_EQ(editor->drink()->type(), 2);
    EXPECT_EQ(editor->drink()->amount(), 15.0f);
    EXPECT_FLOAT_EQ(*editor->drink()->alcoholContent(), 0.12f);
}

TEST_F(EditorMemory, AMemoryWithoutATypeOpensOnSpiritsAndOneWithABadTypeOnBeerWithALogLine) {
    struct Case {
        const char* name;
        Dictionary memory;
        int type;
        size_t logLines;
    } cases[] = {
        {"no type entry", {{"kLastAddedDrinkAmount", fnd::Value(50.0f)}}, 0, 0},
        {"a type beyond the carousel", {{"kLastAddedDrinkType", fnd::Value(9)}}, 1, 1},
        {"a negative type", {{"kLastAddedDrinkType", fnd::Value(-1)}}, 1, 1},
    };
    // A missing type counts as 0, spirits, without complaint, while a type outside the pages 0 to
    // 4 falls back to 1, beer, and logs one line.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& drink : store::findAll<Drink>()) store::deleteObject(drink);
        fnd::UserDefaults::standard().setObject("kLastAddedDrinkDefaultsKey", fnd::Value(c.memory));
        // Must exist before open(), where the type is read, and is made anew per case so that the
        // line count starts from zero.
        fnd::LogCapture log;
        open();
        host.runFor(1.0);
        EXPECT_EQ(editor->drink()->type(), c.type);
        EXPECT_EQ(editor->scrollView()->contentOffset().x, 320.0f * static_cast<float>(c.type));
        EXPECT_EQ(log.matching("drink type").size(), c.logLines);
        // Done hands over the page's own picture.
        addIt();
        // The editor has been closed by now, so the type is read from the drink handed to the
        // latest completion.
        ASSERT_EQ(completions.back().drink->type(), c.type);
    }
}

}  // namespace
