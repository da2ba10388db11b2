/*
 * Swaps two full-screen containers inside one root view as the device turns. A device notification
 * is reduced to a stored orientation, a check decides whether the swap may happen, and one of two
 * branches then takes one container out, puts the other in and makes the hosted controllers'
 * appearance calls around each step. The containers are made in the constructor, and loadView
 * fills them from the hosted controllers, which must be set by then. Both branches take
 * superview() as the record of which face is shown, so running one twice does not repeat the
 * appearance calls.
 */
#include "graph/MainController.h"

#include <algorithm>

#include "kit/UIViewTornsval.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "screens/DrinkController.h"
#include "shell/TabBarController.h"

namespace {

// The two faces keep the sizes they had at creation, whichever way the root view is
// turned when they are measured.
gfx::Size portraitSize(const ui::View& root) {
    const float w = width(root), h = height(root);
    return {std::min(w, h), std::max(w, h)};
}

}  // namespace

MainController::MainController() {
    const gfx::Rect screen = ui::Screen::mainScreen().bounds();
    // Width and height are swapped because this face lies sideways: a 320 x 480 screen gives a 480
    // x 320 container.
    graphContainerView_ = std::make_shared<ui::View>(gfx::Rect(0, 0, screen.height(), screen.width()));
    graphContainerView_->setBackgroundColor(gfx::Color::black());
    tabBarContainerView_ = std::make_shared<ui::View>(screen);
    tabBarContainerView_->setBackgroundColor(gfx::Color::black());
    tabBarContainerView_->setAutoresizesSubviews(true);
    currentInterfaceOrientation_ = kPortrait;

    // Paired with the end call in the destructor. The observer's closure holds a bare this, so the
    // registration must not outlive the object.
    ui::Device::currentDevice().beginGeneratingDeviceOrientationNotifications();
    fnd::NotificationCenter::defaultCenter().addObserver(
        this, ui::kDeviceOrientationDidChangeNotification, nullptr,
        [this](const fnd::Notification& notification) { deviceOrientationDidChange(notification); });
    setWantsFullScreenLayout(true);
}

MainController::~MainController() {
    fnd::NotificationCenter::defaultCenter().removeObserver(this);
    ui::Device::currentDevice().endGeneratingDeviceOrientationNotifications();
    fnd::RunLoop::main().cancelPreviousPerformRequests(this);
}

void MainController::loadView() {
    // Under the status bar, the whole screen.
    setView(std::make_shared<ui::View>(ui::Screen::mainScreen().bounds()));
    auto& root = *view();
    root.setBackgroundColor(gfx::Color::black());

    storedPortraitImageView_ = std::make_shared<ui::ImageView>(gfx::Rect(0, 0, 320, 480));
    storedPortraitImageView_->setUserInteractionEnabled(false);
    root.insertSubviewAtIndex(storedPortraitImageView_, 0);

    if (tabBarController_) tabBarController_->setWantsFullScreenLayout(false);

    // The containers do not belong to one root view, so a second load would find the views of the
    // first still in them.
    removeAllSubviews(*tabBarContainerView_);
    if (tabBarController_) {
        const auto& tabs = tabBarController_->view();
        // The tab interface does not want the full screen: like a window's root controller
        // that does not, it lies below the status bar, which is shown while it is.
        tabs->setFrame(tabBarController_->frameInScreenTopBounds(tabBarContainerView_->bounds()));
        tabBarContainerView_->addSubview(tabs);
    }

    removeAllSubviews(*graphContainerView_);
    if (graphController_) {
        const auto& graph = graphController_->view();
        graph->setFrame(graphContainerView_->bounds());
        graphContainerView_->addSubview(graph);
    }
    graphContainerView_->setClipsToBounds(true);

    // The check is skipped because a fresh root needs one of the faces whatever the tabs are
    // showing. If landscape was stored before the load, this puts in the graph.
    updateViewForCurrentInterfaceOrientationCheckCurrentController(false);
}

void MainController::deviceOrientationDidChange(const fnd::Notification&) {
    switch (ui::Device::currentDevice().orientation()) {
        case ui::DeviceOrientation::Portrait: setCurrentInterfaceOrientation(kPortrait); break;
        case ui::DeviceOrientation::LandscapeLeft:
        case ui::DeviceOrientation::LandscapeRight: setCurrentInterfaceOrientation(kLandscape); break;
        default: break;  // upside down, face up or down, unknown: the current face stays
    }
}

void MainController::setCurrentInterfaceOrientation(int orientation) {
    // Repeats stop here, also after a turn that was stored but not shown: if 3 was stored while
    // another screen was open, a second landscape notice changes nothing, and portrait has to be
    // stored in between before 3 is tried again.
    if (orientation == currentInterfaceOrientation_) return;
    currentInterfaceOrientation_ = orientation;
    updateViewForCurrentInterfaceOrientationCheckCurrentController(true);
}

void MainController::updateViewForCurrentInterfaceOrientationCheckCurrentController(bool check) {
    // The per-mille test guards the way into the graph; the second condition lets the way back
    // through even when that test fails.
    if (check && !currentViewControllerIsOfClassAddDrinkController() && !isTurningBackFromTheGraph()) return;
    // Before the view exists there is nothing to swap; loading it shows the right face.
    if (!isViewLoaded()) return;
    if (currentInterfaceOrientation_ == kPortrait || currentInterfaceOrientation_ == kPortraitUpsideDown)
        portraitBranch();
    else
        landscapeBranch();
}

