#pragma once

#include <memory>
#include <optional>
#include <string>

#include "kit/ViewController.h"
#include "platform/ui/TableView.h"

// A ready-made screen around one table, built in code. The screen is the table's data
// source and delegate; subclasses fill it. Editing is switched off whenever the screen
// disappears.
class TableViewController : public ViewController, public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    // The original's init: a plain table.
    TableViewController();
    // The original's initWithStyle: (0 plain, 1 grouped).
    explicit TableViewController(int style);
    ~TableViewController() override;

    const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }
    void setTableView(std::shared_ptr<ui::TableView> table) { tableView_ = std::move(table); }
    // Nothing sets it.
    bool isRefreshingTableView() const { return isRefreshingTableView_; }
    // Nothing reads it.
    bool canPullToRefresh() const { return canPullToRefresh_; }
    void setCanPullToRefresh(bool can) { canPullToRefresh_ = can; }
    bool editing() const { return editing_; }
    void setEditing(bool editing);
    void setEditingAnimated(bool editing, bool animated);
    int tableViewStyle() const { return tableViewStyle_; }
    void setTableViewStyle(int style) { tableViewStyle_ = style; }

    void toggleEditing(fnd::Object* sender);
    void toggleEditingAnimated(fnd::Object* sender);
    // Hooks for subclasses, empty here.
    virtual void updateNavigationItemsForCurrentEditState() {}
    // The row under a recognised swipe, or none between rows.
    virtual void handleSwipeAtIndexPath(std::optional<ui::IndexPath>) {}
    // The sender is the swipe recognizer.
    void handleSwipe(fnd::Object* sender);

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidUnload() override;

    // ---- The table's data source and delegate
    int numberOfSectionsInTableView(ui::TableView& table) override;
    int tableViewNumberOfRowsInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                      ui::IndexPath indexPath) override;
    virtual std::optional<std::string> tableViewTitleForHeaderInSection(ui::TableView& table, int section);
    void tableViewDidSelectRowAtIndexPath(ui::TableView& table, ui::IndexPath indexPath) override;

private:
    int tableViewStyle_ = 0;
    std::shared_ptr<ui::TableView> tableView_;
    bool isRefreshingTableView_ = false;
    bool canPullToRefresh_ = false;
    bool editing_ = false;
};
