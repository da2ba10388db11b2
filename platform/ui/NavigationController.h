#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/Application.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/ViewController.h"

namespace ui {

// A stack of screens under a navigation bar (the original's UINavigationController).
// Push while on screen: the old top hears will-disappear, the new one will-appear, both
// views slide for 0.35 s, then the old one hears did-disappear and the new one did-appear;
// a pop mirrors it. A pop on the root does nothing. An operation during a slide first
// completes the slide in progress. While a slide runs the application takes no touches.
class NavigationController : public ViewController {
public:
    static constexpr double kTransitionDuration = 0.35;
    static constexpr double kBarDuration = 0.2;

    NavigationController();
    // The original's initWithRootViewController:; a null root pushes nothing.
    explicit NavigationController(std::shared_ptr<ViewController> root);
    ~NavigationController() override;

    const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return stack_; }
    void setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool animated = false);
    ViewController* topViewController() const { return stack_.empty() ? nullptr : stack_.back().get(); }
    // The top screen, or the modal it presents.
    ViewController* visibleViewController() const;

    void pushViewControllerAnimated(std::shared_ptr<ViewController> controller, bool animated);
    // The screen taken off, or null on the root.
    std::shared_ptr<ViewController> popViewControllerAnimated(bool animated);
    std::vector<std::shared_ptr<ViewController>> popToRootViewControllerAnimated(bool animated);
    std::vector<std::shared_ptr<ViewController>> popToViewControllerAnimated(ViewController* controller,
                                                                             bool animated);

    // The bar: made with the controller's view, of the class its interface file chose.
    NavigationBar& navigationBar();
    // The bar to use (an interface file's choice), before the view loads.
    void setNavigationBar(std::shared_ptr<NavigationBar> bar);
    bool isNavigationBarHidden() const { return barHidden_; }
    void setNavigationBarHidden(bool hidden, bool animated = false);
    // Where the screens' views go.
    View* contentView() const { return content_.get(); }
    // Whether a slide runs.
    bool isInTransition() const { return transition_ != nullptr; }

    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    bool shouldAutorotateToInterfaceOrientation(InterfaceOrientation orientation) override;
    ViewController* visibleChild() override;

    // Whether a screen pushed with hidesBottomBarWhenPushed is on the stack: the bar below
    // stays hidden while it, or any screen above it, is shown. The root was never pushed.
    bool hidesBottomBar() const;
    // Tells the stack's owner that the top changed (the tab bar controller follows
    // hidesBottomBar).
    void setTopChangedHandler(std::function<void()> handler) { topChanged_ = std::move(handler); }

private:
    struct Transition {
        std::shared_ptr<ViewController> from, to;
        bool animated;
        bool appearing;
        bool fromLeaves;  // the old top leaves the stack (a pop)
        std::unique_ptr<InteractionPause> pause;  // while the slide runs
    };
    void adopt(const std::shared_ptr<ViewController>& controller);
    void release(const std::shared_ptr<ViewController>& controller);
    void transition(std::shared_ptr<ViewController> from, std::shared_ptr<ViewController> to, bool animated,
                    bool forward, bool fromLeaves);
    void finishTransition();
    void layoutBar(bool animated);
    void updateBar();
    gfx::Rect contentFrame() const;
    // How far the visible status bar reaches into this controller's view.
    float statusBarOverlap() const;
    friend class NavigationRootView;
    void followStatusBar();

    std::vector<std::shared_ptr<ViewController>> stack_;
    std::shared_ptr<NavigationBar> bar_;
    std::shared_ptr<View> content_;
    bool barHidden_ = false;
    float statusBarInset_ = 0;
    std::weak_ptr<class NavigationRootView> root_;  // owned through view(); told when this goes
    std::unique_ptr<Transition> transition_;
    std::function<void()> topChanged_;
    unsigned serial_ = 0;
};

using NavigationControllerPtr = std::shared_ptr<NavigationController>;

}  // namespace ui
