/*
 * Shows the list of ended drinking periods on a headless host and checks its rows, their colours
 * and titles, the way into a period's graph, and the clearing of the history. A test first fills
 * the model store through the fixture, then calls showList, which puts a new list screen into a
 * navigation controller and a window. From there it reads the table through row and table, and
 * drives the screen with taps and host time. The list grades sessions and picks its colours when
 * it appears, so a change to the model shows only after another appearance.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "graph/HistoryController.h"
#include "graph/HistoryGraphController.h"
#include "kit/UIColorTQ.h"
#include "model/BACCalculator.h"
#include "model/Drink.h"
#include "model/Maxima.h"
#include "model/Session.h"
#include "model/User.h"
#include "platform/audio/SoundRecorder.h"
#include "platform/graphics/Image.h"
#include "platform/host/Headless.h"
#include "platform/store/CoreData.h"
#include "platform/ui/InterfaceLoader.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "screens/InformationCell.h"
#include "shell/NavigationControllerCreator.h"
#include "tests/model/ModelFixture.h"
#include "tests/support/TestEnv.h"

namespace {

using Plays = std::vector<std::pair<std::string, float>>;
// Dates are offset in seconds: a drink at 5.5 hours lies 19800 seconds after its period's start.
constexpr double kHour = 3600;

// Holds the screen under test. The window, list and navigation controller are shared by all
// helpers, and history and nc stay null until showList has run.
class HistoryList : public modeltest::ModelTest {
protected:
    host::Headless host{1};
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>();
    audio::SoundRecorder sounds;
    std::shared_ptr<HistoryController> history;
    std::shared_ptr<ui::NavigationController> nc;

    // Member destructors run only after TearDown, so without these resets the screens would still
    // be alive while the model fixture below them is taken down.
    void TearDown() override {
        window.reset();
        nc.reset();
        history.reset();
        modeltest::ModelTest::TearDown();
    }

    // A past period of the worked examples' man, its drinks (hours from its start, beers of
    // 40 cl at 5 %) grouped into sessions.
    std::shared_ptr<User> archivedPeriod(fnd::Date created, const std::vector<double>& drinkHours) {
        auto user = makeMan(created);
        for (double h : drinkHours) addDrink(user, created + h * kHour);
        // Sessions are worked out from the drinks, so this has to follow the last addDrink.
        BACCalculator::updateSessions(user);
        // Being inactive is what makes a period history: an active user gets no row.
        user->setActive(false);
        return user;
    }

    // May be called again within a test. It then replaces the earlier list and navigation
    // controller, so pointers to rows or screens taken before are no longer to be used.
    void showList() {
        history = std::make_shared<HistoryController>();
        nc = NavigationControllerCreator::navigationControllerWithCustomNavBar();
        nc->setViewControllers({history});
        window->setRootViewController(nc);
        window->makeKeyAndVisible();
        host.runFor(0.05);
        // Drops whatever was played while the screen came up, so that plays() holds just what the
        // test's own taps cause.
        sounds.clear();
    }
    // Pairs each file name with its volume in the order recorded, so one comparison checks which
    // sounds were played, how loud, and that there were no others.
    Plays plays() const {
        Plays out;
        for (const auto& play : sounds.plays()) out.emplace_back(play.fileName, play.volume);
        return out;
    }
    ui::TableView& table() { return *history->tableView(); }
    // The cast gives null both for a row without a cell and for a cell of another class. Throwing
    // then fails the one test with the row's number instead of dereferencing null.
    InformationCell& row(int r) {
        auto* cell = dynamic_cast<InformationCell*>(table().cellForRowAtIndexPath({0, r}));
        if (!cell) throw std::runtime_error("no period row " + std::to_string(r));
        return *cell;
    }
    // Oldest session first. A session without a grade counts as -1, so it stands out in a
    // comparison instead of being left out.
    std::vector<std::int32_t> grades(const std::shared_ptr<User>& user) {
        std::vector<std::int32_t> out;
        for (const auto& s : user->sessionsSortedByDate()) out.push_back(s->grade().value_or(-1));
        return out;
    }
    // A failed ASSERT here leaves only this helper; the calling test goes on without the tap.
    void tapButton(const std::string& title) {
        auto button = host.findWithText(title);
        ASSERT_NE(button, nullptr) << title;
        host.tap(*button);
    }
};

TEST_F(HistoryList, OneRowPerArchivedPeriodTitledWithItsFirstDayRedWhenASessionReachedGrade7) {
    // One beer, then two 30 minutes apart five hours later: peaks 0.19 and 0.40.
    auto calm = archivedPeriod(test::kStart, {0, 5, 5.5});
    // Four beers a minute apart: far above 0.6.
    auto high = archivedPeriod(test::kStart + 86400 * 3, {0, 1.0 / 60, 2.0 / 60, 3.0 / 60});
    // The same four quick beers as the red period, so this one would get grade 7 too if active
    // periods were graded.
    auto active = makeMan(test::kStart + 86400 * 7);
    for (int i = 0; i < 4; ++i) addDrink(active, test::kStart + 86400 * 7 + 60.0 * i);
    BACCalculator::updateSessions(active);
    // A stale grade is rewritten from the peak when the list is shown.
    calm->sessionsSortedByDate().front()->setGrade(7);
    // Leaves the store without pending changes, so the hasChanges check below can only be met by
    // what showing the list writes.
    ASSERT_TRUE(store::saveDefaultContext());

    showList();
    // Five hours separate the first beer from the other two, which makes two sessions: the peak of
    // 0.19 gives grade 2 and 0.40 gives grade 4. The 7 set by hand is gone.
    EXPECT_EQ(grades(calm), (std::vector<std::int32_t>{2, 4}));
    EXPECT_EQ(grades(high), (std::vector<std::int32_t>{7}));
    // The active period's sessions are not graded.
    for (const auto& s : active->sessions()) EXPECT_FALSE(s->grade().has_value());
    // Nothing is saved: the grades wait for the app's next save.
    EXPECT_TRUE(store::defaultContext().hasChanges());

    ASSERT_EQ(table().numberOfRowsInSection(0), 2);
    EXPECT_EQ(history->users(), (std::vector<std::shared_ptr<User>>{calm, high}));
    const char* titles[] = {"FREDAG 01 JANUARI", "MÅNDAG 04 JANUARI"};
    // Grades 2 and 4 leave the first row green; a single 7 turns the second one red.
    const gfx::Color colours[] = {tqGreenColor(), tqRedColor()};
    for (int r = 0; r < 2; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(table().rectForRowAtIndexPath({0, r}), gfx::Rect(0, 44.0f * r, 320, 44));
        ASSERT_NE(row(r).cellLabel(), nullptr);
        EXPECT_EQ(row(r).cellLabel()->text(), titles[r]);
        EXPECT_EQ(row(r).cellLabel()->textColor(), colours[r]);
        EXPECT_EQ(row(r).cellLabel()->frame().y(), 5);
        EXPECT_TRUE(row(r).gradeView()->isHidden());
        EXPECT_TRUE(host::Headless::isVisible(*row(r).cellLabel()));
    }
    ASSERT_NE(table().tableFooterView(), nullptr);
    EXPECT_EQ(table().tableFooterView(), history->footerView().get());

    // Shown again, the reused cells keep their place and take the new colours.
    nc->pushViewControllerAnimated(std::make_shared<ViewController>(), false);
    // Each call removes whichever drink is then at the front, so three of the four beers go and
    // one remains.
    store::deleteObject(high->drinks().front());
    store::deleteObject(high->drinks().front());
    store::deleteObject(high->drinks().front());
    // The sessions must be rebuilt before the list reappears, since it grades them from their
    // peaks. The one beer left gives grade 2, and the row turns from red to green.
    BACCalculator::updateSessions(high);
    nc->popViewControllerAnimated(false);
    host.runFor(0.1);
    EXPECT_EQ(grades(high), (std::vector<std::int32_t>{2}));
    EXPECT_EQ(row(1).cellLabel()->textColor(), tqGreenColor());
    EXPECT_EQ(row(1).cellLabel()->frame().y(), 5);
}

TEST_F(HistoryList, APeriodWithoutSessionsIsGreenAndAPeakOfExactly06IsRed) {
    auto empty = makeMan(test::kStart);
    empty->setActive(false);
    auto exact = archivedPeriod(test::kStart + 86400, {0});
    showList();
    ASSERT_EQ(table().numberOfRowsInSection(0), 2);
    EXPECT_EQ(row(0).cellLabel()->textColor(), tqGreenColor());
    EXPECT_EQ(row(1).cellLabel()->textColor(), tqGreenColor());
    EXPECT_EQ(grades(exact), (std::vector<std::int32_t>{2}));

    // A stronger drink whose session peaks at exactly the 32-bit 0.6: grade 7. The peak
    // grows with the alcohol content, so halving the interval finds that content.
    auto drink = exact->drinks().front();
    float content = 0.05f;
    // Looks up the session anew on every call, so the peak is the one the last updateSessions
    // left.
    auto peakOf = [&] { return exact->sessionsSortedByDate().front()->globalMaxima()->value(); };
    float low = 0.05f, highContent = 0.5f;
    // The first try is (0.05 + 0.5) / 2 = 0.275. If its peak is below 0.6 the next is 0.3875,
    // otherwise 0.1625. The search ends on exact float equality, and the cap of 200 keeps it from
    // running forever if no content hits it.
    for (int i = 0; i < 200 && peakOf() != 0.6f; ++i) {
        content = (low + highContent) / 2;
        drink->setAlcoholContent(content);
        BACCalculator::updateSessions(exact);
        if (peakOf() < 0.6f) low = content;
        else highContent = content;
    }
    // A peak one float step away would not test the limit itself, so the test stops here if the
    // search missed it.
    ASSERT_EQ(peakOf(), 0.6f);
    // Called directly to have the visible list grade again without leaving it.
    history->viewWillAppear(false);
    EXPECT_EQ(grades(exact), (std::vector<std::int32_t>{7}));
    EXPECT_EQ(row(1).cellLabel()->textColor(), tqRedColor());
}

TEST_F(HistoryList, WithoutHistoryOneRowSaysSoAndOpensNothing) {
    // This period has a drink but is still active, so it does not count as history.
    auto active = makeMan(test::kStart);
    addDrink(active, test::kStart);
    showList();
    EXPECT_TRUE(history->users().empty());
    ASSERT_EQ(table().numberOfRowsInSection(0), 1);
    ASSERT_NE(history->noHistoryCell(), nullptr);
    EXPECT_EQ(table().cellForRowAtIndexPath({0, 0}), history->noHistoryCell().get());
    EXPECT_EQ(table().rectForRowAtIndexPath({0, 0}).height(), history->noHistoryCell()->frame().height());
    EXPECT_EQ(table().tableFooterView(), nullptr);
    auto text = host.findWithText("INGEN HISTORIK ÄNNU");
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(host::Headless::isVisible(*text));

    host.tap(160, 64 + 40);
    host.runFor(0.5);
    EXPECT_TRUE(plays().empty());
    EXPECT_EQ(nc->viewControllers().size(), 1u);
}

TEST_F(HistoryList, ATapOnAPeriodOpensItsGraphAndBackComesToTheList) {
    auto first = archivedPeriod(test::kStart, {0});
    auto second = archivedPeriod(test::kStart + 86400, {0, 0.5});
    showList();
    // A tap takes screen coordinates, while the row's own frame is relative to the table.
    gfx::Rect r = host::Headless::screenFrame(row(1));
    host.tap(r.midX(), r.midY());
    // Checked before the host runs on: the sound and the new top screen come with the tap itself,
    // not after the transition.
    EXPECT_EQ(plays(), (Plays{{"menyval.wav.caf", 0.02f}}));
    auto* graph = dynamic_cast<HistoryGraphController*>(nc->topViewController());
    ASSERT_NE(graph, nullptr);
    EXPECT_EQ(graph->user(), second);
    host.runFor(0.5);
    ASSERT_NE(graph->dateLabel(), nullptr);
    EXPECT_EQ(graph->dateLabel()->text(), "LÖRDAG 02 JANUARI");
    EXPECT_TRUE(host::Headless::isVisible(*graph->dateLabel()));

    // Its back button returns to the list, which lets go of the graph screen.
    std::weak_ptr<ui::ViewController> gone = nc->viewControllers().back();
    // graph is a plain pointer into the navigation stack. Going back releases the screen, so it
    // must not be used after this.
    graph->backButtonPushed(nullptr);
    host.runFor(0.5);
    EXPECT_EQ(nc->topViewController(), history.get());
    EXPECT_TRUE(gone.expired());
    EXPECT_EQ(table().numberOfRowsInSection(0), 2);
}

TEST_F(HistoryList, DaysAreNamedInTheEnvironmentsLocaleAndInSwedishWhereItNamesNone) {
    archivedPeriod(test::localDate(2026, 12, 19, 20, 0), {0, 0.5});
    struct Case {
        const char* lcAll;
        const char* lang;
        const char* title;
    } cases[] = {
        // A desktop's default: the machine never named a locale.
        {nullptr, "C.UTF-8", "LÖRDAG 19 DECEMBER"},
        {nullptr, "POSIX", "LÖRDAG 19 DECEMBER"},
        {"C", "en_GB.UTF-8", "LÖRDAG 19 DECEMBER"},
        {nullptr, nullptr, "LÖRDAG 19 DECEMBER"},
        // A named locale is the phone's region and stands.
        {nullptr, "en_GB.UTF-8", "SATURDAY 19 DECEMBER"},
        {"de_DE.UTF-8", "C.UTF-8", "SAMSTAG 19 DEZEMBER"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "LC_ALL=" << (c.lcAll ? c.lcAll : "(unset)")
                                        << " LANG=" << (c.lang ? c.lang : "(unset)"));
        test::ScopedEnvironment env;
        // LC_ALL goes before LANG: "C" over en_GB.UTF-8 names no locale and gives Swedish, while
        // de_DE.UTF-8 over C.UTF-8 gives German.
        env.set("LC_ALL", c.lcAll);
        // Kept unset so that a value from the machine running the tests cannot decide a case.
        env.set("LC_MESSAGES", nullptr);
        env.set("LANG", c.lang);
        // A new list for each case, built after the variables are set, so its titles are made
        // under them.
        showList();
        EXPECT_EQ(row(0).cellLabel()->text(), c.title);
        gfx::Rect r = host::Headless::screenFrame(row(0));
        host.tap(r.midX(), r.midY());
        host.runFor(0.5);
        auto* graph = dynamic_cast<HistoryGraphController*>(nc->topViewController());
        ASSERT_NE(graph, nullptr);
        ASSERT_NE(graph->dateLabel(), nullptr);
        EXPECT_EQ(graph->dateLabel()->text(), c.title);
    }
}

TEST_F(HistoryList, ClearingAfterAConfirmationDeletesEveryArchivedPeriodAndLeavesTheActiveOne) {
    auto first = archivedPeriod(test::kStart, {0, 5});
    auto second = archivedPeriod(test::kStart + 86400, {0});
    auto active = makeMan(test::kStart + 86400 * 2);
    addDrink(active, test::kStart + 86400 * 2);
    BACCalculator::updateSessions(active);
    // With everything saved here, the pending changes found after clearing come from the deletion.
    ASSERT_TRUE(store::saveDefaultContext());
    showList();
    ASSERT_EQ(history->users().size(), 2u);

    // Aborting deletes nothing.
    tapButton("RENSA HISTORIKEN");
    EXPECT_TRUE(history->alertViewShowing());
    host.runFor(0.5);
    // Discards the sound of opening the alert, leaving only the button's own.
    sounds.clear();
    tapButton("AVBRYT");
    EXPECT_EQ(plays(), (Plays{{"avbryt.caf", 0.1f}}));
    host.runFor(0.5);
    EXPECT_EQ(history->overlayAlertView()->superview(), nullptr);
    // The two ended periods and the active one.
    EXPECT_EQ(store::findAll<User>().size(), 3u);
    EXPECT_EQ(table().numberOfRowsInSection(0), 2);

    // Confirming deletes the two periods with their sessions and drinks.
    tapButton("RENSA HISTORIKEN");
    host.runFor(0.5);
    sounds.clear();
    tapButton("RENSA");
    EXPECT_EQ(plays(), (Plays{{"klar_ok.caf", 0.07f}}));
    host.runFor(0.5);
    EXPECT_EQ(history->overlayAlertView()->superview(), nullptr);
    // The answer is reset once handled, so an earlier confirmation does not linger.
    EXPECT_FALSE(history->confirmedAlert());
    EXPECT_EQ(store::findAll<User>(), (std::vector<std::shared_ptr<User>>{active}));
    // Comparing with the active period's own lists shows both that nothing of the deleted periods
    // is left over and that nothing of the active one went with them.
    EXPECT_EQ(store::findAll<Drink>(), active->drinks());
    EXPECT_EQ(store::findAll<Session>(), active->sessions());
    EXPECT_EQ(active->drinks().size(), 1u);
    EXPECT_EQ(active->sessions().size(), 1u);
    EXPECT_TRUE(history->users().empty());
    ASSERT_EQ(table().numberOfRowsInSection(0), 1);
    EXPECT_EQ(table().cellForRowAtIndexPath({0, 0}), history->noHistoryCell().get());
    EXPECT_EQ(table().tableFooterView(), nullptr);

    // Unsaved until the app's next save; then gone from the file too.
    EXPECT_TRUE(store::defaultContext().hasChanges());
    reopen();
    EXPECT_EQ(store::findAll<User>().size(), 1u);
    EXPECT_EQ(store::findAll<Drink>().size(), 1u);
    EXPECT_EQ(store::findAll<Session>().size(), 1u);
}

TEST_F(HistoryList, TheBarShowsHistorikAtTheLeftAndTheTabHasItsItem) {
    showList();
    auto item = history->navigationItem().leftBarButtonItem();
    ASSERT_NE(item, nullptr);
    ASSERT_EQ(item->customView()->subviews().size(), 1u);
    auto* label = dynamic_cast<ui::Label*>(item->customView()->subviews()[0].get());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), "HISTORIK");
    EXPECT_EQ(label->frame(), gfx::Rect(15, 6, 100, 40));
    EXPECT_EQ(label->textColor(), gfx::Color::darkGray());
    EXPECT_EQ(label->font()->fontName(), "DINNextLTPro-Regular");
    EXPECT_TRUE(host::Headless::isVisible(*label));

    const auto& tab = history->customTabBarItem();
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(tab->title(), "Historik");
    EXPECT_EQ(tab->image(), gfx::Image::named("book"));
    EXPECT_EQ(tab->selectedImage(), gfx::Image::named("book_selected"));
}

// Needs no store or window, hence no fixture. The classes are registered first so that the
// interface files can name them; an empty result means no file had a complaint.
TEST(HistoryFiles, LoadWithTheGraphsClasses) {
    HistoryController::registerInterfaceClasses();
    EXPECT_EQ(ui::InterfaceLoader::checkAllInBundle(ui::InterfaceLoader::BundleCheck::FilesOfKnownOwners),
              std::vector<std::string>{});
}

}  // namespace
