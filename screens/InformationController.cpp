/*
 * Lists the titles of the information pages and opens the page for the row that is tapped. The
 * titles drive everything: their number gives the row count, their measured text gives the row
 * heights, and their order gives the page numbers. Cells are made or reused without content and
 * get their text and size just before they are displayed. A tapped row stays selected while its
 * page is open and is cleared when the list appears again.
 */
#include "screens/InformationController.h"

#include "kit/CustomTabBarItem.h"
#include "kit/NavigationTitle.h"
#include "kit/UIFontTQ.h"
#include "kit/UIViewTornsval.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/TextLayout.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/InterfaceLoader.h"
#include "platform/ui/InterfaceRegistry.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"
#include "screens/InformationCell.h"
#include "screens/InformationContentController.h"

// The string argument is ignored; the interface name is fixed. Row n opens page n, so reordering
// these titles without the cases in InformationContentController::selectedPageView() would put a
// title over the wrong page.
InformationController::InformationController(std::string)
    : ViewController(kInterfaceName),
      infoHeaders_{"VARFÖR APPEN INTE KAN\nANVÄNDAS FÖR ATT SE\nNÄR MAN KAN KÖRA BIL",
                   "FÖRDELARNA MED\nATT HÅLLA SIG UNDER\n0,6 PROMILLE", "KONSTEN ATT MINIMERA\nRISKERNA MED ALKOHOL",
                   "OM PROMILLEBERÄKNINGEN"} {
    registerInterfaceClasses();
    // Made in the constructor and not in viewDidLoad(), so the tab has its title and images before
    // this screen's view is loaded.
    setCustomTabBarItem(CustomTabBarItem::tabBarItemWithTitleImageSelectedImage(
        "Information", gfx::Image::named("info"), gfx::Image::named("info_selected")));
}

InformationController::~InformationController() = default;

void InformationController::viewDidLoad() {
    ViewController::viewDidLoad();
    if (tableView_) {
        // The rows draw their own separators.
        tableView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
        tableView_->setSeparatorColor(gfx::Color::clear());
    }

    navigationItem().setLeftBarButtonItem(ui::BarButtonItem::initWithCustomView(navigationTitleView("INFO")));
}

void InformationController::viewDidUnload() {
    tableView_.reset();
    ViewController::viewDidUnload();
}

void InformationController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    // Nothing is selected on the first appearance, hence the check; on the way back from a page
    // the highlight fades out.
    if (tableView_)
        if (auto selected = tableView_->indexPathForSelectedRow()) tableView_->deselectRowAtIndexPath(*selected, true);
}

int InformationController::tableViewNumberOfRowsInSection(ui::TableView&, int) {
    return static_cast<int>(infoHeaders_.size());
}

std::shared_ptr<ui::TableViewCell> InformationController::tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                                         ui::IndexPath) {
    // A reused cell may still carry another row's title and height here.
    // tableViewWillDisplayCellForRowAtIndexPath() overwrites both.
    std::shared_ptr<ui::TableViewCell> cell = table.dequeueReusableCellWithIdentifier(kCellIdentifier);
    if (!cell) cell = std::make_shared<InformationCell>(ui::TableViewCellStyle::Default, kCellIdentifier);
    return cell;
}

float InformationController::measuredTitleHeight(int row) const {
    // An index outside the titles measures as 0, so such a row would be just kRowPadding high.
    if (row < 0 || row >= static_cast<int>(infoHeaders_.size())) return 0;
    gfx::TextStyle style;
    style.font = tqRegularFont(kTitleFontSize);
    style.box = {kTitleWidth, kTitleMaxHeight};
    // Zero means no limit on lines, so a title with two line breaks is measured at its full three
    // lines or more, within kTitleMaxHeight.
    style.numberOfLines = 0;
    style.lineBreakMode = gfx::LineBreakMode::WordWrap;
    return gfx::sizeOfText(infoHeaders_[static_cast<size_t>(row)], style).height;
}

std::optional<float> InformationController::tableViewHeightForRowAtIndexPath(ui::TableView&,
                                                                            ui::IndexPath indexPath) {
    return measuredTitleHeight(indexPath.row) + kRowPadding;
}

void InformationController::tableViewWillDisplayCellForRowAtIndexPath(ui::TableView&, ui::TableViewCell& cell,
                                                                      ui::IndexPath indexPath) {
    // The table hands over the base type; a cell of another class is left as it is.
    auto* informationCell = dynamic_cast<InformationCell*>(&cell);
    if (!informationCell || indexPath.row < 0 || indexPath.row >= static_cast<int>(infoHeaders_.size())) return;
    // The same sum as in tableViewHeightForRowAtIndexPath(). If one changes without the other, the
    // cell no longer fits the space the table gave it.
    const float rowHeight = measuredTitleHeight(indexPath.row) + kRowPadding;
    if (const auto& label = informationCell->cellLabel()) {
        label->setText(infoHeaders_[static_cast<size_t>(indexPath.row)]);
        setHeight(*label, rowHeight);
        setTop(*label, kLabelTop);
    }
    setHeight(cell, rowHeight);
}

// Passing false keeps the page from being an info view: it gets the narrow back button and does
// not touch the navigation bar. The returned pointer can be dropped, since the navigation stack
// owns the page.
void InformationController::tableViewDidSelectRowAtIndexPath(ui::TableView&, ui::IndexPath indexPath) {
    // The row stays selected until the list comes back into view.
    InformationContentController::openPage(*this, indexPath.row, false);
}

void InformationController::registerInterfaceClasses() {
    // A static local is initialised once, so the registration runs for the first controller and
    // later ones skip it.
    static const bool registered = [] {
        auto& registry = ui::InterfaceRegistry::shared();
        ui::InterfaceLoader::registerObjectClass<InformationController>(kInterfaceName, registry);
        registry.registerOutlet<InformationController, ui::TableView>("tableView", &InformationController::setTableView);
        return true;
    }();
    (void)registered;
}
