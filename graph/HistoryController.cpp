/*
 * Keeps one fetched list of archived periods, users_, and lets row count, cells, heights and taps
 * index into it. updateView does the fetching, and it grades the sessions before it reloads the
 * table because the cells take their colour from those grades. Clearing runs in stages:
 * clearHistory opens the overlay alert, the callback at the end of its animation looks for a
 * confirmation once the alert is hidden, and then the periods are deleted and the list is built
 * again.
 */
#include "graph/HistoryController.h"

#include <algorithm>

#include "graph/HistoryGraphController.h"

#include "kit/CustomTabBarItem.h"
#include "kit/NavigationTitle.h"
#include "kit/SoundCall.h"
#include "kit/UIColorTQ.h"
#include "kit/UIFontTQ.h"
#include "kit/UIViewTornsval.h"
#include "kit/Utilities.h"
#include "model/Drink.h"
#include "model/Maxima.h"
#include "model/Session.h"
#include "platform/foundation/Locale.h"
#include "platform/graphics/Image.h"
#include "platform/store/CoreData.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/InterfaceLoader.h"
#include "platform/ui/InterfaceRegistry.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "screens/InformationCell.h"

HistoryController::HistoryController(std::string) : ViewController(kInterfaceName) {
    registerInterfaceClasses();
    setCustomTabBarItem(CustomTabBarItem::tabBarItemWithTitleImageSelectedImage(
        "Historik", gfx::Image::named("book"), gfx::Image::named("book_selected")));
}

HistoryController::~HistoryController() = default;

void HistoryController::viewDidLoad() {
    ViewController::viewDidLoad();
    if (tableView_) {
        tableView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
        tableView_->setSeparatorColor(gfx::Color::clear());
    }

    navigationItem().setLeftBarButtonItem(ui::BarButtonItem::initWithCustomView(navigationTitleView("HISTORIK")));

    updateView();
}

// Lets go of the outlets but keeps users_, which does not depend on the view.
void HistoryController::viewDidUnload() {
    tableView_.reset();
    footerView_.reset();
    noHistoryCell_.reset();
    ViewController::viewDidUnload();
}

// Fetches again on each appearance, so a period archived while another screen was in front is
// listed.
void HistoryController::viewWillAppear(bool animated) {
    updateView();
    ViewController::viewWillAppear(animated);
}

void HistoryController::updateView() {
    users_ = store::findByAttribute<User>("active", false);
    for (const auto& user : users_) {
        for (const auto& session : user->sessionsSortedByDate()) {
            // A session without a peak reads as 0 per mille.
            std::shared_ptr<Maxima> peak = session->globalMaxima();
            session->setGrade(Utilities::gradeForAlcholol(peak ? peak->value() : 0.0f));
        }
    }
    // With no table loaded, the fetch and the grading above have still been done; only the display
    // is skipped.
    if (!tableView_) return;
    // A null footer takes the clear control away when there is nothing to clear.
    tableView_->setTableFooterView(users_.empty() ? nullptr : footerView_);
    tableView_->reloadData();
}

// An empty history still needs a row to hold noHistoryCell_: 0 periods give 1 row, 3 periods give
// 3.
int HistoryController::tableViewNumberOfRowsInSection(ui::TableView&, int) {
    return users_.empty() ? 1 : static_cast<int>(users_.size());
}

