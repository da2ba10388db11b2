#include "shell/TabBarController.h"

#include "kit/SoundCall.h"
#include "kit/UIViewTornsval.h"
#include "kit/ViewController.h"
#include "platform/ui/NavigationController.h"

TabBarController::TabBarController() = default;

TabBarController::~TabBarController() { stopObserving(); }

void TabBarController::startObserving() {
    if (observing_) return;
    observing_ = true;
    TabBarController* self = this;  // the registration ends in stopObserving, at the latest in the destructor
    addObserver(this, kSelectedViewControllerKey,
                [self](const fnd::ObservedChange& change) {
                    self->observeValueForKeyPathOfObjectChangeContext(change.key, change.object, change, nullptr);
                });
}

void TabBarController::stopObserving() {
    if (!observing_) return;
    observing_ = false;
    removeObserver(this, kSelectedViewControllerKey);
}

void TabBarController::loadView() {
    ui::TabBarController::loadView();
    reloadCustomTabBar();
    startObserving();
}

void TabBarController::viewDidUnload() {
    ui::TabBarController::viewDidUnload();
    stopObserving();
    // The platform's tab bar outlives the view here; the bar leaves it now, so the next
    // load leaves exactly one drawn bar in it.
    if (auto bar = customTabBar()) bar->removeFromSuperview();
    customTabBar_.reset();
}

void TabBarController::observeValueForKeyPathOfObjectChangeContext(const std::string& keyPath, const fnd::Observable*,
                                                                   const fnd::ObservedChange&, void*) {
    if (keyPath != kSelectedViewControllerKey) return;
    auto bar = customTabBar();
    if (!bar) return;
    if (bar->selectedIndex() != selectedIndex()) playEffectVolume(kTabSound, kTabSoundVolume);
    bar->setSelectedIndex(selectedIndex());
}

void TabBarController::setViewControllers(std::vector<std::shared_ptr<ui::ViewController>> controllers) {
    ui::TabBarController::setViewControllers(std::move(controllers));
    reloadCustomTabBar();
}

void TabBarController::setSelectedIndex(int index) {
    ui::TabBarController::setSelectedIndex(index);
    if (auto bar = customTabBar()) bar->setSelectedIndex(index);
}

void TabBarController::reloadCustomTabBar() {
    if (auto old = customTabBar()) old->removeFromSuperview();

    std::vector<std::shared_ptr<CustomTabBarItem>> items;
    for (const auto& controller : viewControllers()) {
        ui::ViewController* screen = controller.get();
        if (auto* nav = dynamic_cast<ui::NavigationController*>(screen))
            screen = nav->viewControllers().empty() ? nullptr : nav->viewControllers().front().get();
        std::shared_ptr<CustomTabBarItem> item;
        if (auto* base = dynamic_cast<::ViewController*>(screen)) item = base->customTabBarItem();
        if (!item) item = CustomTabBarItem::tabBarItemWithTitleImageSelectedImage("<nil>", nullptr, nullptr);
        items.push_back(std::move(item));
    }

    auto bar = std::make_shared<CustomTabBar>(std::move(items));
    customTabBar_ = bar;
    // Asking for the view may load it, and loading builds a bar of its own; that one, stored
    // last, is already in the tab bar and stays: this one would be a second bar.
    const float viewWidth = width(*view());
    if (customTabBar() != bar) return;
    setWidth(*bar, viewWidth);
    bar->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleTopMargin);
    bar->setSelectedIndex(selectedIndex());
    tabBar().addSubview(bar);
}

void TabBarController::setTabBarHidden(bool hidden) {
    auto bar = customTabBar();
    if (!bar || !bar->tabbarForeground()) return;
    std::shared_ptr<ui::View> cover = bar->tabbarForeground();
    ui::View::animateWithDurationAnimations(kCoverDuration, [cover, hidden] { cover->setAlpha(hidden ? 1.0f : 0.0f); });
}