void MainController::portraitBranch() {
    auto& root = *view();
    ui::Application::shared().setStatusBarHidden(false, false);
    // Both places that assign this pointer set it to the tabs, so the per-mille test and the
    // forwarded appearance calls go to the tab interface even while the graph is showing.
    currentViewController_ = tabBarController_;

    if (graphContainerView_->superview()) {
        // The will-call comes while the container is still in the root, the did-call once it has
        // left; the other swaps keep the same order.
        if (graphController_) graphController_->viewWillDisappear(false);
        graphContainerView_->removeFromSuperview();
        if (graphController_) graphController_->viewDidDisappear(false);
    }
    if (!tabBarContainerView_->superview()) {
        if (tabBarController_) tabBarController_->viewWillAppear(false);
        const gfx::Size size = portraitSize(root);
        tabBarContainerView_->setFrame(gfx::Rect(0, 0, size.width, size.height));
        root.addSubview(tabBarContainerView_);
        if (tabBarController_) tabBarController_->viewDidAppear(false);
    }

    storedPortraitImageView_->setHidden(false);
    // The tab container may just have been added on top, so the snapshot has to be raised to cover
    // it. It stays there until a() hides it.
    root.bringSubviewToFront(storedPortraitImageView_.get());

    // Never cancelled: a turn back to landscape meanwhile lets them run behind the graph.
    for (double delay : {kFirstReselection, kSecondReselection}) {
        fnd::RunLoop::main().performAfterDelay(shared_from_this(), "a", delay,
                                               [](fnd::Object& target) { static_cast<MainController&>(target).a(); });
    }
}

void MainController::landscapeBranch() {
    auto& root = *view();
    // Drawn before the container leaves the root, so the picture shows the tabs as they stand at
    // the turn. portraitBranch lays it over them on the way back.
    storedPortraitImageView_->setImage(renderAsImage(*tabBarContainerView_));

    if (tabBarContainerView_->superview()) {
        if (tabBarController_) tabBarController_->viewWillDisappear(false);
        tabBarContainerView_->removeFromSuperview();
        if (tabBarController_) tabBarController_->viewDidDisappear(false);
    }
    if (!graphContainerView_->superview()) {
        if (graphController_) graphController_->viewWillAppear(false);
        const gfx::Size size = portraitSize(root);
        graphContainerView_->setBounds(gfx::Rect(0, 0, size.height, size.width));
        root.addSubview(graphContainerView_);
        if (graphController_) graphController_->viewDidAppear(false);
    }
    ui::Application::shared().setStatusBarHidden(true, false);
}

void MainController::a() {
    auto* tabs = dynamic_cast<ui::TabBarController*>(tabBarController_.get());
    // Hidden before the type check, so the cover comes off even when there is no tab bar
    // controller to reselect.
    storedPortraitImageView_->setHidden(true);
    if (!tabs) return;
    const int i = tabs->selectedIndex();
    // Goes by way of another tab, so that coming back is a real change of selection: from 0 it
    // goes to 1 and back to 0, from 2 it goes to 0 and back to 2.
    tabs->setSelectedIndex(i == 0 ? 1 : 0);
    tabs->setSelectedIndex(i);
}

bool MainController::currentViewControllerIsOfClassTabbarController() {
    // The weak pointer is null before the first portraitBranch and after its controller has gone.
    // It then falls back to the present tab controller, so this test can change state.
    if (!currentViewController_.lock()) currentViewController_ = tabBarController_;
    return dynamic_cast<TabBarController*>(currentViewController_.lock().get()) != nullptr;
}

bool MainController::currentViewControllerIsOfClassAddDrinkController() {
    if (!currentViewControllerIsOfClassTabbarController()) return false;
    auto current = currentViewController_.lock();
    if (current->modalViewController()) return false;
    return currentViewControllerIsOfClassDrinkController();
}

bool MainController::currentViewControllerIsOfClassDrinkController() {
    if (!currentViewControllerIsOfClassTabbarController()) return false;
    // The tab test above leaves currentViewController_ non-null. The visible screen is looked for
    // in the selected tab's navigation stack, and a tab without a navigation controller fails the
    // test.
    auto* tabs = dynamic_cast<ui::TabBarController*>(currentViewController_.lock().get());
    auto* nav = dynamic_cast<ui::NavigationController*>(tabs->selectedViewController());
    if (!nav) return false;
    return dynamic_cast<DrinkController*>(nav->visibleViewController()) != nullptr;
}

void MainController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    if (auto current = currentViewController_.lock()) current->viewWillAppear(animated);
}

void MainController::viewDidAppear(bool animated) {
    ui::ViewController::viewDidAppear(animated);
    if (auto current = currentViewController_.lock()) current->viewDidAppear(animated);
}

void MainController::viewWillDisappear(bool animated) {
    ui::ViewController::viewWillDisappear(animated);
    if (auto current = currentViewController_.lock()) current->viewWillDisappear(animated);
}

void MainController::viewDidDisappear(bool animated) {
    ui::ViewController::viewDidDisappear(animated);
    if (auto current = currentViewController_.lock()) current->viewDidDisappear(animated);
}

bool MainController::isTurningBackFromTheGraph() const {
    const bool portrait =
        currentInterfaceOrientation_ == kPortrait || currentInterfaceOrientation_ == kPortraitUpsideDown;
    return portrait && graphContainerView_->superview();
}

bool MainController::shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation orientation) {
    // Back to portrait is never refused while the root view stands sideways: the tabs must
    // come back even when the per-mille screen was covered meanwhile.
    if (orientation == ui::InterfaceOrientation::Portrait && interfaceOrientation() != orientation) return true;
    // Portrait gets here too when the window already stands upright, so off the per-mille screen
    // the answer is then false for portrait as well.
    if (!currentViewControllerIsOfClassAddDrinkController()) return false;
    return orientation != ui::InterfaceOrientation::PortraitUpsideDown;
}
