#pragma once

#include <memory>
#include <vector>

#include "platform/foundation/Observable.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/ViewController.h"

namespace ui {

// Tabs of screens over a tab bar (the original's UITabBarController). While it is on
// screen it forwards its appearance calls to the selected tab, and a change of tab sends
// the old tab disappearance and the new one appearance. A tap on a tab button selects that
// tab and raises the "selectedViewController" observation; a selection made by code does
// not raise it; a tap on the selected tab does nothing. The bar hides, and the tab's screens
// reach down to the bottom, while the selected tab's stack holds a screen pushed with
// hidesBottomBarWhenPushed.
class TabBarController : public ViewController, public fnd::Observable {
public:
    static constexpr const char* kSelectedViewControllerKey = "selectedViewController";

    TabBarController();
    ~TabBarController() override;

    const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return tabs_; }
    virtual void setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers);
    int selectedIndex() const { return selected_; }
    virtual void setSelectedIndex(int index);
    ViewController* selectedViewController() const;
    virtual void setSelectedViewController(ViewController* controller);

    TabBar& tabBar();
    View* contentView() const { return content_.get(); }

    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    bool shouldAutorotateToInterfaceOrientation(InterfaceOrientation orientation) override;
    ViewController* visibleChild() override;

private:
    void select(int index, bool fromTap);
    void rebuildBar();
    void layoutBottomBar();
    void show(ViewController* controller);

    std::vector<std::shared_ptr<ViewController>> tabs_;
    int selected_ = 0;
    std::shared_ptr<TabBar> tabBar_;
    std::shared_ptr<View> content_;
};

}  // namespace ui
