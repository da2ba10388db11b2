#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Object.h"
#include "platform/ui/Device.h"
#include "platform/ui/View.h"

namespace ui {

class NavigationController;
class NavigationItem;
class TabBarController;
class TabBarItem;
class Window;

// The original's interface orientations: 1 portrait, 2 upside down, 3 landscape right
// (device turned left), 4 landscape left.
enum class InterfaceOrientation {
    Portrait = 1,
    PortraitUpsideDown = 2,
    LandscapeRight = 3,
    LandscapeLeft = 4,
};
bool isLandscape(InterfaceOrientation orientation);

enum class ModalTransitionStyle { CoverVertical = 0, FlipHorizontal = 1, CrossDissolve = 2 };

// One screen's controller (the original's UIViewController).
//
// The view loads lazily, on the first view(): loadView makes it (from the interface file
// named in the constructor, whose owner is this controller and whose "view" outlet gives
// the view; a plain view when no name is given), then viewDidLoad runs.
//
// Appearance calls come from whoever puts the view on screen: the window for its root
// controller, navigation and tab bar controllers for their children, modal presentation,
// or a container controller of the app by hand. The base implementations record whether
// the controller is on screen; overrides call them.
class ViewController : public fnd::Object {
public:
    static constexpr double kModalDuration = 0.3;
    static constexpr double kFlipDuration = 0.5;

    // The original's initWithNibName:bundle: (the main bundle is the only one).
    explicit ViewController(std::string nibName = {});
    ~ViewController() override;

    const std::string& nibName() const { return nibName_; }

    // ---- View
    const std::shared_ptr<View>& view();
    bool isViewLoaded() const { return view_ != nullptr; }
    void setView(std::shared_ptr<View> view);
    virtual void loadView();
    virtual void viewDidLoad() {}
    virtual void viewDidUnload() {}
    virtual void awakeFromNib() {}
    // Memory warnings have no cause here; tests use this to go through an unload: the view
    // is released (when it is not in a window) and viewDidUnload runs.
    void simulateMemoryWarning();
    virtual void didReceiveMemoryWarning();

    // ---- Appearance
    virtual void viewWillAppear(bool animated);
    virtual void viewDidAppear(bool animated);
    virtual void viewWillDisappear(bool animated);
    virtual void viewDidDisappear(bool animated);
    // Between will-appear and will-disappear.
    bool isOnScreen() const { return onScreen_; }

    // ---- Items and relations
    const std::string& title() const { return title_; }
    virtual void setTitle(std::string title);
    NavigationItem& navigationItem();
    std::shared_ptr<NavigationItem> navigationItemPtr();
    TabBarItem& tabBarItem();
    // The containers up the chain, or null.
    NavigationController* navigationController() const;
    TabBarController* tabBarController() const;
    // The container holding this controller, or (for a modal one) the presenting one.
    ViewController* parentViewController() const;
    void setParentViewController(ViewController* parent);

    bool hidesBottomBarWhenPushed() const { return hidesBottomBarWhenPushed_; }
    void setHidesBottomBarWhenPushed(bool hides) { hidesBottomBarWhenPushed_ = hides; }
    bool wantsFullScreenLayout() const { return wantsFullScreenLayout_; }
    void setWantsFullScreenLayout(bool wants) { wantsFullScreenLayout_ = wants; }
    // Where this controller's view goes in a container of the given bounds at the top of the
    // screen: all of it, or the part below a visible status bar unless it wants the full screen.
    gfx::Rect frameInScreenTopBounds(const gfx::Rect& bounds) const;

    // ---- Modal presentation
    ViewController* modalViewController() const { return modal_.get(); }
    ModalTransitionStyle modalTransitionStyle() const { return transitionStyle_; }
    void setModalTransitionStyle(ModalTransitionStyle style) { transitionStyle_ = style; }
    // The presented screen covers the window; the covered screens hear disappearance now and
    // appearance again on dismissal. Presenting while a modal is shown does nothing.
    void presentModalViewControllerAnimated(std::shared_ptr<ViewController> controller, bool animated);
    // Dismisses this controller's modal; sent to a controller that presents nothing (the
    // modal itself, or a screen inside a presented navigation stack), the nearest one up
    // its chain of containers and presenters that does.
    void dismissModalViewControllerAnimated(bool animated);
    // The last presented modal whose view is in the window, or null.
    static ViewController* topModalInWindow(const Window* window);

    // ---- Rotation
    // Portrait only, by default.
    virtual bool shouldAutorotateToInterfaceOrientation(InterfaceOrientation orientation);
    InterfaceOrientation interfaceOrientation() const { return orientation_; }
    void setInterfaceOrientationValue(InterfaceOrientation o) { orientation_ = o; }

    // The controller whose view is shown on top inside this one (itself for a plain screen).
    virtual ViewController* visibleChild() { return this; }

private:
    void finishPresentation(const std::shared_ptr<ViewController>& modal, bool animated);

    std::string nibName_;
    std::shared_ptr<View> view_;
    bool loading_ = false;
    bool onScreen_ = false;
    std::string title_;
    std::shared_ptr<NavigationItem> navigationItem_;
    std::shared_ptr<TabBarItem> tabBarItem_;
    ViewController* parent_ = nullptr;  // the parent owns this controller and clears this when letting go
    std::shared_ptr<ViewController> modal_;
    ModalTransitionStyle transitionStyle_ = ModalTransitionStyle::CoverVertical;
    bool hidesBottomBarWhenPushed_ = false;
    bool wantsFullScreenLayout_ = false;
    InterfaceOrientation orientation_ = InterfaceOrientation::Portrait;
};

using ViewControllerPtr = std::shared_ptr<ViewController>;

}  // namespace ui
