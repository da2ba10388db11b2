/*
 * Builds bar button items and stores the parts of a navigation item. Each navigation setter stores
 * its value before calling changed(), so whatever that call reaches already finds the new value.
 */
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationItem.h"

namespace ui {

std::shared_ptr<BarButtonItem> BarButtonItem::initWithCustomView(std::shared_ptr<View> view) {
    auto item = std::make_shared<BarButtonItem>();
    item->setCustomView(std::move(view));
    return item;
}

std::shared_ptr<BarButtonItem> BarButtonItem::initWithTitle(std::string title, Action action) {
    // No custom view is set here, so customView() stays null and the title and action describe the
    // item.
    auto item = std::make_shared<BarButtonItem>();
    item->setTitle(std::move(title));
    item->setAction(std::move(action));
    return item;
}

void NavigationItem::setTitle(std::string title) {
    title_ = std::move(title);
    changed();
}

void NavigationItem::setTitleView(std::shared_ptr<View> view) {
    titleView_ = std::move(view);
    changed();
}

// The unnamed flag has no effect: the item is replaced at once either way.
void NavigationItem::setLeftBarButtonItem(BarButtonItemPtr item, bool) {
    left_ = std::move(item);
    changed();
}

void NavigationItem::setRightBarButtonItem(BarButtonItemPtr item, bool) {
    right_ = std::move(item);
    changed();
}

void NavigationItem::setBackBarButtonItem(BarButtonItemPtr item) {
    back_ = std::move(item);
    changed();
}

void NavigationItem::setHidesBackButton(bool hides, bool) {
    hidesBackButton_ = hides;
    changed();
}

}  // namespace ui
