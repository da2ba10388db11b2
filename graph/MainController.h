#pragma once

#include <memory>

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

// The window's root view controller. It holds the two faces of the app: the portrait
// container with the whole tab interface and the landscape container with the live graph.
//
// It follows the device itself: turned to landscape while the per-mille screen is the
// visible screen of the selected tab and nothing is presented modally, it puts the live
// graph in place of the tab interface and hides the status bar; turned back to portrait,
// it puts the tab interface back, covers it for a moment with a picture of how it looked,
// and then selects the current tab anew (1.0 s and again 2.0 s after every entry into
// portrait, launch included). Everywhere else the whole interface stays in portrait: it
// alone decides which turns the window follows.
//
// The two hosted controllers get their appearance calls from here, by hand: the one shown
// hears them when it is swapped in or out, and the tab interface also hears this
// controller's own. Creation: plain construction, then setGraphController and
// setTabBarController, then the window takes it as its root.
class MainController : public ui::ViewController {
public:
    static constexpr int kPortrait = 1;
    static constexpr int kPortraitUpsideDown = 2;
    static constexpr int kLandscape = 3;
    static constexpr double kFirstReselection = 1.0;
    static constexpr double kSecondReselection = 2.0;

    MainController();
    ~MainController() override;

    const std::shared_ptr<ui::ViewController>& tabBarController() const { return tabBarController_; }
    void setTabBarController(std::shared_ptr<ui::ViewController> controller) {
        tabBarController_ = std::move(controller);
    }
    const std::shared_ptr<ui::ViewController>& graphController() const { return graphController_; }
    void setGraphController(std::shared_ptr<ui::ViewController> controller) {
        graphController_ = std::move(controller);
    }

    // Builds the root view: the snapshot view and both containers, then shows the tab
    // interface.
    void loadView() override;

    // Portrait gives 1, either landscape 3; any other orientation changes nothing.
    void deviceOrientationDidChange(const fnd::Notification& notification);
    // Stores the orientation and swaps the faces when the per-mille screen allows it. The
    // new value stays stored even when nothing is swapped.
    void setCurrentInterfaceOrientation(int orientation);
    int currentInterfaceOrientation() const { return currentInterfaceOrientation_; }
    void updateViewForCurrentInterfaceOrientationCheckCurrentController(bool check);
    // The delayed re-selection: hides the snapshot and selects another tab and then the
    // current one again.
    void a();

    // The per-mille test: the tab interface shows nothing modally and the visible screen
    // of its selected tab is the per-mille screen.
    bool currentViewControllerIsOfClassAddDrinkController();
    bool currentViewControllerIsOfClassTabbarController();
    // The per-mille test without its modal condition.
    bool currentViewControllerIsOfClassDrinkController();

    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    // Portrait and both landscapes, only while the per-mille test holds.
    bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation orientation) override;
    bool shouldAutorotate() { return currentViewControllerIsOfClassAddDrinkController(); }
    bool automaticallyForwardAppearanceAndRotationMethodsToChildViewControllers() const { return false; }

    // ---- What a caller can see
    const std::shared_ptr<ui::View>& tabBarContainerView() const { return tabBarContainerView_; }
    const std::shared_ptr<ui::View>& graphContainerView() const { return graphContainerView_; }
    const std::shared_ptr<ui::ImageView>& storedPortraitImageView() const { return storedPortraitImageView_; }
    // The controller that hears the forwarded appearance calls, or null.
    std::shared_ptr<ui::ViewController> currentViewController() const { return currentViewController_.lock(); }

private:
    // The phone is back in portrait while the graph is still shown. The per-mille screen
    // may have been covered behind the graph (the add button pushes the editor at the end
    // of its closing animation, which a turn can overtake); the tabs come back all the same.
    bool isTurningBackFromTheGraph() const;
    void portraitBranch();
    void landscapeBranch();

    std::shared_ptr<ui::ViewController> tabBarController_;
    std::shared_ptr<ui::ViewController> graphController_;
    std::shared_ptr<ui::View> tabBarContainerView_;
    std::shared_ptr<ui::View> graphContainerView_;
    int currentInterfaceOrientation_ = kPortrait;
    std::weak_ptr<ui::ViewController> currentViewController_;
    std::shared_ptr<ui::ImageView> storedPortraitImageView_;
};
