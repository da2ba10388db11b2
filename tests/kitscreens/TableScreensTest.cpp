/*
 * Tests the kit's navigation controller, its table screen and the demo screen with two reload
 * buttons, mostly through touches on a simulated phone. Small subclasses record what the table
 * screen tells its hooks and what editing state its cells are given, and the tests compare these
 * records with what was done. The Phone helper puts a screen at the root of a navigation
 * controller and lets it appear, so whatever must hold before the view loads is set up before a
 * Phone is made. Timed behaviour is checked by running the host's clock to just before and just
 * after the expected moment.
 */
#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

#include "kit/DemoLoadingViewController.h"
#include "kit/LoadingView.h"
#include "kit/TableViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "tests/kitscreens/Screens.h"
#include "tests/support/TestEnv.h"

namespace {

using kitscreens::kContentTop;
using kitscreens::Phone;

// A table screen with three rows that records what its hooks hear.
class ThreeRows : public TableViewController {
public:
    using TableViewController::TableViewController;
    // One entry for each report, in order. An entry without a path is a swipe that had no row
    // under it.
    std::vector<std::optional<ui::IndexPath>> swipes;
    int navigationUpdates = 0;
    int tableViewNumberOfRowsInSection(ui::TableView&, int) override { return 3; }
    void handleSwipeAtIndexPath(std::optional<ui::IndexPath> path) override { swipes.push_back(path); }
    // Only counts and does not call the base class, so the number shows how often the screen asks
    // for an update.
    void updateNavigationItemsForCurrentEditState() override { ++navigationUpdates; }
};

// The middle of a row in screen points, for rows of 44 points in an unscrolled table: row 1 lies
// at 64 + 44 + 22 = 130.
float rowY(int row) { return kContentTop + 44.0f * static_cast<float>(row) + 22.0f; }

TEST(NavigationControllerKit, StartsEmptyOrWithItsRootPushed) {
    auto plain = std::make_shared<NavigationController>();
    EXPECT_TRUE(plain->viewControllers().empty());
    // A missing root leaves the stack empty; no null entry is pushed.
    EXPECT_TRUE(NavigationController::initWithRootViewController(nullptr)->viewControllers().empty());
    auto root = std::make_shared<ui::ViewController>();
    auto withRoot = NavigationController::initWithRootViewController(root);
    ASSERT_EQ(withRoot->viewControllers().size(), 1u);
    EXPECT_EQ(withRoot->viewControllers()[0], root);
    EXPECT_EQ(root->navigationController(), withRoot.get());
}

TEST(TableScreen, BuildsItsTableInCodeInTheGivenStyle) {
    // A case without a separator colour leaves the colour unchecked; it does not expect it to be
    // unset.
    struct Case {
        int style;
        ui::TableViewStyle expected;
        std::optional<gfx::Color> separator;
    };
    for (const Case& c : {Case{0, ui::TableViewStyle::Plain, std::nullopt},
                          Case{1, ui::TableViewStyle::Grouped, gfx::Color::white(0.4f, 1.0f)}}) {
        SCOPED_TRACE(c.style);
        auto screen = std::make_shared<TableViewController>(c.style);
        EXPECT_TRUE(screen->nibName().empty());
        // Asking for the view loads it, and the table is built along with it, so this comes before
        // tableView().
        const auto& view = screen->view();
        auto table = screen->tableView();
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(table->style(), c.expected);
        if (c.separator) {
            EXPECT_EQ(table->separatorColor(), *c.separator);
        }
        EXPECT_EQ(table->superview(), screen->mainViewContainer().get());
        EXPECT_EQ(static_cast<ui::View&>(*table).frame(), view->bounds());
        EXPECT_EQ(table->backgroundColor(), gfx::Color::clear());
        table->reloadData();
        // Without overrides the screen answers as a data source with one section and no rows, so a
        // bare table screen can be reloaded.
        EXPECT_EQ(table->numberOfSections(), 1);
        EXPECT_EQ(table->numberOfRowsInSection(0), 0);
        // The cast gives the address of the screen's data source base, which need not equal the
        // address of the screen object itself.
        EXPECT_EQ(table->dataSource().get(), static_cast<ui::TableViewDataSource*>(screen.get()));
    }
    EXPECT_EQ(std::make_shared<TableViewController>()->tableViewStyle(), 0);
}

TEST(TableScreen, ReportsOnlyRecognisedSwipesWithTheRowUnderThem) {
    auto screen = std::make_shared<ThreeRows>();
    Phone phone(screen);
    // This drag covers 160 points in 0.15 s. The next one runs the other way and must be reported
    // too; the hook is given the row but no direction.
    phone.host.drag({40, rowY(1)}, {200, rowY(1)}, 0.15);  // to the right
    phone.host.drag({280, rowY(0)}, {100, rowY(0)}, 0.15);  // to the left
    phone.host.drag({40, 400}, {200, 400}, 0.15);           // below the last row
    phone.host.drag({40, rowY(2)}, {60, rowY(2)}, 0.15);    // too short
    phone.host.drag({40, rowY(2)}, {100, rowY(2)}, 1.5);    // too slow
    phone.host.runFor(0.1);
    // The first three drags are reported. The fourth covers only 20 points, and the fifth takes
    // 1.5 s for 60 points. The third lies at y = 400, below the end of the last row at 64 + 3 × 44
    // = 196, so it comes without a path.
    ASSERT_EQ(screen->swipes.size(), 3u);
    EXPECT_EQ(screen->swipes[0], (ui::IndexPath{0, 1}));
    EXPECT_EQ(screen->swipes[1], (ui::IndexPath{0, 0}));
    EXPECT_EQ(screen->swipes[2], std::nullopt);
}

TEST(TableScreen, LeavingTheScreenEndsEditingAndComingBackClearsTheSelection) {
    auto screen = std::make_shared<ThreeRows>();
    Phone phone(screen);
    // Loading the view asks for one update by itself, so the later count is measured from here.
    const int updatesAtLoad = screen->navigationUpdates;
    EXPECT_EQ(updatesAtLoad, 1);
    screen->setEditing(true);
    EXPECT_TRUE(screen->editing());
    screen->toggleEditingAnimated(nullptr);
    EXPECT_FALSE(screen->editing());
    screen->toggleEditing(nullptr);
    EXPECT_TRUE(screen->editing());
    // Each of the three switches above asks for exactly one update, whether it set the state or
    // toggled it, which makes four in all.
    EXPECT_EQ(screen->navigationUpdates, updatesAtLoad + 3);

    // The table is still in editing state here, and the tap selects the row all the same.
    phone.host.tap(160, rowY(1));
    ASSERT_EQ(screen->tableView()->indexPathForSelectedRow(), (ui::IndexPath{0, 1}));
    phone.nav->pushViewControllerAnimated(std::make_shared<ui::ViewController>(), true);
    // Gives the animated push time to end before the screen's state is read.
    phone.host.runFor(0.5);
    EXPECT_FALSE(screen->editing());

    phone.nav->popViewControllerAnimated(true);
    phone.host.runFor(0.5);
    EXPECT_EQ(screen->tableView()->indexPathForSelectedRow(), std::nullopt);
}

// A cell that notes every editing state it is given: (editing, animated).
class EditingCell : public ui::TableViewCell {
public:
    using TableViewCell::TableViewCell;
    // Keeps the whole history, so a test can tell a single call from several that end in the same
    // state.
    std::vector<std::pair<bool, bool>> heard;
    void setEditingAnimated(bool editing, bool animated) override {
        heard.emplace_back(editing, animated);
        // Passed on to the base class, so that isEditing() stays true to what was recorded.
        TableViewCell::setEditingAnimated(editing, animated);
    }
};

// More rows than the screen shows, in reused cells of that kind.
class ManyRows : public ThreeRows {
public:
    // At 44 points a row this makes 1320 points, far more than the 480 of the screen, so scrolling
    // has to reuse cells.
    int tableViewNumberOfRowsInSection(ui::TableView&, int) override { return 30; }
    // A reused cell is returned just as it comes, with no editing state set here; bringing it up
    // to date is left to the table.
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& table, ui::IndexPath) override {
        if (auto reused = table.dequeueReusableCellWithIdentifier("Row")) return reused;
        return std::make_shared<EditingCell>(ui::TableViewCellStyle::Default, "Row");
    }
};

