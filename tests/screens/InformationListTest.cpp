/*
 * Drives the information list, its cell and the pages it opens on a headless phone, then reads
 * back frames, texts, colours and played sounds. The list tests share a fixture that shows the
 * controller in a navigation controller, so a tap at a screen point reaches a real row and the top
 * of the navigation stack tells which page came up. The cell tests build a cell without a table
 * and lay it out by hand. The last tests point the main bundle at a folder with an unusable cell
 * file, and check that the interface files load once the screens' classes are registered.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "kit/UIColorTQ.h"
#include "kit/UIFontTQ.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/TextLayout.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/InterfaceLoader.h"
#include "screens/InformationCell.h"
#include "screens/InformationContentController.h"
#include "screens/InformationController.h"
#include "tests/screens/InfoPhone.h"
#include "tests/support/TestEnv.h"

namespace {

using infotest::barOnScreen;
using infotest::leftBarButton;
using Plays = std::vector<std::pair<std::string, float>>;

// Indexed by row. The line breaks count: they give the 3, 3, 2 and 1 lines from which the row
// heights are worked out below.
const std::vector<std::string> kTitles = {"VARFÖR APPEN INTE KAN\nANVÄNDAS FÖR ATT SE\nNÄR MAN KAN KÖRA BIL",
                                          "FÖRDELARNA MED\nATT HÅLLA SIG UNDER\n0,6 PROMILLE",
                                          "KONSTEN ATT MINIMERA\nRISKERNA MED ALKOHOL", "OM PROMILLEBERÄKNINGEN"};

// The height of n lines of the list's title font.
float linesHeight(int n) {
    // One "A" per line, so n = 3 measures "A\nA\nA". Measuring with the same font keeps the
    // expected heights in step with the text layout, with no fixed numbers here. An n below 1
    // still measures one line.
    std::string text = "A";
    for (int i = 1; i < n; ++i) text += "\nA";
    gfx::TextStyle style;
    style.font = tqRegularFont(17);
    style.numberOfLines = 0;
    return gfx::sizeOfText(text, style).height;
}

class InformationList : public ::testing::Test {
protected:
    // Declared first, so it is destroyed last, after the fixture's handles on the controllers.
    infotest::Phone phone;
    std::shared_ptr<InformationController> list = std::make_shared<InformationController>();
    std::shared_ptr<ui::NavigationController> nc;

    void SetUp() override { nc = phone.showInNavigation(list); }
    // Dereferences without a check, so the list's view must be loaded; SetUp has shown it before a
    // test body runs.
    ui::TableView& table() { return *list->tableView(); }
    // Throws when the table gives no cell for the row or one of another class. The test then fails
    // with the row number in the message instead of crashing on a null reference.
    InformationCell& cell(int row) {
        auto* c = dynamic_cast<InformationCell*>(table().cellForRowAtIndexPath({0, row}));
        if (!c) throw std::runtime_error("no information cell in row " + std::to_string(row));
        return *c;
    }
    // In screen coordinates, because the host taps there, and worked out anew on each call so that
    // it follows the table's present layout.
    gfx::Point rowCentre(int row) {
        gfx::Rect r = host::Headless::screenFrame(cell(row));
        return {r.midX(), r.midY()};
    }
};

TEST_F(InformationList, ShowsTheFourTitlesInRowsAsHighAsTheirLinesPlus20) {
    ASSERT_NE(list->tableView(), nullptr);
    EXPECT_EQ(table().numberOfSections(), 1);
    ASSERT_EQ(table().numberOfRowsInSection(0), 4);
    const int lines[] = {3, 3, 2, 1};
    // Running top of the next row: each row has to start exactly where the one above ends, the
    // first at 0.
    float y = 0;
    for (int row = 0; row < 4; ++row) {
        SCOPED_TRACE(row);
        const float h = linesHeight(lines[row]) + 20;
        EXPECT_EQ(table().rectForRowAtIndexPath({0, row}), gfx::Rect(0, y, 320, h));
        y += h;
        InformationCell& c = cell(row);
        ASSERT_NE(c.cellLabel(), nullptr);
        EXPECT_EQ(c.cellLabel()->text(), kTitles[row]);
        EXPECT_EQ(c.cellLabel()->font()->fontName(), "DINNextLTPro-Regular");
        EXPECT_EQ(c.cellLabel()->font()->pointSize(), 17);
        // The label starts 3 points down but is as high as the whole row, so its lower edge lies
        // at h + 3, just below the row's.
        EXPECT_EQ(c.cellLabel()->frame().y(), 3);
        EXPECT_EQ(c.cellLabel()->frame().height(), h);
        EXPECT_EQ(c.cellLabel()->textColor(), gfx::Color::whiteColor());
        EXPECT_EQ(c.frame().height(), h);
        EXPECT_TRUE(host::Headless::isVisible(*c.cellLabel()));
        // Its separator lies on the row's lower edge; the table draws none of its own.
        ASSERT_NE(c.separatorView(), nullptr);
        EXPECT_EQ(c.separatorView()->frame().maxY(), h);
        EXPECT_TRUE(c.separator().isHidden());
    }
    // The one-line title gives the lowest row.
    EXPECT_LT(table().rectForRowAtIndexPath({0, 3}).height(), table().rectForRowAtIndexPath({0, 2}).height());
}

TEST_F(InformationList, TheBarShowsInfoAtTheLeftAndTheTabHasItsItem) {
    EXPECT_TRUE(barOnScreen(*nc));
    auto item = list->navigationItem().leftBarButtonItem();
    ASSERT_NE(item, nullptr);
    ASSERT_NE(item->customView(), nullptr);
    // The label reaches beyond this view: 15 + 100 = 115 against a width of 100, and 6 + 40 = 46
    // against a height of 44.
    EXPECT_EQ(item->customView()->frame().size, (gfx::Size{100, 44}));
    ASSERT_EQ(item->customView()->subviews().size(), 1u);
    auto* label = dynamic_cast<ui::Label*>(item->customView()->subviews()[0].get());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), "INFO");
    EXPECT_EQ(label->frame(), gfx::Rect(15, 6, 100, 40));
    EXPECT_EQ(label->textColor(), gfx::Color::darkGray());
    EXPECT_EQ(label->font()->fontName(), "DINNextLTPro-Regular");
    EXPECT_EQ(label->font()->pointSize(), 17);
    EXPECT_TRUE(host::Headless::isVisible(*label));
    // The word "INFO" comes from the custom view alone; the controller's own title stays empty.
    EXPECT_TRUE(list->title().empty());

    const auto& tab = list->customTabBarItem();
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(tab->title(), "Information");
    EXPECT_EQ(tab->image(), gfx::Image::named("info"));
    EXPECT_EQ(tab->selectedImage(), gfx::Image::named("info_selected"));
    EXPECT_TRUE(list->shouldAutorotate(1));
    for (int o : {2, 3, 4}) EXPECT_FALSE(list->shouldAutorotate(o));
}

TEST_F(InformationList, ATapOpensThatRowsPageAndComingBackDeselectsTheRow) {
    // No runFor stands between this tap and the checks on sound, page and selection, so all of
    // them must have happened by the time tap returns.
    phone.host.tap(rowCentre(2));
    EXPECT_EQ(phone.plays(), (Plays{{"menyval.wav.caf", 0.02f}}));
    auto* page = dynamic_cast<InformationContentController*>(nc->topViewController());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->selectedPage(), 2);
    EXPECT_FALSE(page->pushedAsInfoView());
    // Selected while the page slides in: dark grey, without a highlight of the platform's.
    ASSERT_TRUE(table().indexPathForSelectedRow());
    EXPECT_EQ(table().indexPathForSelectedRow()->row, 2);
    EXPECT_EQ(cell(2).cellLabel()->textColor(), gfx::Color::darkGray());
    EXPECT_EQ(cell(2).selectionView(), nullptr);
    // Lets the slide finish before the back button is looked up and tapped.
    phone.host.runFor(0.5);
    EXPECT_TRUE(barOnScreen(*nc));
    ui::Button* back = leftBarButton(*page);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->frame().size, (gfx::Size{60, 40}));

    // Forgets the sound of the opening tap, so that the comparison below sees the back sound
    // alone.
    phone.sounds.clear();
    phone.host.tap(*back);
    EXPECT_EQ(phone.plays(), (Plays{{"back.wav.caf", 0.02f}}));
    phone.host.runFor(0.5);
    EXPECT_EQ(nc->topViewController(), list.get());
    EXPECT_FALSE(table().indexPathForSelectedRow());
    EXPECT_FALSE(cell(2).isSelected());
    EXPECT_EQ(cell(2).cellLabel()->textColor(), gfx::Color::whiteColor());
    EXPECT_TRUE(barOnScreen(*nc));

    // Every row opens its own page.
    for (int row : {0, 1, 3}) {
        SCOPED_TRACE(row);
        phone.host.tap(rowCentre(row));
        auto* opened = dynamic_cast<InformationContentController*>(nc->topViewController());
        ASSERT_NE(opened, nullptr);
        EXPECT_EQ(opened->selectedPage(), row);
        phone.host.runFor(0.5);
        // Goes back by a direct call, as the button itself was tapped above. The wait that follows
        // brings the list back before the next row is tapped.
        opened->backButtonPushed(nullptr);
        phone.host.runFor(0.5);
    }
}

// ---- The cell on its own

class Cell : public ::testing::Test {
protected:
    std::shared_ptr<InformationCell> cell =
        std::make_shared<InformationCell>(ui::TableViewCellStyle::Default, "Cell");
    // A cell outside a table gets no size from anyone, so the frame is set here and the layout run
    // at once; frames read afterwards are those for this height.
    void layOut(float height) {
        cell->setFrame(gfx::Rect(0, 0, 320, height));
        cell->layoutIfNeeded();
    }
    // Frames in subview order, which is the order the stars were added. A subview that is no image
    // view makes the reference cast throw, which fails the test. Needs a cell that has its grade
    // view.
    std::vector<gfx::Rect> stars() {
        std::vector<gfx::Rect> out;
        for (auto& star : cell->gradeView()->subviews()) {
            EXPECT_EQ(dynamic_cast<ui::ImageView&>(*star).image(), gfx::Image::named("star"));
            out.push_back(star->frame());
        }
        return out;
    }
};

TEST_F(Cell, ComesFromItsFileOnBlackWithAnAccessoryAndNoSelectionLook) {
    EXPECT_EQ(cell->reuseIdentifier(), "Cell");
    ASSERT_NE(cell->cellLabel(), nullptr);
    EXPECT_EQ(cell->cellLabel()->tag(), 1);
    ASSERT_NE(cell->separatorView(), nullptr);
    EXPECT_EQ(cell->separatorView()->tag(), 2);
    EXPECT_EQ(cell->backgroundColor(), gfx::Color::black());
    EXPECT_EQ(cell->selectionStyle(), ui::TableViewCellSelectionStyle::None);
    ASSERT_NE(cell->accessoryView(), nullptr);
    EXPECT_EQ(cell->colorForLabel(), gfx::Color::whiteColor());
    ASSERT_NE(cell->gradeView(), nullptr);
    EXPECT_TRUE(cell->gradeView()->isHidden());
    EXPECT_EQ(cell->gradeView()->frame().size, (gfx::Size{55, 11}));

    // Laid out in a taller row: separator on the lower edge, grade view 2 points above the
    // middle, its right edge at 290.
    layOut(81);
    EXPECT_EQ(cell->separatorView()->frame().maxY(), 81);
    // Centred in a row of 81 the top would be (81 - 11) / 2 = 35; 2 points higher gives 33. The
    // left edge is 290 - 55 = 235.
    EXPECT_EQ(cell->gradeView()->frame(), gfx::Rect(290 - 55, 35 - 2, 55, 11));  // round(35)
}

TEST_F(Cell, TheLabelHasItsOwnColourUnlessSelected) {
    cell->setColorForLabel(tqRedColor());
    // The layout is what hands the colour to the label, so it has to run after the setter and
    // before the check.
    layOut(44);
    EXPECT_EQ(cell->cellLabel()->textColor(), tqRedColor());
    cell->setSelectedAnimated(true, true);
    EXPECT_EQ(cell->cellLabel()->textColor(), gfx::Color::darkGray());
    cell->setSelectedAnimated(false, true);
    EXPECT_EQ(cell->cellLabel()->textColor(), tqRedColor());
    // A layout gives the label its own colour again, whatever the selection.
    cell->setSelected(true);
    cell->setNeedsLayout();
    cell->layoutIfNeeded();
    EXPECT_EQ(cell->cellLabel()->textColor(), tqRedColor());
}

TEST_F(Cell, AGradeShowsAsStarsFlushRight) {
    struct Case {
        int grade;
        std::vector<float> lefts;  // of the stars, in the order they were added
    };
    // Grades 1 to 6 show 6 - grade stars of 11 points, filled from the right edge of the 55-point
    // view: the first lies at 55 - 11 = 44, the next at 33 and so on. Grade 3 thus gives 44, 33,
    // 22. Grade 7 gives none, like 6.
    const Case cases[] = {
        {1, {44, 33, 22, 11, 0}}, {3, {44, 33, 22}}, {5, {44}}, {6, {}}, {7, {}},
        // Below 1 it shows as grade 1.
        {0, {44, 33, 22, 11, 0}},
    };
    layOut(44);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.grade);
        cell->setGrade(c.grade);  // each call replaces the stars of the one before
        // The number is kept as given: 0 is drawn like 1 but still reads back as 0.
        EXPECT_EQ(cell->grade(), c.grade);
        // Hidden in a fresh cell, the view is shown by any of these grades, even 6 and 7, which
        // have no stars.
        EXPECT_FALSE(cell->gradeView()->isHidden());
        auto shown = stars();
        ASSERT_EQ(shown.size(), c.lefts.size());
        for (size_t i = 0; i < shown.size(); ++i) EXPECT_EQ(shown[i], gfx::Rect(c.lefts[i], 0, 11, 11));
    }
}

// A bundle whose "InformationCell" gives nothing.
class BundleWithEmptyCellFile {
public:
    // Mirrors the real bundle with links in a folder of its own, writes the given contents as the
    // cell's file and makes that folder the main bundle's. The old folder goes first, since a
    // second use would otherwise fail on links that already exist.
    explicit BundleWithEmptyCellFile(const std::string& contents) : original_(fnd::Bundle::main().resourcesPath()) {
        namespace fs = std::filesystem;
        folder_ = test::home() / "bundle-with-empty-cell";
        std::error_code ec;
        fs::remove_all(folder_, ec);
        // A real folder, not a link: through a link the cell file written below would land in the
        // original bundle. The links use absolute paths because a relative target would be
        // resolved from the link's own folder.
        fs::create_directories(folder_ / "interfaces");
        for (const auto& entry : fs::directory_iterator(original_))
            if (entry.path().filename() != "interfaces")
                fs::create_symlink(fs::absolute(entry.path()), folder_ / entry.path().filename());
        for (const auto& entry : fs::directory_iterator(original_ / "interfaces"))
            if (entry.path().filename() != "InformationCell.json")
                fs::create_symlink(fs::absolute(entry.path()), folder_ / "interfaces" / entry.path().filename());
        // The temporary stream closes at the end of this statement, so the file is complete before
        // the bundle points to it.
        std::ofstream(folder_ / "interfaces" / "InformationCell.json") << contents;
        fnd::Bundle::main().setResourcesPath(folder_);
    }
    // Puts the real path back even when a failed ASSERT leaves the test early; later tests share
    // the same main bundle.
    ~BundleWithEmptyCellFile() { fnd::Bundle::main().setResourcesPath(original_); }

private:
    std::filesystem::path original_, folder_;
};

TEST(CellWithoutItsFile, IsAPlainCellAndTheListShowsEmptyRows) {
    // Two ways to get no cell: a file without objects, and one naming a class that does not exist.
    for (const char* contents : {R"({"objects": []})", R"({"objects": [{"class": "NoSuchView"}]})"}) {
        SCOPED_TRACE(contents);
        // Must come before the cell is made, which loads its file on construction. Living inside
        // the loop, it restores the bundle after each pass.
        BundleWithEmptyCellFile bundle(contents);
        fnd::LogCapture log;
        auto plain = std::make_shared<InformationCell>(ui::TableViewCellStyle::Default, "Cell");
        EXPECT_EQ(plain->cellLabel(), nullptr);
        EXPECT_EQ(plain->separatorView(), nullptr);
        EXPECT_EQ(plain->gradeView(), nullptr);
        EXPECT_EQ(plain->accessoryView(), nullptr);
        EXPECT_NE(plain->backgroundColor(), gfx::Color::black());
        // Both calls touch parts this cell lacks; the test passes here by getting through them.
        plain->setGrade(2);
        plain->setSelected(true);
        // Just the unknown class is worth a log line naming the file; an empty object list is
        // silent.
        EXPECT_EQ(log.matching("InformationCell.json").size(), std::string(contents).find("NoSuch") != std::string::npos ? 1u : 0u);

        infotest::Phone phone;
        auto list = std::make_shared<InformationController>();
        auto nc = phone.showInNavigation(list);
        ASSERT_EQ(list->tableView()->visibleCells().size(), 4u);
        phone.host.tap(160, 64 + 20);
        phone.host.runFor(0.5);
        // Rows without labels still open a page. Which page is not checked here.
        EXPECT_NE(dynamic_cast<InformationContentController*>(nc->topViewController()), nullptr);
    }
}

TEST(InformationFiles, LoadWithTheScreensClasses) {
    // The registrations come before the check so that the class names in these screens' files can
    // be resolved. An empty result means nothing to complain about.
    InformationController::registerInterfaceClasses();
    InformationCell::registerInterfaceClasses();
    InformationContentController::registerInterfaceClasses();
    EXPECT_EQ(ui::InterfaceLoader::checkAllInBundle(ui::InterfaceLoader::BundleCheck::FilesOfKnownOwners),
              std::vector<std::string>{});
}

}  // namespace
