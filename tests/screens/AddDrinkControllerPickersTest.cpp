/*
 * Runs the drink editor on a headless host and checks how its type carousel, two rulers and time
 * picker feed the drink, the sounds and the peak shown. A touch or wheel turn moves a scroll view,
 * whose delegate calls reach the control and then the editor, which writes the drink and rebuilds
 * its session at once or after a delay. Many checks therefore depend on simulated time: the
 * runFor() calls place them before or after a delay, so changing one can move a check into another
 * phase. Tests with several cases open an editor for each and pop it at the end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "kit/TQRegularLabel.h"
#include "kit/UIColorTQ.h"
#include "kit/UIViewTornsval.h"
#include "model/Drink.h"
#include "screens/AddDrinkController.h"
#include "tests/screens/EditorPhone.h"

namespace {

using editortest::kContentTop;
using editortest::Plays;

// The middle of the carousel on the screen.
constexpr float kCarouselY = kContentTop + 75;

// Stands between a control and its inner scroll view: notes each delegate call (did-scroll
// once for a run of them), then hands it on.
class DelegateTap : public ui::ScrollViewDelegate {
public:
    // Held weakly, so the tap does not keep the control alive; a call is handed on only while the
    // first delegate still exists.
    std::weak_ptr<ui::ScrollViewDelegate> to;
    std::vector<std::string> calls;

    // The calls other than did-scroll, in order: a finger's flick coasts, reporting as it goes,
    // where the wheel leaves the content at rest.
    std::vector<std::string> others() const {
        std::vector<std::string> out;
        for (const auto& c : calls)
            if (c != "scroll") out.push_back(c);
        return out;
    }
    // Reads the present delegate before replacing it, since afterwards the scroll view would
    // answer with the tap itself. Calls made before this are not in the list, so it has to be put
    // in place ahead of the move to be watched.
    static std::shared_ptr<DelegateTap> between(ui::ScrollView& scrollView) {
        auto tap = std::make_shared<DelegateTap>();
        tap->to = scrollView.delegate();
        scrollView.setDelegate(tap);
        return tap;
    }
    void scrollViewDidScroll(ui::ScrollView& s) override {
        // Folding a run into one entry keeps the list independent of how many frames a move took.
        if (calls.empty() || calls.back() != "scroll") calls.push_back("scroll");
        // The call still reaches the control, so the editor reacts as usual and its end state can
        // be checked in the same run.
        if (auto d = to.lock()) d->scrollViewDidScroll(s);
    }
    void scrollViewWillBeginDragging(ui::ScrollView& s) override {
        calls.push_back("willBeginDragging");
        if (auto d = to.lock()) d->scrollViewWillBeginDragging(s);
    }
    void scrollViewDidEndDraggingWillDecelerate(ui::ScrollView& s, bool decelerate) override {
        // The flag goes into the entry, so a drag that coasts and one that stops dead compare as
        // different.
        calls.push_back(decelerate ? "didEndDragging(decelerate)" : "didEndDragging");
        if (auto d = to.lock()) d->scrollViewDidEndDraggingWillDecelerate(s, decelerate);
    }
    void scrollViewWillBeginDecelerating(ui::ScrollView& s) override {
        calls.push_back("willBeginDecelerating");
        if (auto d = to.lock()) d->scrollViewWillBeginDecelerating(s);
    }
    void scrollViewDidEndDecelerating(ui::ScrollView& s) override {
        calls.push_back("didEndDecelerating");
        if (auto d = to.lock()) d->scrollViewDidEndDecelerating(s);
    }
    void scrollViewDidEndScrollingAnimation(ui::ScrollView& s) override {
        calls.push_back("didEndScrollingAnimation");
        if (auto d = to.lock()) d->scrollViewDidEndScrollingAnimation(s);
    }
};

class EditorPickers : public editortest::EditorTest {
protected:
    // Stores a memory that holds a type and nothing else, in place of what was there. Call it
    // before open(), which then starts on that page with the page's usual values.
    static void rememberLastType(int type) {
        fnd::UserDefaults::standard().setObject(
            "kLastAddedDrinkDefaultsKey", fnd::Value(fnd::Value::Dictionary{{"kLastAddedDrinkType", fnd::Value(type)}}));
    }
    // The ruler's index grows as its value falls, so the value is counted back from max().
    static int rulerValue(const TQSideScrollView& ruler) { return ruler.max() - ruler.currentIndex(); }
    std::string title() const { return editor->drinkTypeLabel()->text(); }
    float carouselOffset() const { return editor->scrollView()->contentOffset().x; }
    // Counts since the log was last cleared; a test that wants only the sounds of one move clears
    // it once the opening has settled.
    int heard(const std::string& file) const {
        return static_cast<int>(std::count_if(sounds.plays().begin(), sounds.plays().end(),
                                              [&](const auto& play) { return play.fileName == file; }));
    }
    // The red bar a ruler shows for a peak: 130 points at 0.6 per mille.
    static float rulerBar(float peak) { return std::min(peak * 130.0f / 0.6f, 260.0f); }
    // The width on the screen, for comparison with rulerBar(): a peak of 0.3 per mille should give
    // 65 points, and from 1.2 upwards the bar stays at 260.
    static float shownBar(const TQSideScrollView& ruler) { return ruler.redIndicatorView()->frame().width(); }
    // Half a second lets a page move end, so the checks that follow see a resting carousel.
    void tapAt(float x, float y) {
        host.tap(x, y);
        host.runFor(0.5);
    }
};

TEST_F(EditorPickers, TheFirstNewDrinkEverOpensAsA40ClBeerOf5PercentWhoseTitleFadesAfterTwoSeconds) {
    open();
    EXPECT_EQ(plays(), (Plays{{"dryckvyn_intro.caf", 0.15f}}));
    host.runFor(0.6);
    EXPECT_EQ(editor->drink()->type(), 1);
    EXPECT_EQ(editor->drink()->amount(), 40.0f);
    EXPECT_FLOAT_EQ(*editor->drink()->alcoholContent(), 0.05f);
    // Pages are 320 points wide, so page 1, the beer, rests at 320.
    EXPECT_EQ(carouselOffset(), 320.0f);
    EXPECT_EQ(rulerValue(*editor->amountSelectionView()), 40);
    // This ruler counts tenths of a percent: 50 stands for 5 %, which the drink holds as 0.05.
    EXPECT_EQ(rulerValue(*editor->procentSelectionView()), 50);
    EXPECT_EQ(title(), "ÖL");
    EXPECT_EQ(editor->drinkTypeLabel()->alpha(), 1.0f);
    // Neither end: both arrows show.
    EXPECT_FALSE(editor->leftArrow()->isHidden());
    EXPECT_FALSE(editor->rightArrow()->isHidden());
    EXPECT_EQ(editor->leftArrow()->alpha(), 1.0f);
    // The first positioning is silent: no glass, no clicks.
    EXPECT_EQ(plays().size(), 1u);

    // The title is whole after 0.6 + 1.0 = 1.6 s of running and gone after 2.6 s, which brackets
    // the two-second delay together with its fade.
    host.runFor(1.0);
    EXPECT_EQ(editor->drinkTypeLabel()->alpha(), 1.0f);
    host.runFor(1.0);
    EXPECT_EQ(editor->drinkTypeLabel()->alpha(), 0.0f);
    EXPECT_EQ(editor->labelTimer(), nullptr);
    // The peak of the beer's session, white below the limit.
    const float peak = sessionPeak(*editor->drink());
    // With a peak of 0 the bar checks below would compare 0 with 0 and prove nothing.
    EXPECT_GT(peak, 0.1f);
    EXPECT_NEAR(shownBar(*editor->amountSelectionView()), rulerBar(peak), 0.01f);
    EXPECT_NEAR(shownBar(*editor->procentSelectionView()), rulerBar(peak), 0.01f);
    // The dial draws the same peak on its own scale, 113.5 points at 0.6 per mille where the
    // rulers use 130.
    EXPECT_NEAR(editor->clockView()->redIndicatorView().frame().width(), peak * 113.5f / 0.6f, 0.01f);
    EXPECT_EQ(editor->amountSelectionView()->selectionMarker()->backgroundColor(), gfx::Color::whiteColor());
}

TEST_F(EditorPickers, ASwipeToSpiritsPlaysTheGlassAppliesItsValuesAndUpdatesThePeakHalfASecondAfterTheRest) {
    open();
    host.runFor(3.0);
    sounds.clear();
    // A finger moving right pulls in the page before: from the beer at 320 to the spirits at 0.
    host.drag({100, kCarouselY}, {300, kCarouselY}, 0.3);
    while (editor->scrollView()->isDecelerating() || editor->scrollView()->isDragging()) host.runFor(1.0 / 60);
    // The loop above advances a frame at a time and ends on the first resting one, so the waits
    // below are counted from the moment of rest.
    EXPECT_EQ(carouselOffset(), 0.0f);
    EXPECT_EQ(plays().front(), (std::pair<std::string, float>{"glas.caf", 0.08f}));
    EXPECT_EQ(heard("glas.caf"), 1);
    EXPECT_EQ(editor->drink()->type(), 0);
    EXPECT_EQ(title(), "SPRIT");
    EXPECT_EQ(editor->drinkTypeLabel()->alpha(), 1.0f);
    EXPECT_TRUE(editor->leftArrow()->isHidden());
    EXPECT_FALSE(editor->rightArrow()->isHidden());

    // The rulers move to the spirit's own values; their reports come too fast for the peak.
    host.runFor(0.4);
    EXPECT_EQ(editor->drink()->amount(), 4.0f);
    EXPECT_FLOAT_EQ(*editor->drink()->alcoholContent(), 0.4f);
    const float peak = sessionPeak(*editor->drink());
    // At 0.4 s the drink has its new values while the bar still shows an older peak; 0.15 s later,
    // at 0.55 s, it has caught up. The two checks bracket the half second, so neither wait can be
    // changed alone.
    EXPECT_GT(std::abs(shownBar(*editor->amountSelectionView()) - rulerBar(peak)), 1.0f);
    host.runFor(0.15);
    EXPECT_NEAR(shownBar(*editor->amountSelectionView()), rulerBar(peak), 0.01f);

    // The title goes about two seconds after the type changed.
    host.runFor(1.3);
    // 0.4 + 0.15 + 1.3 = 1.85 s after the rest the title is still whole; at 2.65 s it has faded.
    EXPECT_EQ(editor->drinkTypeLabel()->alpha(), 1.0f);
    host.runFor(0.8);
    EXPECT_EQ(editor->drinkTypeLabel()->alpha(), 0.0f);
}

TEST_F(EditorPickers, ATapStepsTheCarouselTowardsItsHalfExceptPastEitherEnd) {
    struct Case {
        const char* name;
        int remembered;
        float x;
        int type;
    } cases[] = {
        {"right half of the beer", 1, 240, 2},
        {"the middle counts as the left half", 1, 160, 0},
        {"left half of the spirits", 0, 80, 0},
        {"right half of the cocktail", 4, 240, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        rememberLastType(c.remembered);
        open();
        host.runFor(1.0);
        const int remembered = c.remembered;
        // Where the expected type equals the starting one, the tap went past an end, and then no
        // sound at all may be heard.
        const bool moves = c.type != remembered;
        // Drops the opening's sounds, so that the counts below belong to the tap.
        sounds.clear();
        tapAt(c.x, kCarouselY);
        EXPECT_EQ(editor->drink()->type(), c.type);
        EXPECT_EQ(carouselOffset(), 320.0f * static_cast<float>(c.type));
        EXPECT_EQ(heard("glas.caf"), moves ? 1 : 0);
        if (!moves) {
            EXPECT_TRUE(plays().empty());
        }
        const auto defaults = AddDrinkController::drinkType(c.type);
        EXPECT_EQ(editor->drink()->amount(), static_cast<float>(defaults->amount));
        // The editor is popped without animation and given a moment, so the next case opens from
        // the screen below it.
        nav->popViewControllerAnimated(false);
        host.runFor(0.1);
    }
}

TEST_F(EditorPickers, QuickTapsWhileTheCarouselMovesAlwaysComeToRestOnAPageWhoseValuesTheDrinkTakes) {
    // A tap lands while the move of the one before is still under way; each tap aims at
    // the page beside the one nearest to where the carousel stood.
    struct Case {
        const char* name;
        int remembered;
        std::vector<float> taps;  // x of each tap on the carousel
        double between;           // from one tap's lift to the next tap
        int page;
    } cases[] = {
        {"right, right 0.05 s later", 1, {240, 240}, 0.05, 2},
        {"right, right 0.1 s later", 1, {240, 240}, 0.1, 2},
        {"right, right 0.2 s later, past half way", 1, {240, 240}, 0.2, 3},
        {"right, left 0.1 s later goes back", 1, {240, 80}, 0.1, 0},
        // Each tap catches the move before it near its start.
        {"three to the right in quick succession", 0, {240, 240, 240}, 0.1, 1},
        {"three to the right, each past half way", 0, {240, 240, 240}, 0.2, 3},
        {"right twice from the cider stops on the cocktail", 3, {240, 240}, 0.25, 4},
        {"left twice from the beer stops on the spirits", 1, {80, 80}, 0.25, 0},
    };
    // Two taps to the right from the beer show the rule. With 0.1 s between them the carousel has
    // not yet passed 480, half way from 320 to 640, so the nearest page is still 1 and the second
    // tap aims at 2 again. With 0.2 s it has passed 480, the nearest page is 2, and the tap aims
    // at 3.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        rememberLastType(c.remembered);
        open();
        host.runFor(1.0);
        for (size_t i = 0; i < c.taps.size(); ++i) {
            // The pause comes before a tap and not after it, so the last one is followed only by
            // the long wait that lets the carousel rest.
            if (i > 0) host.runFor(c.between);
            host.tap(c.taps[i], kCarouselY);
        }
        host.runFor(1.0);
        EXPECT_EQ(carouselOffset(), 320.0f * static_cast<float>(c.page));
        EXPECT_EQ(editor->drink()->type(), c.page);
        // Offset, type, title, amount and alcohol are all held against the same page, because an
        // interrupted move could leave them on different ones.
        EXPECT_EQ(title(), editor->drinkNames()[static_cast<size_t>(c.page)]);
        const auto defaults = AddDrinkController::drinkType(c.page);
        // Stops the test here, before the pointer is read below.
        ASSERT_NE(defaults, nullptr);
        EXPECT_EQ(editor->drink()->amount(), static_cast<float>(defaults->amount));
        EXPECT_EQ(rulerValue(*editor->procentSelectionView()), defaults->tenths);
        nav->popViewControllerAnimated(false);
        host.runFor(0.1);
    }
}

TEST_F(EditorPickers, TheWheelMovesEachPickerWithTheDelegateCallsOfAShortDragAndTheEditorActsOnItsEnd) {
    // For each control: where it lies, its scroll view, and what the user sees once its move
    // has ended. A short flick of the finger and a turn of the wheel each move it left.
    struct Case {
        const char* name;
        // Takes the editor as an argument, since a new one is opened per run and a scroll view
        // fetched earlier would belong to the one before.
        std::function<ui::ScrollView&(AddDrinkController&)> scrollView;
        float flick;   // points the finger moves in 0.1 s
        float wheel;   // points the wheel moves the content, in three turns
        std::function<void()> atRest;
    };
    const Case cases[] = {
        {"the type carousel", [](AddDrinkController& e) -> ui::ScrollView& { return *e.scrollView(); }, -100, -200,
         [this] {
             // The next page, wine, with its sound, its title and its values.
             EXPECT_EQ(carouselOffset(), 640.0f);
             EXPECT_EQ(editor->drink()->type(), 2);
             EXPECT_EQ(title(), "VIN");
             EXPECT_EQ(heard("glas.caf"), 1);
             EXPECT_EQ(editor->drink()->amount(), 15.0f);
             EXPECT_FLOAT_EQ(*editor->drink()->alcoholContent(), 0.12f);
         }},
        {"the amount ruler",
         [](AddDrinkController& e) -> ui::ScrollView& { return *e.amountSelectionView()->scrollView(); }, -60, -60,
         [this] {
             // How far the ruler coasts is left open: the value must lie below the beer's 40, and
             // the drink must hold what the ruler shows.
             EXPECT_LT(rulerValue(*editor->amountSelectionView()), 40);
             EXPECT_EQ(editor->drink()->amount(), static_cast<float>(rulerValue(*editor->amountSelectionView())));
             EXPECT_GT(heard("klick.caf"), 0);
         }},
        {"the time picker", [](AddDrinkController& e) -> ui::ScrollView& { return e.clockView()->scrollView(); },
         -40, -40,
         [this] {
             // Back in its resting look: no badge, no ticks, the arrows shown.
             auto& clock = *editor->clockView();
             EXPECT_EQ(clock.badgeView().alpha(), 0.0f);
             EXPECT_EQ(clock.containerView().alpha(), 0.0f);
             EXPECT_EQ(clock.leftArrowView().alpha(), 1.0f);
             // The picker's look and the drink's date are checked together, since the control and
             // the editor both act on the end of the move.
             EXPECT_EQ(editor->drink()->date(), clock.currentSelectedDate());
             // Moving the ruler to the left goes back from the starting time.
             EXPECT_LT(*editor->drink()->date(), test::kStart);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Filled in two passes, one per way of moving, and compared only after both.
        std::vector<std::string> byFinger, byWheel;
        for (bool wheel : {false, true}) {
            SCOPED_TRACE(wheel ? "wheel" : "finger");
            open();
            // Long enough for the title's fade and the delayed peak update of the opening, so
            // nothing of them falls into the move under test.
            host.runFor(3.0);
            sounds.clear();
            ui::ScrollView& scrollView = c.scrollView(*editor);
            // Put in only after the opening, so the first positioning of the control leaves no
            // entries.
            auto tap = DelegateTap::between(scrollView);
            const gfx::Rect frame = host::Headless::screenFrame(scrollView);
            const gfx::Point middle{frame.midX(), frame.midY()};
            if (wheel)
                host.wheel(middle, c.wheel, 0, 3, 0.1);
            else
                host.drag(middle, {middle.x + c.flick, middle.y}, 0.1);
            // Covers the coasting, the settling on a page or step, and the time picker's return to
            // its resting look.
            host.runFor(4.0);
            (wheel ? byWheel : byFinger) = tap->others();
            c.atRest();
            nav->popViewControllerAnimated(false);
            host.runFor(0.1);
        }
        // The first comparison shows that the wheel reports like a finger; the second, against a
        // written list, rules out that both went wrong in the same way, such as reporting nothing.
        EXPECT_EQ(byWheel, byFinger);
        EXPECT_EQ(byWheel, (std::vector<std::string>{"willBeginDragging", "didEndDragging(decelerate)",
                                                     "willBeginDecelerating", "didEndDecelerating"}));
    }
}

TEST_F(EditorPickers, APickerAFingerCatchesAndLetsGoComesToRestWhereTheDrinkFollowsIt) {
    // Each control is set moving, caught by a finger 0.1 s later, held there and let go;
    // `slide` moves the finger up first, out of a tap's reach but not sideways enough for a
    // drag. `atRest` checks what the user then sees, and that the drink holds the same.
    struct Case {
        const char* name;
        std::function<ui::ScrollView&(AddDrinkController&)> scrollView;
        std::function<void(gfx::Point middle)> setOff;
        float slide;
        bool caughtBetweenRestingPlaces;  // between two pages, or past an end
        std::function<void()> atRest;
    };
    // The amount is compared on the ruler and in the drink separately, since a move that was
    // caught could stop after changing just one of them.
    auto pageWithItsValues = [this](int page) {
        EXPECT_EQ(carouselOffset(), 320.0f * static_cast<float>(page));
        EXPECT_EQ(editor->drink()->type(), page);
        EXPECT_EQ(title(), editor->drinkNames()[static_cast<size_t>(page)]);
        const auto defaults = AddDrinkController::drinkType(page);
        // Leaves only this lambda when it fails; the case then goes on to its pop.
        ASSERT_NE(defaults, nullptr);
        EXPECT_EQ(rulerValue(*editor->amountSelectionView()), defaults->amount);
        EXPECT_EQ(editor->drink()->amount(), static_cast<float>(defaults->amount));
        EXPECT_EQ(rulerValue(*editor->procentSelectionView()), defaults->tenths);
        // Tenths of a percent over 1000 give the fraction the drink holds: 120 becomes 0.12.
        EXPECT_FLOAT_EQ(*editor->drink()->alcoholContent(), static_cast<float>(defaults->tenths) / 1000.0f);
    };
    auto carousel = [](AddDrinkController& e) -> ui::ScrollView& { return *e.scrollView(); };
    // A swipe from the beer towards the wine, let go past a third of the way.
    auto swipeLeft = [this](gfx::Point) { host.drag({200, kCarouselY}, {100, kCarouselY}, 0.3); };
    // The first two cases share the same swipe and catch, where the wine, page 2, is nearest.
    // Lifting in place counts as a tap on the left half and goes one back, to 1; lifting after a
    // slide is no tap, so the carousel settles on 2.
    const Case cases[] = {
        {"the carousel held still: a tap on its left half, one page back from the nearest", carousel, swipeLeft, 0, true,
         [=] { pageWithItsValues(1); }},
        {"the carousel slid off a tap: the nearest page, the wine", carousel, swipeLeft, 15, true,
         [=] { pageWithItsValues(2); }},
        {"the time picker pulled past the start of its range: back at that start",
         [](AddDrinkController& e) -> ui::ScrollView& { return e.clockView()->scrollView(); },
         [this](gfx::Point middle) {
             // The finger travels 60 * 4.5 = 270 points in one second, from 135 right of the
             // middle to 135 left of it, which is enough to pull the ruler past its end.
             host.touchDown(middle.x + 135, middle.y);
             for (int i = 1; i <= 60; ++i) {
                 host.runFor(1.0 / 60);
                 host.touchMove(middle.x + 135 - 4.5f * static_cast<float>(i), middle.y);
             }
             // Holding still before the lift takes the speed out of the release, so the motion
             // left is the spring back into the range.
             host.runFor(0.2);
             host.touchUp(middle.x - 135, middle.y);
             host.runFor(0.05);
         },
         15, true,
         [this] {
             auto& clock = *editor->clockView();
             const ui::ScrollView& ruler = clock.scrollView();
             // The largest offset that keeps the content filling the view. Offset 0 stands for
             // endDate() and a point is worth a minute, so 600 points would mean 600 * 60 s, ten
             // hours earlier.
             const float start = ruler.contentSize().width - ruler.bounds().width();
             EXPECT_EQ(ruler.contentOffset().x, start);
             EXPECT_EQ(clock.currentSelectedDate(), clock.endDate() - 60.0 * static_cast<double>(start));
             EXPECT_EQ(editor->drink()->date(), clock.currentSelectedDate());
             // Its resting look: no badge, no ticks, the arrows shown.
             EXPECT_EQ(clock.badgeView().alpha(), 0.0f);
             EXPECT_EQ(clock.containerView().alpha(), 0.0f);
             EXPECT_EQ(clock.leftArrowView().alpha(), 1.0f);
         }},
        {"the amount ruler flung: it keeps the amount it shows",
         [](AddDrinkController& e) -> ui::ScrollView& { return *e.amountSelectionView()->scrollView(); },
         [this](gfx::Point middle) { host.drag({middle.x + 60, middle.y}, {middle.x - 60, middle.y}, 0.1); }, 15, false,
         [this] {
             const int shown = rulerValue(*editor->amountSelectionView());
             EXPECT_LT(shown, 40);
             EXPECT_EQ(editor->drink()->amount(), static_cast<float>(shown));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open();
        host.runFor(3.0);
        ui::ScrollView& scrollView = c.scrollView(*editor);
        const gfx::Rect frame = host::Headless::screenFrame(scrollView);
        const gfx::Point middle{frame.midX(), frame.midY()};
        c.setOff(middle);
        host.runFor(0.1);
        // On a resting control the finger would catch nothing, and the case would pass or fail for
        // the wrong reason.
        ASSERT_TRUE(scrollView.isDecelerating());
        // On the carousel the finger lands at 80, in the left half, so that a tap there means one
        // page back; the other controls are caught in their middle.
        const gfx::Point at{scrollView.isPagingEnabled() ? 80.0f : middle.x, middle.y};
        host.touchDown(at);
        const float caught = scrollView.contentOffset().x;
        const float last = scrollView.contentSize().width - scrollView.bounds().width();
        // For the carousel an offset that is no multiple of the page width lies between pages: 500
        // leaves 180 after 320. A ruler counts as between only when it is pulled past either end.
        const bool betweenRestingPlaces =
            scrollView.isPagingEnabled() ? std::fmod(caught, scrollView.bounds().width()) != 0 : caught < 0 || caught > last;
        // Guards the setup: if timing changes and the catch falls elsewhere, this fails and prints
        // the offset.
        EXPECT_EQ(betweenRestingPlaces, c.caughtBetweenRestingPlaces) << "caught at " << caught;
        host.runFor(0.1);
        if (c.slide > 0) host.touchMove(at.x, at.y - c.slide);
        host.runFor(0.2);
        // With a slide of 0 the finger lifts where it went down, which makes the touch a tap.
        host.touchUp(at.x, at.y - c.slide);
        host.runFor(3.0);
        // Rules out both kinds of motion, coasting and an animated move, before the resting values
        // are judged.
        EXPECT_FALSE(scrollView.isDecelerating() || scrollView.isScrollAnimating());
        c.atRest();
        nav->popViewControllerAnimated(false);
        host.runFor(0.1);
    }
}

TEST_F(EditorPickers, AnExistingDrinkOpensAtItsOwnValuesSilentlyAndWritesThemBackUnsaved) {
    auto cider = addDrink(activeUser(), now() - 1800, 33, 0.041f, 3);
    BACCalculator::updateSessions(cider->user());
    // Saving empties the context's list of changes, so those found at the end can only come from
    // opening the editor.
    store::saveDefaultContext();
    open(cider);
    // Positioned at once, without animation, and without the title.
    EXPECT_EQ(carouselOffset(), 960.0f);
    EXPECT_EQ(rulerValue(*editor->amountSelectionView()), 33);
    EXPECT_EQ(rulerValue(*editor->procentSelectionView()), 41);
    EXPECT_EQ(editor->drinkTypeLabel()->alpha(), 0.0f);
    EXPECT_EQ(cider->amount(), 33.0f);
    // Compared with a tolerance, because the content has gone through the ruler's 41 tenths and
    // back into a float.
    EXPECT_NEAR(*cider->alcoholContent(), 0.041f, 1e-8f);
    host.runFor(1.0);
    EXPECT_EQ(heard("klick.caf"), 0);
    EXPECT_EQ(heard("glas.caf"), 0);
    // The two results belong together: the rebuild has cleared the drink's own flag, while the
    // context still holds the unsaved writes.
    EXPECT_EQ(cider->hasImportantChanges(), false);
    EXPECT_TRUE(store::defaultContext().hasChanges());
}

TEST_F(EditorPickers, APastPeriodsDrinkIsRepositionedAndItsPeriodRebuiltWithoutSaving) {
    auto past = User::newActiveUser(now() - 3 * 86400);
    auto wine = addDrink(past, now() - 3 * 86400 + 600, 15, 0.12f, 2);
    BACCalculator::updateSessions(past);
    past->setActive(false);
    store::saveDefaultContext();
    // Kept so that the sessions can be compared by pointer: a rebuild makes a new object, and a
    // different one below proves that it ran.
    const auto before = wine->session();
    ASSERT_NE(before, nullptr);
    open(wine, true);
    host.runFor(1.0);
    EXPECT_EQ(wine->amount(), 15.0f);
    EXPECT_EQ(wine->hasImportantChanges(), false);
    EXPECT_NE(wine->session(), before);
    // The rebuilt session must stay with the past user, although that one is no longer active.
    EXPECT_EQ(wine->session()->user(), past);
    EXPECT_TRUE(store::defaultContext().hasChanges());
}

TEST_F(EditorPickers, DraggingTheAmountRulerWritesEveryStepButRebuildsAtMostEveryHalfSecond) {
    open();
    host.runFor(3.0);
    auto& ruler = *editor->amountSelectionView();
    const gfx::Rect frame = host::Headless::screenFrame(ruler);
    const float y = frame.y() + 40;
    std::vector<float> amounts;
    // A quick drag rightwards: 20 cl more in 0.3 s, the finger held still at the end.
    host.touchDown(100, y);
    for (int i = 1; i <= 18; ++i) {
        // 210 points in 18 frames take 0.3 s, so the whole drag fits into the half second during
        // which a second rebuild is held back.
        host.touchMove(100 + 210.0f * static_cast<float>(i) / 18, y);
        host.runFor(1.0 / 60);
        amounts.push_back(*editor->drink()->amount());
    }
    host.runFor(0.2);
    EXPECT_EQ(amounts.back(), static_cast<float>(rulerValue(ruler)));
    EXPECT_GE(rulerValue(ruler), 60);
    // Every step went into the drink, one at a time.
    EXPECT_GT(std::set<float>(amounts.begin(), amounts.end()).size(), 10u);
    // The peak shown is one of the start of the drag.
    const float peak = sessionPeak(*editor->drink());
    // The bar must trail the one for the present amount by more than a point, which shows that the
    // last steps are in the drink but not yet in the peak.
    EXPECT_LT(shownBar(ruler), rulerBar(peak) - 1.0f);
    host.touchUp(310, y);
    // No later update is scheduled for the steps the window swallowed.
    host.runFor(1.0);
    EXPECT_LT(shownBar(ruler), rulerBar(peak) - 1.0f);
    // Still set, because no rebuild has taken in the last steps.
    EXPECT_EQ(editor->drink()->hasImportantChanges(), true);
    // The time picker's next report brings the peak up to date at once.
    const gfx::Rect clock = host::Headless::screenFrame(*editor->clockView());
    host.drag({200, clock.y() + 40}, {180, clock.y() + 40}, 0.1);
    // The rebuild for the picker's date takes in the ruler's waiting steps as well, and it clears
    // the flag checked below.
    EXPECT_NEAR(shownBar(ruler), rulerBar(sessionPeak(*editor->drink())), 0.01f);
    EXPECT_EQ(editor->drink()->hasImportantChanges(), false);
}

TEST_F(EditorPickers, EachDateTheTimePickerReportsGoesIntoTheDrinkAndRebuildsAtOnce) {
    open();
    host.runFor(3.0);
    auto& clock = *editor->clockView();
    const gfx::Rect frame = host::Headless::screenFrame(clock);
    const float y = frame.y() + 40;
    // Dragging leftwards goes back in time.
    host.touchDown(200, y);
    for (int i = 1; i <= 12; ++i) {
        host.touchMove(200 - 10.0f * static_cast<float>(i), y);
        host.runFor(1.0 / 60);
        EXPECT_EQ(editor->drink()->date(), clock.currentSelectedDate());
        // Checked in each frame of the drag: unlike the ruler's steps a date is not held back, so
        // the flag is already clear again.
        EXPECT_EQ(editor->drink()->hasImportantChanges(), false);
    }
    host.touchUp(80, y);
    host.runFor(1.0);
    EXPECT_EQ(editor->drink()->date(), clock.currentSelectedDate());
    // At a minute a point, 120 points of drag are worth about two hours; the check asks only for
    // more than one minute.
    EXPECT_LT(*editor->drink()->date(), test::kStart - 60);
}

TEST_F(EditorPickers, ThePeakAboveTheLimitTurnsRulersAndDialRed) {
    auto user = activeUser();
    // The shots lie 300, 240 and 180 s back, and the editor's new drink adds to the same user's
    // session.
    for (int i = 0; i < 3; ++i) addDrink(user, now() - 300 + 60 * i, 4, 0.4f, 0);
    open();
    host.runFor(1.0);
    // Makes sure the setup really passes 0.6 per mille before the colours are judged.
    EXPECT_GT(sessionPeak(*editor->drink()), 0.6f);
    for (TQSideScrollView* ruler : {editor->amountSelectionView().get(), editor->procentSelectionView().get()}) {
        EXPECT_EQ(ruler->selectionMarker()->backgroundColor(), tqRedColor());
        EXPECT_EQ(ruler->textViewLabel()->textLayer()->foregroundColor(), tqRedColor());
    }
    EXPECT_EQ(editor->clockView()->clockView().drawColor(), tqRedColor());
}

TEST_F(EditorPickers, LeavingWithinTheFirst07SecondsCancelsTheDelayedUpdate) {
    auto wine = addDrink(activeUser(), now() - 1800, 15, 0.12f, 2);
    BACCalculator::updateSessions(wine->user());
    open(wine);
    // The write-back marked the drink after the first, immediate rebuild.
    ASSERT_EQ(wine->hasImportantChanges(), true);
    // No time is run between open() and this tap, so the editor is left well before its delayed
    // update is due.
    host.tap(*leftBarButton());
    host.runFor(1.5);
    EXPECT_EQ(nav->topViewController(), opener.get());
    // The flag is still set 1.5 s later, long after the delay would have run out, so the update
    // was dropped and not merely late.
    EXPECT_EQ(wine->hasImportantChanges(), true);

    // Staying brings the update.
    open(wine);
    host.runFor(1.0);
    // A rebuild clears the flag, which is how the test sees that the update took place.
    EXPECT_EQ(wine->hasImportantChanges(), false);
}

TEST_F(EditorPickers, AViewReloadMakesNewRulersAndPutsTheSameTimePickerBack) {
    open();
    host.runFor(1.0);
    // Both old objects are held here, so they outlive the view and can be told from new ones by
    // pointer.
    const auto clock = editor->clockView();
    const auto ruler = editor->amountSelectionView();
    // Another screen has to cover the editor first; the memory warning then lets go of the view
    // underneath it.
    host.tap(*editor->navButton());
    host.runFor(0.5);
    editor->simulateMemoryWarning();
    ASSERT_FALSE(editor->isViewLoaded());
    EXPECT_EQ(editor->amountSelectionView(), nullptr);
    EXPECT_EQ(editor->labelTimer(), nullptr);

    // Going back to the editor loads its view again, which builds new rulers but takes the old
    // time picker.
    nav->popViewControllerAnimated(true);
    host.runFor(0.5);
    ASSERT_TRUE(editor->isViewLoaded());
    EXPECT_EQ(editor->clockView(), clock);
    EXPECT_EQ(clock->superview(), editor->view().get());
    ASSERT_NE(editor->amountSelectionView(), nullptr);
    EXPECT_NE(editor->amountSelectionView(), ruler);
    // The rulers lie above the picker, which reaches under the alcohol ruler.
    const auto& subviews = editor->view()->subviews();
    // A later place in the list is drawn on top, so the picker's smaller position means that it
    // lies beneath the ruler.
    const auto at = [&](const std::shared_ptr<ui::View>& v) { return std::find(subviews.begin(), subviews.end(), v); };
    EXPECT_LT(at(clock), at(editor->procentSelectionView()));
    // The two overlap by 18 points, and in that strip the order checked above decides which one is
    // seen.
    EXPECT_EQ(top(*clock), bottom(*editor->procentSelectionView()) - 18);
}

}  // namespace
