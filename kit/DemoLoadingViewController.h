#pragma once

#include <memory>

#include "kit/LoadingItem.h"
#include "kit/TableViewController.h"

// Shows the two kinds of loading item: "Reload in view" keeps an in-screen item pending
// for 2 s, "Reload in window" a window-wide one. The table has ten rows reading "Cell".
class DemoLoadingViewController : public TableViewController {
public:
    static constexpr double kLoadDuration = 2.0;
    static constexpr int kRows = 10;

    DemoLoadingViewController();
    ~DemoLoadingViewController() override;

    // The senders are ignored.
    void reloadInView(fnd::Object* sender);
    void loadInViewFinished(fnd::Object* sender);
    void reloadInWindow(fnd::Object* sender);
    void loadInWindowFinished(fnd::Object* sender);

    const std::shared_ptr<LoadingItem>& viewLoadingItem() const { return viewLoadingItem_; }
    const std::shared_ptr<LoadingItem>& windowLoadingItem() const { return windowLoadingItem_; }

    void loadView() override;
    int numberOfSectionsInTableView(ui::TableView& table) override;
    int tableViewNumberOfRowsInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                      ui::IndexPath indexPath) override;

private:
    std::shared_ptr<LoadingItem> viewLoadingItem_;
    std::shared_ptr<LoadingItem> windowLoadingItem_;
};
