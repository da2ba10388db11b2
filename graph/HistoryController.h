#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/ViewController.h"
#include "model/User.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/View.h"

// The History tab: one row per past drinking period (every User that is no longer
// active), titled with the day the period began, red when one of its sessions reached
// grade 7, else green. Each time the list is shown it first rewrites the grade of every
// archived session from that session's peak, so the stored grades follow the current
// calculation; nothing is saved here.
//
// A control of the footer clears the whole history after a confirmation in the overlay
// alert. The deletions, too, wait in the object context for the app's next save; the
// active period is never touched.
class HistoryController : public ViewController, public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    static constexpr const char* kInterfaceName = "HistoryController";
    static constexpr const char* kCellIdentifier = "Cell";
    static constexpr float kRowHeight = 44;

    // The original's initWithNibName:bundle: reached by a plain init: whatever name is
    // given, the screen loads "HistoryController". Gives the screen its tab item.
    explicit HistoryController(std::string ignoredNibName = {});
    ~HistoryController() override;

    // The archived periods on show, in the order of the last fetch.
    const std::vector<std::shared_ptr<User>>& users() const { return users_; }

    const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }
    void setTableView(std::shared_ptr<ui::TableView> table) { tableView_ = std::move(table); }
    const std::shared_ptr<ui::View>& footerView() const { return footerView_; }
    void setFooterView(std::shared_ptr<ui::View> view) { footerView_ = std::move(view); }
    const std::shared_ptr<ui::TableViewCell>& noHistoryCell() const { return noHistoryCell_; }
    void setNoHistoryCell(std::shared_ptr<ui::TableViewCell> cell) { noHistoryCell_ = std::move(cell); }

    void viewDidLoad() override;
    void viewDidUnload() override;
    void viewWillAppear(bool animated) override;

    // Fetches the archived periods, rewrites their sessions' grades, sets the footer and
    // reloads the table.
    void updateView();

    // Asks, through the overlay alert, whether to clear the history.
    void clearHistory(fnd::Object* sender);
    // The end of the alert's show and hide animations: once it is hidden, removes it and
    // carries out a confirmed clear.
    void animationDidStopFinished(ui::Animation& animation, bool finished) override;

    // ---- Table
    int numberOfSectionsInTableView(ui::TableView&) override { return 1; }
    int tableViewNumberOfRowsInSection(ui::TableView&, int section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                      ui::IndexPath indexPath) override;
    std::optional<float> tableViewHeightForRowAtIndexPath(ui::TableView&, ui::IndexPath indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView&, ui::IndexPath indexPath) override;

    // The names the interface file uses. Safe to call more than once; the constructor
    // calls it.
    static void registerInterfaceClasses();

private:
    void deleteArchivedPeriods();

    std::shared_ptr<ui::TableView> tableView_;
    std::shared_ptr<ui::View> footerView_;
    std::shared_ptr<ui::TableViewCell> noHistoryCell_;
    std::vector<std::shared_ptr<User>> users_;
};
