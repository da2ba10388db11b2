#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/ViewController.h"
#include "platform/ui/TableView.h"

// The Information tab: the titles of the four information pages; a tap on row n opens
// page n on this tab's navigation stack, with the tab's bar left as it is.
class InformationController : public ViewController, public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    static constexpr const char* kInterfaceName = "InformationController";
    static constexpr const char* kCellIdentifier = "Cell";
    static constexpr float kTitleFontSize = 17;
    static constexpr float kTitleWidth = 280;
    static constexpr float kTitleMaxHeight = 500;
    static constexpr float kRowPadding = 20;
    static constexpr float kLabelTop = 3;

    // The original's initWithNibName:bundle: reached by a plain init: whatever name is
    // given, the screen loads "InformationController". Gives the screen its tab item.
    explicit InformationController(std::string ignoredNibName = {});
    ~InformationController() override;

    const std::vector<std::string>& infoHeaders() const { return infoHeaders_; }
    const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }
    void setTableView(std::shared_ptr<ui::TableView> table) { tableView_ = std::move(table); }

    void viewDidLoad() override;
    void viewDidUnload() override;
    void viewWillAppear(bool animated) override;
    // The screen's own portrait answer; rotation is the root container's decision.
    bool shouldAutorotate(int orientation) const { return orientation == 1; }

    // ---- Table
    int numberOfSectionsInTableView(ui::TableView&) override { return 1; }
    int tableViewNumberOfRowsInSection(ui::TableView&, int section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                      ui::IndexPath indexPath) override;
    std::optional<float> tableViewHeightForRowAtIndexPath(ui::TableView&, ui::IndexPath indexPath) override;
    void tableViewWillDisplayCellForRowAtIndexPath(ui::TableView&, ui::TableViewCell& cell,
                                                   ui::IndexPath indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView&, ui::IndexPath indexPath) override;

    // The names the interface file uses. Safe to call more than once; the constructor
    // calls it.
    static void registerInterfaceClasses();

private:
    // The title's height in the regular weight at 17 points, wrapped at 280 points and at
    // each "\n"; 0 for a row without a title.
    float measuredTitleHeight(int row) const;

    std::shared_ptr<ui::TableView> tableView_;
    const std::vector<std::string> infoHeaders_;
};
