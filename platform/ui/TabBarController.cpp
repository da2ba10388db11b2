/*
 * Keeps a list of child controllers and shows the view of the selected one in a content view above
 * the tab bar. Replacing the list and selecting a tab follow the same path: load the new view,
 * announce the change, swap the views through show, then report it done. The bar is created on
 * first use, so tabs can be set before the view is loaded; loadView then puts the pieces together.
 * Navigation controllers among the tabs call back when their top changes, which lays out the bar
 * again.
 */
#include "platform/ui/TabBarController.h"

#include <algorithm>

#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TabBarItem.h"

namespace ui {

TabBarController::TabBarController() = default;

TabBarController::~TabBarController() {
    if (tabBar_) tabBar_->setTapHandler(nullptr);  // someone else may still hold the bar
    for (auto& c : tabs_) {
        // The handler holds a plain pointer to this controller, and a tab may outlive it, so it
        // has to be cleared here.
        if (auto* nav = dynamic_cast<NavigationController*>(c.get())) nav->setTopChangedHandler(nullptr);
        // A tab that has meanwhile been given another parent keeps that one.
        if (c->parentViewController() == this) c->setParentViewController(nullptr);
    }
}

TabBar& TabBarController::tabBar() {
    if (!tabBar_) tabBar_ = std::make_shared<TabBar>();
    return *tabBar_;
}

// Null when there are no tabs, since selected_ stays 0 even for an empty list.
ViewController* TabBarController::selectedViewController() const {
    if (selected_ < 0 || selected_ >= static_cast<int>(tabs_.size())) return nullptr;
    return tabs_[selected_].get();
}

void TabBarController::setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers) {
    ViewController* old = selectedViewController();
    // Replacing tabs_ may release the last other reference to the old tab, which still has to hear
    // of its disappearance below.
    std::shared_ptr<ViewController> keepOld = old ? tabs_[selected_] : nullptr;
    for (auto& c : tabs_) {
        if (auto* nav = dynamic_cast<NavigationController*>(c.get())) nav->setTopChangedHandler(nullptr);
        if (c->parentViewController() == this) c->setParentViewController(nullptr);
    }
    tabs_ = std::move(controllers);
    TabBarController* self = this;  // the tabs belong to this controller, which clears the handlers
    for (auto& c : tabs_) {
        c->setParentViewController(this);
        if (auto* nav = dynamic_cast<NavigationController*>(c.get()))
            nav->setTopChangedHandler([self] { self->layoutBottomBar(); });
    }
    // The index is kept where it still fits, even if another controller now stands there. With
    // index 2 selected, a new list of two tabs falls back to 0.
    if (selected_ >= static_cast<int>(tabs_.size()) || selected_ < 0) selected_ = 0;
    rebuildBar();
    ViewController* now = selectedViewController();
    // Without a loaded view only the list and the bar change; loadView shows the selected tab
    // later.
    if (!isViewLoaded()) return;
    if (now != old) {
        bool appearing = isOnScreen();
        if (now) now->view();
        if (appearing && old) old->viewWillDisappear(false);
        if (appearing && now) now->viewWillAppear(false);
        // The old view is taken out only if it still lies in the content view, so one that was
        // moved elsewhere is left alone. Asking isViewLoaded first avoids loading a view just to
        // remove it.
        if (old && old->isViewLoaded() && old->view()->superview() == content_.get()) old->view()->removeFromSuperview();
        show(now);
        if (appearing && old) old->viewDidDisappear(false);
        if (appearing && now) now->viewDidAppear(false);
    } else {
        show(now);
    }
}

void TabBarController::rebuildBar() {
    std::vector<std::shared_ptr<TabBarItem>> items;
    for (auto& c : tabs_) {
        auto& item = c->tabBarItem();
        // The bar shares ownership of the items, so each item must itself be held by a shared_ptr
        // for this to work.
        items.push_back(std::static_pointer_cast<TabBarItem>(item.shared_from_this()));
    }
    tabBar().setItems(std::move(items));
    // The selection follows the items because setItems drops an index that does not fit the new
    // list.
    tabBar().setSelectedIndex(selected_);
    TabBarController* self = this;  // the bar lives in this controller's view
    tabBar().setTapHandler([self](int i) { self->select(i, true); });
}

// Does nothing before loadView has made the content view. Calling it again for a tab already shown
// only renews its frame and the bar's layout.
void TabBarController::show(ViewController* c) {
    if (!c || !content_) return;
    const auto& v = c->view();
    v->setFrame(content_->bounds());
    v->setAutoresizingMask(ViewAutoresizingFlexibleWidth | ViewAutoresizingFlexibleHeight);
    if (v->superview() != content_.get()) content_->addSubview(v);
    // This may resize the content view for the new tab; the flexible mask set above makes the
    // tab's view follow.
    layoutBottomBar();
}

