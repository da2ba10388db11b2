/*
 * Drives a table view through a test window and checks which rows it asks for, how cells are
 * reused, and how taps, drags and reloads change the selection. One object serves as data source
 * and delegate; it counts the cells it makes or gets back and logs display and select calls, so a
 * test reads the table's behaviour from that record too. The fixture lays the table out before a
 * test body runs, so counters and log already hold the first screenful. The grouped and accessory
 * tests build their own objects and need no window.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/TableView.h"
#include "tests/platform/ui/interaction/Interaction.h"

namespace {

using namespace ui;

// Sections of rows; row 0 of section 1 is taller; cells come from the queue when there are.
class Source : public TableViewDataSource, public TableViewDelegate {
public:
    // Row count per section; the vector's size is the number of sections, so a test changes both
    // by assigning it and then calling reloadData().
    std::vector<int> rows{30, 2};
    int made = 0, reused = 0;
    std::vector<std::string> calls;
    // When true the source bypasses the queue and makes the cell itself, so reused stops counting.
    bool ownCells = false;

    int numberOfSectionsInTableView(TableView&) override { return static_cast<int>(rows.size()); }
    int tableViewNumberOfRowsInSection(TableView&, int s) override { return rows[s]; }
    std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(TableView& t, IndexPath ip) override {
        std::shared_ptr<TableViewCell> cell;
        // The identifier must equal the one given to new cells below, or the queue would not find
        // them again.
        if (!ownCells) cell = t.dequeueReusableCellWithIdentifier("Row");
        if (cell) {
            ++reused;
        } else {
            cell = TableViewCell::initWithStyle(TableViewCellStyle::Default, ownCells ? "" : "Row");
            ++made;
        }
        // Set on both paths, because a reused cell still carries the text of the row it showed
        // before.
        cell->textLabel().setText(std::to_string(ip.section) + "." + std::to_string(ip.row));
        return cell;
    }
    // nullopt leaves a row at the table's own height, which the tests expect to be 44.
    std::optional<float> tableViewHeightForRowAtIndexPath(TableView&, IndexPath ip) override {
        if (ip.section == 1 && ip.row == 0) return 80.0f;
        return std::nullopt;
    }
    void tableViewWillDisplayCellForRowAtIndexPath(TableView&, TableViewCell&, IndexPath ip) override {
        calls.push_back("display " + std::to_string(ip.section) + "." + std::to_string(ip.row));
    }
    void tableViewDidSelectRowAtIndexPath(TableView&, IndexPath ip) override {
        calls.push_back("select " + std::to_string(ip.section) + "." + std::to_string(ip.row));
    }
};

class TableViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = itest::makeWindow();
        table = std::make_shared<TableView>(gfx::Rect(0, 0, 320, 440));
        source = std::make_shared<Source>();
        table->setDataSource(source);
        table->setTableDelegate(source);
        window->addSubview(table);
        // Laying out now makes the first ten rows' cells and logs their display calls; a test that
        // wants only later calls clears the log first.
        table->layoutIfNeeded();
    }
    std::shared_ptr<Window> window;
    std::shared_ptr<TableView> table;
    std::shared_ptr<Source> source;
};

TEST_F(TableViewTest, AsksOnlyForTheRowsInViewWithTheirHeights) {
    EXPECT_EQ(table->visibleCells().size(), 10u);  // 440 / 44
    EXPECT_EQ(source->calls.front(), "display 0.0");
    // 30 * 44 = 1320 for section 0, then 80 + 44, makes 1444, though only the rows in view have
    // cells.
    EXPECT_EQ(table->contentSize(), (gfx::Size{320, 30 * 44 + 80 + 44}));
    EXPECT_EQ(table->rectForRowAtIndexPath({1, 0}), gfx::Rect(0, 1320, 320, 80));
    EXPECT_EQ(table->rectForRowAtIndexPath({1, 1}), gfx::Rect(0, 1400, 320, 44));
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 3})->textLabel().text(), "0.3");
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 3})->frame(), gfx::Rect(0, 132, 320, 44));
}

TEST_F(TableViewTest, ScrollingReusesCellsThatLeftTheView) {
    int madeAtStart = source->made;
    itest::drag(*window, {160, 400}, {160, 100}, 0.5);
    test::runFor(3);
    // The finger itself covers 300 points, so anything beyond that is coasting.
    EXPECT_GT(table->contentOffset().y, 300);
    EXPECT_GT(source->reused, 0);
    // Two more cells are tolerated, since a table stopped between rows shows eleven where a
    // resting one shows ten.
    EXPECT_LE(source->made, madeAtStart + 2);
    for (auto* cell : table->visibleCells()) EXPECT_TRUE(cell->frame().intersects(table->bounds()));
    // Scrolled to the end: the last row shows.
    table->setContentOffset({0, table->contentSize().height - 440});
    // The offset is 1444 - 440 = 1004, which puts the last row, 1400 to 1444, right at the bottom
    // edge.
    EXPECT_NE(table->cellForRowAtIndexPath({1, 1}), nullptr);
}

TEST_F(TableViewTest, CellsTheSourceMakesItselfAreNotQueued) {
    source->ownCells = true;
    table->reloadData();
    int made = source->made;
    // 600 points is more than the 440 of one screen, so none of the rows shown before stays in
    // view and new cells are needed.
    table->setContentOffset({0, 600});
    EXPECT_EQ(source->reused, 0);
    EXPECT_GT(source->made, made);
}

TEST_F(TableViewTest, TapSelectsTheRowAndAnimatedDeselectionFadesOut) {
    source->calls.clear();
    itest::tap(*window, {160, 100});  // row 0.2
    EXPECT_EQ(source->calls, std::vector<std::string>{"select 0.2"});
    ASSERT_TRUE(table->indexPathForSelectedRow());
    EXPECT_EQ(*table->indexPathForSelectedRow(), (IndexPath{0, 2}));
    TableViewCell* cell = table->cellForRowAtIndexPath({0, 2});
    EXPECT_TRUE(cell->isSelected());
    ASSERT_NE(cell->selectionView(), nullptr);

    table->deselectRowAtIndexPath({0, 2}, true);
    // The state drops at once while the selection view stays in the cell until its fade ends, so
    // the two are checked apart.
    EXPECT_FALSE(cell->isSelected());
    EXPECT_EQ(cell->selectionView()->superview(), cell);  // still fading
    test::runFor(0.4);
    EXPECT_EQ(cell->selectionView()->superview(), nullptr);

    // A drag selects nothing.
    source->calls.clear();
    itest::drag(*window, {160, 300}, {160, 200}, 0.3);
    // The drag may bring new rows into view, so the log is either empty or begins with a display
    // entry.
    EXPECT_TRUE(source->calls.empty() || source->calls.front().rfind("display", 0) == 0);
    EXPECT_FALSE(table->indexPathForSelectedRow());
}

TEST_F(TableViewTest, TapThatStopsACoastingTableSelectsNothing) {
    itest::drag(*window, {160, 400}, {160, 250}, 0.15);
    test::runFor(0.1);
    // If the table had already stopped, the tap below would be an ordinary one and select a row.
    ASSERT_TRUE(table->isDecelerating());
    source->calls.clear();
    itest::tap(*window, {160, 200});
    EXPECT_FALSE(table->isDecelerating());
    EXPECT_FALSE(table->indexPathForSelectedRow());
    // rfind from position 0 can match only at the start, so npos means the entry is no selection;
    // display entries are let through.
    for (const auto& c : source->calls) EXPECT_EQ(c.rfind("select", 0), std::string::npos) << c;
    // The next tap on the resting table selects.
    itest::tap(*window, {160, 200});
    EXPECT_TRUE(table->indexPathForSelectedRow());
}

TEST_F(TableViewTest, ReloadDataClearsTheSelection) {
    table->selectRowAtIndexPath({0, 1}, false);
    ASSERT_TRUE(table->indexPathForSelectedRow());
    // Three rows fill 132 of 440 points, so the reload must also drop the cells beyond them.
    source->rows = {3};
    table->reloadData();
    EXPECT_FALSE(table->indexPathForSelectedRow());
    EXPECT_EQ(table->visibleCells().size(), 3u);
    for (auto* c : table->visibleCells()) EXPECT_FALSE(c->isSelected());
}

TEST_F(TableViewTest, GroupedStyleFooterAndSeparators) {
    auto grouped = std::make_shared<TableView>(gfx::Rect(0, 0, 320, 440), TableViewStyle::Grouped);
    auto src = std::make_shared<Source>();
    src->rows = {2, 1};
    grouped->setDataSource(src);
    grouped->setTableDelegate(src);
    auto footer = std::make_shared<View>(gfx::Rect(0, 0, 320, 30));
    grouped->setTableFooterView(footer);
    grouped->setSeparatorStyle(TableViewCellSeparatorStyle::None);
    grouped->setSeparatorColor(gfx::Color::red());
    grouped->reloadData();
    EXPECT_EQ(grouped->rectForRowAtIndexPath({0, 0}), gfx::Rect(9, 10, 302, 44));
    // Section 0 ends at 10 + 2 * 44 = 98, and 20 points between the groups give 118.
    EXPECT_EQ(grouped->rectForRowAtIndexPath({1, 0}), gfx::Rect(9, 118, 302, 80));
    // The last row ends at 118 + 80 = 198; 10 points more give 208, and the footer's 30 make the
    // height 238.
    EXPECT_EQ(footer->frame(), gfx::Rect(0, 208, 320, 30));
    EXPECT_EQ(grouped->contentSize().height, 238);
    TableViewCell* cell = grouped->cellForRowAtIndexPath({0, 0});
    EXPECT_TRUE(cell->separator().isHidden());
    EXPECT_EQ(cell->separator().backgroundColor(), gfx::Color::red());
}

}  // namespace

namespace {

TEST(TableViewCellAccessory, SitsAtTheRightEdgeCentredAndTheContentEndsBeforeIt) {
    auto cell = ui::TableViewCell::initWithStyle(ui::TableViewCellStyle::Default, "Row");
    EXPECT_EQ(cell->accessoryView(), nullptr);
    auto arrow = std::make_shared<ui::View>(gfx::Rect(0, 0, 9, 13));
    cell->setAccessoryView(arrow);
    cell->setFrame(gfx::Rect(0, 0, 320, 64));
    cell->layoutIfNeeded();
    EXPECT_EQ(arrow->superview(), cell.get());
    // (64 - 13) / 2 = 25.5 goes up to 26, and 10 points stay free at the right.
    EXPECT_EQ(arrow->frame(), gfx::Rect(320 - 10 - 9, 26, 9, 13));  // round(25.5)
    EXPECT_EQ(cell->contentView().frame(), gfx::Rect(0, 0, 301, 64));
    EXPECT_EQ(cell->separator().frame(), gfx::Rect(0, 63, 320, 1));
    cell->textLabel().setText("rad");
    cell->layoutIfNeeded();
    // The label leaves 10 points at either side of the content: 301 - 20 = 281.
    EXPECT_EQ(cell->textLabel().frame(), gfx::Rect(10, 0, 281, 64));

    // Taking it away gives the content the whole width again.
    cell->setAccessoryView(nullptr);
    cell->layoutIfNeeded();
    EXPECT_EQ(arrow->superview(), nullptr);
    EXPECT_EQ(cell->contentView().frame(), gfx::Rect(0, 0, 320, 64));
}

}  // namespace