TEST(TableScreen, TheTableAndEveryCellItShowsTakeTheScreensEditingState) {
    auto screen = std::make_shared<ManyRows>();
    // No table exists yet, so the screen has to remember the state and hand it over when its view
    // loads.
    screen->setEditing(true);  // before the view loads
    Phone phone(screen);
    auto table = screen->tableView();
    ASSERT_NE(table, nullptr);
    EXPECT_TRUE(table->isEditing());
    // Collected afresh on each call, because scrolling changes which cells are visible. A cell of
    // another kind becomes a null pointer, which the first loop below catches.
    const auto cells = [&] {
        std::vector<EditingCell*> out;
        for (auto* cell : table->visibleCells()) out.push_back(dynamic_cast<EditingCell*>(cell));
        return out;
    };
    // Without this the loops over the cells would pass on an empty list.
    ASSERT_GT(cells().size(), 5u);
    for (auto* cell : cells()) {
        ASSERT_NE(cell, nullptr);
        EXPECT_TRUE(cell->isEditing());
        // Exactly one call, not animated: the cell is told once when it is first shown.
        EXPECT_EQ(cell->heard, (std::vector<std::pair<bool, bool>>{{true, false}}));
    }

    // Switched by the screen, animated or not, the flag reaches each cell as given.
    screen->toggleEditingAnimated(nullptr);
    EXPECT_FALSE(table->isEditing());
    for (auto* cell : cells()) EXPECT_EQ(cell->heard.back(), (std::pair<bool, bool>{false, true}));
    screen->setEditing(true);
    for (auto* cell : cells()) EXPECT_EQ(cell->heard.back(), (std::pair<bool, bool>{true, false}));

    // Rows scrolled into view, reused cells among them, show the table's state too.
    table->setContentOffset({0, table->contentSize().height - table->bounds().height()});
    // Row 29 is the last of the 30. Finding its cell shows that the scroll has really brought new
    // rows in.
    ASSERT_NE(table->cellForRowAtIndexPath({0, 29}), nullptr);
    for (auto* cell : cells()) EXPECT_TRUE(cell->isEditing());
    // Switched off while the table is at its end, so the rows at the top must take the new state
    // as they come back into view.
    screen->setEditing(false);
    table->setContentOffset({0, 0});
    for (auto* cell : cells()) EXPECT_FALSE(cell->isEditing());

    // Leaving the screen ends editing for the table and its cells, animated as the push is.
    screen->setEditing(true);
    phone.nav->pushViewControllerAnimated(std::make_shared<ui::ViewController>(), true);
    // Checked before the clock moves: editing ends as the push begins, not when its animation is
    // over.
    EXPECT_FALSE(table->isEditing());
    for (auto* cell : cells()) EXPECT_EQ(cell->heard.back(), (std::pair<bool, bool>{false, true}));
    // Lets the push finish before the phone and its screen are torn down.
    phone.host.runFor(0.5);
}