void TabBarController::loadView() {
    auto root = std::make_shared<View>(Screen::mainScreen().applicationFrame());
    root->setAutoresizingMask(ViewAutoresizingFlexibleWidth | ViewAutoresizingFlexibleHeight);
    // The root is set before the rest is built, because layoutBottomBar, reached through show,
    // works only on a loaded view.
    setView(root);
    gfx::Rect b = root->bounds();
    content_ = std::make_shared<View>(gfx::Rect(0, 0, b.width(), b.height() - TabBar::kHeight));
    content_->setAutoresizingMask(ViewAutoresizingFlexibleWidth | ViewAutoresizingFlexibleHeight);
    root->addSubview(content_);
    // tabBar() creates the bar if need be, so tabBar_ is not null when it is added below.
    tabBar().setFrame(gfx::Rect(0, b.height() - TabBar::kHeight, b.width(), TabBar::kHeight));
    root->addSubview(tabBar_);
    rebuildBar();
    show(selectedViewController());
}

// Gives the content the full height when the bar is hidden, otherwise the height less the bar: a
// root 460 points high leaves 411 or, without the bar, 460. A tab that is not a navigation
// controller never hides the bar.
void TabBarController::layoutBottomBar() {
    if (!isViewLoaded() || !content_) return;
    auto* nav = dynamic_cast<NavigationController*>(selectedViewController());
    const bool hide = nav && nav->hidesBottomBar();
    gfx::Rect b = view()->bounds();
    tabBar_->setHidden(hide);
    content_->setFrame(gfx::Rect(0, 0, b.width(), hide ? b.height() : b.height() - TabBar::kHeight));
}

void TabBarController::setSelectedIndex(int index) { select(index, false); }

void TabBarController::setSelectedViewController(ViewController* controller) {
    auto it = std::find_if(tabs_.begin(), tabs_.end(), [&](const auto& c) { return c.get() == controller; });
    if (it != tabs_.end()) select(static_cast<int>(it - tabs_.begin()), false);
}

void TabBarController::select(int index, bool fromTap) {
    if (index < 0 || index >= static_cast<int>(tabs_.size())) return;
    // Selecting the current tab ends here, so it sends no appearance calls and no observation.
    if (index == selected_) return;
    // Appearance calls and observers run foreign code that may release this controller or the old
    // tab; both are held until the end.
    auto keep = sharedAs<TabBarController>();
    ViewController* old = selectedViewController();
    auto keepOld = old ? tabs_[selected_] : nullptr;
    selected_ = index;
    ViewController* now = tabs_[index].get();
    // The bar leaves its selection to this controller, so taps and selections by code both light
    // the button here.
    tabBar().setSelectedIndex(index);
    if (isViewLoaded() && old != now) {
        bool appearing = isOnScreen();
        now->view();  // loaded before it hears of its appearance
        if (appearing && old) old->viewWillDisappear(false);
        if (appearing) now->viewWillAppear(false);
        if (old && old->isViewLoaded() && old->view()->superview() == content_.get()) old->view()->removeFromSuperview();
        show(now);
        if (appearing && old) old->viewDidDisappear(false);
        if (appearing) now->viewDidAppear(false);
    } else if (isViewLoaded()) {
        show(now);
    }
    // Observers are told last, when the new tab is already selected and, if the view is loaded, in
    // place.
    if (fromTap) didChangeValueForKey(kSelectedViewControllerKey, tabs_[index]);
}

void TabBarController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    if (auto* s = selectedViewController()) s->viewWillAppear(animated);
}

void TabBarController::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    if (auto* s = selectedViewController()) s->viewDidAppear(animated);
}

void TabBarController::viewWillDisappear(bool animated) {
    ViewController::viewWillDisappear(animated);
    if (auto* s = selectedViewController()) s->viewWillDisappear(animated);
}

void TabBarController::viewDidDisappear(bool animated) {
    ViewController::viewDidDisappear(animated);
    if (auto* s = selectedViewController()) s->viewDidDisappear(animated);
}

bool TabBarController::shouldAutorotateToInterfaceOrientation(InterfaceOrientation o) {
    if (auto* s = selectedViewController()) return s->shouldAutorotateToInterfaceOrientation(o);
    return ViewController::shouldAutorotateToInterfaceOrientation(o);
}

// Asks down the chain of children, so the answer may lie deeper than the tab itself; without a tab
// it is this controller.
ViewController* TabBarController::visibleChild() {
    auto* s = selectedViewController();
    return s ? s->visibleChild() : this;
}

}  // namespace ui
