/*
 * Simulates two loads of fixed length to show the loading items at work. A bar button calls a
 * reload method, which adds an item and schedules the matching finish method, and that one removes
 * the item again. Each kind has its own member and its own delayed call, so both can be pending at
 * once. The table is mere filler behind them.
 */
#include "kit/DemoLoadingViewController.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationItem.h"

namespace {

// A bar button whose action reaches the screen while it lives.
ui::BarButtonItemPtr barButton(std::string title, const std::shared_ptr<DemoLoadingViewController>& screen,
                               void (DemoLoadingViewController::*action)(fnd::Object*)) {
    // The button is held by the screen's own navigation item, so a strong pointer here would form
    // a cycle and keep the screen alive.
    std::weak_ptr<DemoLoadingViewController> weak = screen;
    return ui::BarButtonItem::initWithTitle(std::move(title), [weak, action](fnd::Object* sender) {
        if (auto s = weak.lock()) ((*s).*action)(sender);
    });
}

}  // namespace

DemoLoadingViewController::DemoLoadingViewController() : TableViewController() {}

// Drops the finish calls still waiting for this object, so that none is left behind for a
// destroyed screen.
DemoLoadingViewController::~DemoLoadingViewController() { fnd::RunLoop::main().cancelPreviousPerformRequests(this); }

void DemoLoadingViewController::loadView() {
    TableViewController::loadView();
    // Needs the screen to be owned by a shared pointer already, which is not yet so in the
    // constructor.
    auto self = sharedAs<DemoLoadingViewController>();
    navigationItem().setLeftBarButtonItem(barButton("Reload in view", self, &DemoLoadingViewController::reloadInView));
    navigationItem().setRightBarButtonItem(
        barButton("Reload in window", self, &DemoLoadingViewController::reloadInWindow));
}

void DemoLoadingViewController::reloadInView(fnd::Object*) {
    // Items are matched by identity, so an item still pending from an earlier press must go before
    // its pointer is overwritten. On the first press the pointer is null.
    removeLoadingItem(viewLoadingItem_);
    viewLoadingItem_ = LoadingItem::itemWithTextStyle("Loading in view...", LoadingItem::InScreen);
    addLoadingItem(viewLoadingItem_);
    fnd::RunLoop::main().performAfterDelay(sharedAs<fnd::Object>(), "loadInViewFinished:", kLoadDuration,
                                           [](fnd::Object& target) {
                                               // The target is the object passed in above, so the
                                               // cast holds.
                                               static_cast<DemoLoadingViewController&>(target).loadInViewFinished(nullptr);
                                           });
}

void DemoLoadingViewController::loadInViewFinished(fnd::Object*) {
    removeLoadingItem(viewLoadingItem_);
    // After this viewLoadingItem() returns null, which tells that no load is pending.
    viewLoadingItem_.reset();
}

void DemoLoadingViewController::reloadInWindow(fnd::Object*) {
    removeLoadingItem(windowLoadingItem_);
    // Differs from the in-view load just in the style and the member, so this item neither
    // replaces nor removes the other one.
    windowLoadingItem_ = LoadingItem::itemWithTextStyle("Loading in window...", LoadingItem::WindowWide);
    addLoadingItem(windowLoadingItem_);
    fnd::RunLoop::main().performAfterDelay(sharedAs<fnd::Object>(), "loadInWindowFinished:", kLoadDuration,
                                           [](fnd::Object& target) {
                                               static_cast<DemoLoadingViewController&>(target).loadInWindowFinished(
                                                   nullptr);
                                           });
}

void DemoLoadingViewController::loadInWindowFinished(fnd::Object*) {
    removeLoadingItem(windowLoadingItem_);
    windowLoadingItem_.reset();
}

int DemoLoadingViewController::numberOfSectionsInTableView(ui::TableView&) { return 1; }

int DemoLoadingViewController::tableViewNumberOfRowsInSection(ui::TableView&, int) { return kRows; }

std::shared_ptr<ui::TableViewCell> DemoLoadingViewController::tableViewCellForRowAtIndexPath(ui::TableView&,
                                                                                            ui::IndexPath) {
    // Makes a new cell for each request instead of reusing one, which is enough for ten fixed
    // rows.
    auto cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, std::string());
    cell->textLabel().setText("Cell");
    return cell;
}