std::shared_ptr<ui::TableViewCell> HistoryController::tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                                     ui::IndexPath indexPath) {
    // Has to come before the range test, since row 0 is a valid request while users_ is empty.
    if (users_.empty()) return noHistoryCell_;
    if (indexPath.row < 0 || indexPath.row >= static_cast<int>(users_.size())) return nullptr;

    // The cast gives null both when no cell waits for reuse and when the waiting one is of another
    // class; either way a new cell is made below.
    std::shared_ptr<InformationCell> cell =
        std::dynamic_pointer_cast<InformationCell>(table.dequeueReusableCellWithIdentifier(kCellIdentifier));
    if (!cell) {
        cell = std::make_shared<InformationCell>(ui::TableViewCellStyle::Default, kCellIdentifier);
        // Once per cell: a reused cell keeps its place.
        if (const auto& label = cell->cellLabel()) setTop(*label, top(*label) + 2);
    }

    const std::shared_ptr<User>& user = users_[static_cast<size_t>(indexPath.row)];
    if (const auto& label = cell->cellLabel()) {
        // A missing date writes an empty string, so a reused cell cannot go on showing another
        // period's day.
        std::optional<fnd::Date> created = user->creationDate();
        label->setText(created ? fnd::upperCase(Utilities::stringFromDate(*created)) : std::string());
    }
    // A session without a grade counts as 0. Grades 3, none and 7 give 7 and a red label; 3 and 5
    // give 5 and a green one.
    int highest = 0;
    for (const auto& session : user->sessions()) highest = std::max(highest, session->grade().value_or(0));
    cell->setColorForLabel(highest == 7 ? tqRedColor() : tqGreenColor());
    return cell;
}

std::optional<float> HistoryController::tableViewHeightForRowAtIndexPath(ui::TableView&, ui::IndexPath) {
    // The placeholder row takes the height its cell was laid out with, or 44 when that cell is not
    // loaded.
    if (users_.empty()) return noHistoryCell_ ? noHistoryCell_->frame().height() : kRowHeight;
    return kRowHeight;
}

void HistoryController::tableViewDidSelectRowAtIndexPath(ui::TableView&, ui::IndexPath indexPath) {
    // The single row of an empty history opens nothing.
    if (users_.empty() || indexPath.row < 0 || indexPath.row >= static_cast<int>(users_.size())) return;
    // Played after the guard, so a tap on the placeholder row stays silent.
    playEffectVolume("menyval.wav.caf", 0.02f);
    // The navigation stack owns the pushed screen.
    if (ui::NavigationController* navigation = navigationController())
        navigation->pushViewControllerAnimated(
            std::make_shared<HistoryGraphController>(users_[static_cast<size_t>(indexPath.row)]), true);
}

void HistoryController::clearHistory(fnd::Object*) { showOverlayAlert(); }

void HistoryController::animationDidStopFinished(ui::Animation&, bool) {
    // Runs after the show animation as well as the hide one; while the alert is still up there is
    // no answer to act on.
    if (alertViewShowing()) return;
    if (std::shared_ptr<ui::View> alert = overlayAlertView()) alert->removeFromSuperview();
    if (!confirmedAlert()) return;
    deleteArchivedPeriods();
    // Emptied after the deletion, which walks this list, and before updateView fetches again.
    users_.clear();
    // Withdrawn once used, so the end of a later alert's animation does not repeat the clear.
    setConfirmedAlert(false);
    if (tableView_) tableView_->setTableFooterView(nullptr);
    updateView();
}

void HistoryController::deleteArchivedPeriods() {
    // Works on the periods of the last fetch. Each user goes last because its sessions and drinks
    // are reached through it.
    for (const auto& user : users_) {
        // Copies: each deletion changes the user's relationships.
        const std::vector<std::shared_ptr<Session>> sessions = user->sessions();
        for (const auto& session : sessions) store::deleteObject(session);
        const std::vector<std::shared_ptr<Drink>> drinks = user->drinks();
        for (const auto& drink : drinks) store::deleteObject(drink);
        store::deleteObject(user);
    }
}

void HistoryController::registerInterfaceClasses() {
    // The static's initialiser runs on the first call only; later calls find it set and register
    // nothing.
    static const bool registered = [] {
        InformationCell::registerInterfaceClasses();
        auto& registry = ui::InterfaceRegistry::shared();
        ui::InterfaceLoader::registerObjectClass<HistoryController>(kInterfaceName, registry);
        registry.registerOutlet<HistoryController, ui::TableView>("tableView", &HistoryController::setTableView);
        registry.registerOutlet<HistoryController, ui::View>("footerView", &HistoryController::setFooterView);
        registry.registerOutlet<HistoryController, ui::TableViewCell>("noHistoryCell",
                                                                     &HistoryController::setNoHistoryCell);
        registry.registerAction<HistoryController>("clearHistory:", &HistoryController::clearHistory);
        return true;
    }();
    (void)registered;
}