class DemoScreen : public ::testing::Test {
protected:
    // Declared before the phone, whose initialiser takes it; members are built in the order they
    // are declared.
    std::shared_ptr<DemoLoadingViewController> screen = std::make_shared<DemoLoadingViewController>();
    Phone phone{screen};

    void tapButton(const char* title) {
        auto button = phone.host.findWithText(title);
        // A failed assertion here leaves only this helper and the test goes on, so the title is
        // printed to show which tap went missing.
        ASSERT_NE(button, nullptr) << title;
        phone.host.tap(*button);
    }
    // The test for null matters: with neither view present the two pointers would be equal as
    // well. The containers are checked too, since the loading view shows only when its own is
    // visible and the content's is hidden.
    bool showsLoadingView() const {
        return screen->replacementView() == screen->loadingView() && screen->loadingView() != nullptr &&
               !screen->replacementViewContainer()->isHidden() && screen->mainViewContainer()->isHidden();
    }
    bool showsContent() const { return !screen->replacementView() && !screen->mainViewContainer()->isHidden(); }
};

TEST_F(DemoScreen, ListsTenCellsUnderItsTwoReloadButtons) {
    auto table = screen->tableView();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->numberOfRowsInSection(0), 10);
    for (auto* cell : table->visibleCells()) EXPECT_EQ(cell->textLabel().text(), "Cell");
    EXPECT_NE(phone.host.findWithText("Reload in view"), nullptr);
    EXPECT_NE(phone.host.findWithText("Reload in window"), nullptr);
    EXPECT_TRUE(showsContent());
}

TEST_F(DemoScreen, ASecondReloadInViewReplacesTheItemAndTheFirstTimerEndsIt) {
    tapButton("Reload in view");
    EXPECT_TRUE(showsLoadingView());
    EXPECT_EQ(screen->loadingView()->label()->text(), "Loading in view...");
    auto first = screen->viewLoadingItem();

    phone.host.runFor(1.0);
    tapButton("Reload in view");
    EXPECT_NE(screen->viewLoadingItem(), first);
    // The second item takes the place of the first and is not queued behind it.
    EXPECT_EQ(screen->loadingItems().size(), 1u);
    EXPECT_TRUE(showsLoadingView());

    // The first tap's call, 2 s after it, takes the second item away.
    phone.host.runFor(0.9);
    // Now 1.9 s after the first tap. The next step reaches 2.0 s, when that tap's call takes away
    // the item of the second tap, only 1 s old.
    EXPECT_TRUE(showsLoadingView());
    phone.host.runFor(0.1);
    EXPECT_TRUE(showsContent());
    EXPECT_EQ(screen->viewLoadingItem(), nullptr);
    // Runs to 3.5 s, past the second tap's own call at 3 s, which finds no item left and must
    // change nothing.
    phone.host.runFor(1.5);
    EXPECT_TRUE(showsContent());
    EXPECT_TRUE(screen->loadingItems().empty());
}

TEST_F(DemoScreen, ReloadInWindowBlocksTheWindowUntilAfterTheItemHasGone) {
    tapButton("Reload in window");
    EXPECT_FALSE(phone.window->isUserInteractionEnabled());
    EXPECT_TRUE(showsContent());  // a window-wide item leaves the screen's content in place

    // The button is found, but the window takes no touches, so the tap starts nothing. The same
    // tap at the end of the test does work, which shows that the block was the reason.
    tapButton("Reload in view");
    EXPECT_EQ(screen->viewLoadingItem(), nullptr);

    // Removed 2 s after the tap; the window takes touches again 0.7 s later.
    phone.host.runFor(2.6);
    EXPECT_TRUE(WindowOverlay::singleton().overlayItems().empty());
    EXPECT_FALSE(phone.window->isUserInteractionEnabled());
    phone.host.runFor(0.2);
    EXPECT_TRUE(phone.window->isUserInteractionEnabled());
    tapButton("Reload in view");
    EXPECT_NE(screen->viewLoadingItem(), nullptr);
}

}  // namespace
