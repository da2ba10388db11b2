/*
 * Runs one table inside the base screen: loadView builds it and names the screen as its data
 * source and delegate, and viewDidLoad adds the swipe recognizer. The editing_ flag is the
 * screen's own record of the edit state; it outlives the table and is handed to each table that
 * loadView builds. The data source answers here describe one section without rows, which
 * subclasses replace.
 */
#include "kit/TableViewController.h"

#include "platform/ui/SwipeGestureRecognizer.h"

TableViewController::TableViewController() : TableViewController(0) {}

TableViewController::TableViewController(int style) : ViewController(), tableViewStyle_(style) {}

TableViewController::~TableViewController() { tableView_.reset(); }

void TableViewController::setEditing(bool editing) { setEditingAnimated(editing, false); }

void TableViewController::setEditingAnimated(bool editing, bool animated) {
    editing_ = editing;
    // Before the view is loaded only the flag is kept; loadView passes it on to the new table.
    if (!isViewLoaded()) return;
    if (tableView_) tableView_->setEditingAnimated(editing, animated);
    updateNavigationItemsForCurrentEditState();
}

void TableViewController::toggleEditing(fnd::Object*) { setEditingAnimated(!editing_, false); }

void TableViewController::toggleEditingAnimated(fnd::Object*) { setEditingAnimated(!editing_, true); }

void TableViewController::handleSwipe(fnd::Object* sender) {
    auto* swipe = dynamic_cast<ui::GestureRecognizer*>(sender);
    // A null sender or an object of another kind casts to null and is dropped here, as is a
    // gesture that is not in the recognised state.
    if (!swipe || swipe->state() != ui::GestureRecognizer::Recognized || !tableView_) return;
    handleSwipeAtIndexPath(tableView_->indexPathForRowAtPoint(swipe->locationInView(tableView_.get())));
}

void TableViewController::loadView() {
    // The base makes its containers first. The table then goes straight into the root view, and
    // the base viewDidLoad moves it into the main container.
    ViewController::loadView();
    // Style 1 is grouped; 0 or another number, such as 2, gives a plain table. A style set later
    // waits for the next loadView.
    auto table = std::make_shared<ui::TableView>(gfx::Rect{}, tableViewStyle_ == 1 ? ui::TableViewStyle::Grouped : ui::TableViewStyle::Plain);
    auto self = sharedAs<TableViewController>();
    table->setDataSource(self);
    table->setTableDelegate(self);
    table->setBackgroundColor(gfx::Color::clear());
    table->setEditing(editing_);
    if (tableViewStyle_ == 1) table->setSeparatorColor(gfx::Color::white(0.4f, 1.0f));
    table->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
    table->setFrame(view()->bounds());
    view()->addSubview(table);
    tableView_ = std::move(table);
}

void TableViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    if (tableView_) {
        auto swipe = std::make_shared<ui::SwipeGestureRecognizer>();
        swipe->addTarget(sharedAs<TableViewController>(), &TableViewController::handleSwipe);
        swipe->setDirection(ui::SwipeGestureRecognizer::Right | ui::SwipeGestureRecognizer::Left);
        tableView_->addGestureRecognizer(swipe);
    }
    updateNavigationItemsForCurrentEditState();
}

void TableViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    if (!tableView_) return;
    if (auto selected = tableView_->indexPathForSelectedRow()) tableView_->deselectRowAtIndexPath(*selected, animated);
}

void TableViewController::viewWillDisappear(bool animated) {
    ViewController::viewWillDisappear(animated);
    // Takes the same path as a toggle, so the subclass hook for navigation items runs as well.
    setEditingAnimated(false, animated);
}

void TableViewController::viewDidUnload() {
    ViewController::viewDidUnload();
    tableView_.reset();
}

int TableViewController::numberOfSectionsInTableView(ui::TableView&) { return 1; }

int TableViewController::tableViewNumberOfRowsInSection(ui::TableView&, int) { return 0; }

std::shared_ptr<ui::TableViewCell> TableViewController::tableViewCellForRowAtIndexPath(ui::TableView&, ui::IndexPath) {
    return std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, std::string());
}

std::optional<std::string> TableViewController::tableViewTitleForHeaderInSection(ui::TableView&, int) {
    return std::nullopt;
}

void TableViewController::tableViewDidSelectRowAtIndexPath(ui::TableView&, ui::IndexPath) {}
