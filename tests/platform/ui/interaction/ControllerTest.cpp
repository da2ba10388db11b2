/*
 * Follows view controllers through loading, appearance, navigation stacks, modal presentation,
 * tabs, rotation and the blocking of touches during transitions. Screens write their callbacks to
 * one shared log, so a test can compare the order of calls across several controllers. An animated
 * change logs its "will" calls at once and its "did" calls when test::runFor has carried the clock
 * past the end, whereas an unanimated one logs both before returning. The later tests use a strip
 * in front of the window to see whether touches get through, and views that count their drawing to
 * see when it takes place.
 */
#include <gtest/gtest.h>

#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "platform/graphics/Context.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TabBarController.h"
#include "tests/platform/ui/interaction/Interaction.h"
#include "tests/platform/ui/interaction/Screens.h"

namespace {

using namespace ui;
using itest::LoggingScreen;
using Log = std::vector<std::string>;

// The screens made here share one log and keep a pointer to it. An entry is the screen's name and
// the callback; the digit after an appearance call is its animated flag, so "A willAppear 1"
// belongs to an animated change.
class ControllerTest : public ::testing::Test {
protected:
    void SetUp() override { window = itest::makeWindow(); }
    std::shared_ptr<LoggingScreen> screen(const std::string& name) { return std::make_shared<LoggingScreen>(name, &log); }
    std::shared_ptr<Window> window;
    Log log;
};

TEST_F(ControllerTest, ViewLoadsLazilyOnceAndTheRootHearsAppearance) {
    auto a = screen("A");
    EXPECT_FALSE(a->isViewLoaded());
    EXPECT_TRUE(log.empty());
    // Becoming the root is what first asks for the view. It is loaded, put in the window and told
    // of its appearance within this call, unanimated.
    window->setRootViewController(a);
    EXPECT_TRUE(a->isViewLoaded());
    EXPECT_EQ(log, (Log{"A loadView", "A viewDidLoad", "A willAppear 0", "A didAppear 0"}));
    EXPECT_EQ(a->view()->superview(), window.get());
    EXPECT_EQ(a->view()->frame(), gfx::Rect(0, 20, 320, 460));  // below the status bar

    // Unloading has no cause here; the test hook goes through it for a view off screen.
    auto b = screen("B");
    // Asking for the view is enough to load it. It is in no window, and that is what allows it to
    // be unloaded below.
    b->view();
    log.clear();
    b->simulateMemoryWarning();
    EXPECT_FALSE(b->isViewLoaded());
    EXPECT_EQ(log, Log{"B viewDidUnload"});
    a->simulateMemoryWarning();  // in the window: stays
    // A view in a window survives the warning, since unloading it would take the visible screen
    // away.
    EXPECT_TRUE(a->isViewLoaded());
}

TEST_F(ControllerTest, PushAndPopSendAppearanceInTheGuideOrderAroundTheSlide) {
    auto a = screen("A"), b = screen("B");
    auto nav = std::make_shared<NavigationController>(a);
    window->setRootViewController(nav);
    log.clear();

    nav->pushViewControllerAnimated(b, true);
    // The new view is loaded before any appearance call, and the screen that leaves hears first.
    // The "did" calls are still to come.
    EXPECT_EQ(log, (Log{"B loadView", "B viewDidLoad", "A willDisappear 1", "B willAppear 1"}));
    EXPECT_EQ(b->navigationController(), nav.get());
    // The two waits of 0.2 s bracket the slide: it must be running after the first and over after
    // the second.
    test::runFor(0.2);
    EXPECT_EQ(log.size(), 4u);  // the slide is still running
    EXPECT_TRUE(nav->isInTransition());
    test::runFor(0.2);
    EXPECT_EQ(log, (Log{"B loadView", "B viewDidLoad", "A willDisappear 1", "B willAppear 1", "A didDisappear 1",
                        "B didAppear 1"}));
    EXPECT_EQ(b->view()->frame(), nav->contentView()->bounds());
    // The covered screen's view leaves the hierarchy once the slide ends; the controller itself
    // stays on the stack.
    EXPECT_EQ(a->view()->superview(), nullptr);
    EXPECT_EQ(nav->topViewController(), b.get());

    log.clear();
    // The popped controller is returned at once although its view is still sliding out.
    auto popped = nav->popViewControllerAnimated(true);
    EXPECT_EQ(popped, b);
    test::runFor(0.4);
    EXPECT_EQ(log, (Log{"B willDisappear 1", "A willAppear 1", "B didDisappear 1", "A didAppear 1"}));
    EXPECT_EQ(b->navigationController(), nullptr);

    log.clear();
    // A pop with only the root left returns null, starts no transition and sends no callbacks.
    EXPECT_EQ(nav->popViewControllerAnimated(true), nullptr);  // the root stays
    test::runFor(0.4);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(nav->viewControllers().size(), 1u);
}

TEST_F(ControllerTest, OperationDuringASlideCompletesTheSlideFirst) {
    auto a = screen("A"), b = screen("B"), c = screen("C");
    auto nav = std::make_shared<NavigationController>(a);
    window->setRootViewController(nav);
    nav->pushViewControllerAnimated(b, true);
    // Stops partway through the first slide, whose "did" calls are therefore still owed.
    test::runFor(0.1);
    log.clear();
    nav->pushViewControllerAnimated(c, false);
    // The owed calls come first and keep the flag 1 of their own slide; only then is C loaded and
    // the unanimated push run with flag 0. Without that order B would be told it disappears before
    // it had appeared.
    EXPECT_EQ(log, (Log{"A didDisappear 1", "B didAppear 1", "C loadView", "C viewDidLoad", "B willDisappear 0",
                        "C willAppear 0", "B didDisappear 0", "C didAppear 0"}));
}

TEST_F(ControllerTest, BackButtonPopsAndTheBarShowsTheTopItem) {
    auto a = screen("A"), b = screen("B");
    // The screen's own title and the title of its navigation item both feed the bar: A's names the
    // back button, B's is shown in the middle.
    a->setTitle("Första");
    b->navigationItem().setTitle("Andra");
    auto nav = std::make_shared<NavigationController>(a);
    window->setRootViewController(nav);
    nav->pushViewControllerAnimated(b, false);
    NavigationBar& bar = nav->navigationBar();
    ASSERT_NE(bar.titleLabel(), nullptr);
    EXPECT_EQ(bar.titleLabel()->text(), "Andra");
    ASSERT_NE(bar.backButton(), nullptr);
    EXPECT_EQ(bar.backButton()->currentTitle(), "Första");

    // A custom left item replaces the back button; hiding the back button leaves nothing.
    auto custom = std::make_shared<Button>(gfx::Rect(0, 0, 110, 40));
    // The item belongs to the screen on top, so the bar follows its changes at once, with no new
    // push or layout call.
    b->navigationItem().setLeftBarButtonItem(BarButtonItem::initWithCustomView(custom));
    EXPECT_EQ(bar.backButton(), nullptr);
    EXPECT_EQ(bar.leftView(), custom.get());
    // The custom view keeps its size, stands 5 points from the left and is centred in the 44 point
    // bar: (44 - 40) / 2 = 2.
    EXPECT_EQ(custom->frame(), gfx::Rect(5, 2, 110, 40));
    // Clearing the custom item brings the back button back, because there is still a screen below.
    b->navigationItem().setLeftBarButtonItem(nullptr);
    ASSERT_NE(bar.backButton(), nullptr);
    b->navigationItem().setHidesBackButton(true);
    EXPECT_EQ(bar.backButton(), nullptr);
    b->navigationItem().setHidesBackButton(false);
    ASSERT_NE(bar.backButton(), nullptr);

    // Takes a point inside the button and converts it to window coordinates, so the tap does not
    // depend on where the bar puts the button.
    gfx::Point back = bar.backButton()->convertPointToView({10, 10}, nullptr);
    itest::tap(*window, back);
    test::runFor(0.5);
    EXPECT_EQ(nav->topViewController(), a.get());
}

TEST_F(ControllerTest, NavigationBarHiddenTheLastCallWins) {
    auto nav = std::make_shared<NavigationController>(screen("A"));
    window->setRootViewController(nav);
    // Starts hiding with animation; the two calls that follow arrive while it is running. The
    // unanimated one comes last, and neither animation may move the bar again afterwards.
    nav->setNavigationBarHidden(true, true);
    test::runFor(0.05);
    nav->setNavigationBarHidden(false, true);
    nav->setNavigationBarHidden(true, false);
    test::runFor(0.5);
    EXPECT_TRUE(nav->isNavigationBarHidden());
    // Hidden means moved up by its own height of 44, and the content then takes all 460 points
    // below the status bar.
    EXPECT_EQ(nav->navigationBar().frame().y(), -44);
    EXPECT_EQ(nav->contentView()->frame(), gfx::Rect(0, 0, 320, 460));
    nav->setNavigationBarHidden(false, true);
    test::runFor(0.5);
    EXPECT_EQ(nav->navigationBar().frame().y(), 0);
    // With the bar shown, the content begins at 44 and gets 460 - 44 = 416.
    EXPECT_EQ(nav->contentView()->frame(), gfx::Rect(0, 44, 320, 416));
}

TEST_F(ControllerTest, AStackReachingUnderTheStatusBarKeepsItsBarAndScreensBelowIt) {
    auto top = screen("A");
    auto nav = std::make_shared<NavigationController>(top);
    // Set before the controller becomes the root, since the root's frame is chosen when its view
    // is placed in the window.
    nav->setWantsFullScreenLayout(true);
    window->setRootViewController(nav);
    test::runFor(0.05);
    EXPECT_EQ(nav->view()->frame(), gfx::Rect(0, 0, 320, 480));
    EXPECT_EQ(nav->navigationBar().frame().y(), 20);
    // The view covers the window, so the stack itself leaves room for the status bar: 20 + 44 = 64
    // from the top, and 480 - 64 = 416 remain.
    EXPECT_EQ(nav->contentView()->frame(), gfx::Rect(0, 64, 320, 416));
    EXPECT_EQ(top->view()->frame().size, (gfx::Size{320, 416}));
    nav->setNavigationBarHidden(true, false);
    // Hiding the navigation bar gives back its 44 points only; the 20 under the status bar stay
    // free.
    EXPECT_EQ(nav->contentView()->frame(), gfx::Rect(0, 20, 320, 460));

    // Without the status bar the whole view is the stack's again from its next appearance.
    Application::shared().setStatusBarHidden(true, false);
    // Called by hand in place of a real appearance, because that is when the stack reads the
    // status bar's state again.
    nav->viewWillAppear(false);
    EXPECT_EQ(nav->contentView()->frame(), gfx::Rect(0, 0, 320, 480));
    // The application object is shared by the whole process; left hidden, the status bar would
    // shift the frames later tests expect.
    Application::shared().setStatusBarHidden(false, false);
}

TEST_F(ControllerTest, ModalPresentationCoversTheScreensAndDismissalBringsThemBack) {
    auto a = screen("A"), m = screen("M");
    auto nav = std::make_shared<NavigationController>(a);
    window->setRootViewController(nav);
    log.clear();

    nav->presentModalViewControllerAnimated(m, true);
    EXPECT_EQ(nav->modalViewController(), m.get());
    // The presenter becomes the modal's parent, which is the link a dismissal sent to the modal
    // climbs.
    EXPECT_EQ(m->parentViewController(), nav.get());
    // The stack presents, but its top screen is the one that hears it is being covered.
    EXPECT_EQ(log, (Log{"M loadView", "M viewDidLoad", "A willDisappear 1", "M willAppear 1"}));
    test::runFor(0.4);
    EXPECT_EQ(log.size(), 6u);
    EXPECT_EQ(log[4], "A didDisappear 1");
    EXPECT_EQ(log[5], "M didAppear 1");
    EXPECT_EQ(m->view()->frame(), gfx::Rect(0, 20, 320, 460));
    // The modal's view is placed in the window itself, not inside the view of the stack that
    // presents it.
    EXPECT_EQ(m->view()->superview(), window.get());

    auto other = screen("X");
    // While a modal is up, a second presentation is ignored and the first one stays.
    nav->presentModalViewControllerAnimated(other, false);  // one at a time
    EXPECT_EQ(nav->modalViewController(), m.get());

    log.clear();
    m->dismissModalViewControllerAnimated(true);  // sent to the modal itself
    // The link is cleared as the dismissal starts, though the view is still sliding out; it leaves
    // the window only at the end.
    EXPECT_EQ(nav->modalViewController(), nullptr);
    test::runFor(0.4);
    EXPECT_EQ(log, (Log{"M willDisappear 1", "A willAppear 1", "M didDisappear 1", "A didAppear 1"}));
    EXPECT_EQ(m->view()->superview(), nullptr);
}

TEST_F(ControllerTest, AScreenInsideAPresentedStackDismissesTheWholeStack) {
    auto a = screen("A"), first = screen("F"), last = screen("L");
    window->setRootViewController(a);
    auto stack = std::make_shared<NavigationController>(first);
    // Both screens are on the stack before it is presented, so it appears with L on top and F
    // unseen.
    stack->pushViewControllerAnimated(last, false);
    a->presentModalViewControllerAnimated(stack, false);
    ASSERT_EQ(last->view()->window(), window.get());
    log.clear();

    // The request climbs from L to its stack and on to A, which presented it. The whole stack
    // goes, not just L.
    last->dismissModalViewControllerAnimated(false);
    EXPECT_EQ(a->modalViewController(), nullptr);
    EXPECT_EQ(stack->view()->superview(), nullptr);
    // Only the stack's visible screen is told that it disappears; F, lying under L, hears nothing.
    EXPECT_EQ(log, (Log{"L willDisappear 0", "A willAppear 0", "L didDisappear 0", "A didAppear 0"}));

    // With nothing presented anywhere up the chain, the request does nothing.
    log.clear();
    a->dismissModalViewControllerAnimated(true);
    // L is still on its stack, but the stack no longer has a presenter, so the climb ends without
    // effect.
    last->dismissModalViewControllerAnimated(true);
    test::runFor(0.5);
    EXPECT_TRUE(log.empty());
}

TEST_F(ControllerTest, FlipPresentationSqueezesTheCoveredScreenThenWidensTheNewOne) {
    auto a = screen("A"), m = screen("M");
    window->setRootViewController(a);
    m->setModalTransitionStyle(ModalTransitionStyle::FlipHorizontal);
    a->presentModalViewControllerAnimated(m, true);
    // The end value is set on the model when the animation starts, so the horizontal scale already
    // reads near zero while the screen is still seen narrowing.
    EXPECT_LT(a->view()->transform().a, 0.01f);  // narrowing to a line
    EXPECT_TRUE(m->view()->isHidden());
    // Past the middle of the flip: the old screen has become a line, the new one is unhidden and
    // widening.
    test::runFor(0.3);
    EXPECT_FALSE(m->view()->isHidden());
    // The squeezed screen gets its transform back while out of sight; otherwise it would still be
    // a line after the dismissal.
    EXPECT_EQ(a->view()->transform(), gfx::AffineTransform::identity());
    test::runFor(0.3);
    EXPECT_EQ(m->view()->transform(), gfx::AffineTransform::identity());
    EXPECT_EQ(log.back(), "M didAppear 1");
}

TEST_F(ControllerTest, WindowTurnsTheRootViewOnlyWhenTheRootOrTheModalOnTopAgrees) {
    auto root = screen("R");
    root->setWantsFullScreenLayout(true);
    window->setRootViewController(root);
    // A reference to the root's view pointer; the view stays the same through the turns and only
    // its bounds and transform change.
    const auto& v = root->view();

    // The cases run in sequence on one window, each starting from the orientation the one before
    // left. A refused turn changes nothing, and FaceUp and PortraitUpsideDown keep the last
    // landscape although the screen agrees to turn, so those rows repeat the values above them.
    struct Case {
        DeviceOrientation device;
        bool turns;
        gfx::Size bounds;
        float angle;
    } cases[] = {
        {DeviceOrientation::LandscapeLeft, false, {320, 480}, 0},
        {DeviceOrientation::LandscapeLeft, true, {480, 320}, std::numbers::pi_v<float> / 2},
        {DeviceOrientation::FaceUp, true, {480, 320}, std::numbers::pi_v<float> / 2},
        {DeviceOrientation::LandscapeRight, true, {480, 320}, -std::numbers::pi_v<float> / 2},
        {DeviceOrientation::PortraitUpsideDown, true, {480, 320}, -std::numbers::pi_v<float> / 2},
        {DeviceOrientation::Portrait, true, {320, 480}, 0},
    };
    for (const auto& c : cases) {
        root->turns = c.turns;
        window->handleDeviceOrientation(c.device);
        EXPECT_EQ(v->bounds().size, c.bounds) << int(c.device);
        // For a pure rotation atan2(b, a) is the angle. The sides of the bounds are swapped for
        // landscape, while the centre stays that of the 320 × 480 window.
        EXPECT_NEAR(std::atan2(v->transform().b, v->transform().a), c.angle, 1e-5) << int(c.device);
        EXPECT_EQ(v->center(), (gfx::Point{160, 240}));
    }

    // A modal on top decides instead of the root.
    auto m = screen("M");
    root->presentModalViewControllerAnimated(m, false);
    // The root still agrees to turn after the last case, but the modal does not, and its answer
    // counts.
    window->handleDeviceOrientation(DeviceOrientation::LandscapeLeft);
    EXPECT_EQ(v->bounds().size, (gfx::Size{320, 480}));
    m->turns = true;
    window->handleDeviceOrientation(DeviceOrientation::LandscapeLeft);
    EXPECT_EQ(v->bounds().size, (gfx::Size{480, 320}));
    // Device and interface orientation are opposite in landscape: with the device turned left the
    // interface is LandscapeRight.
    EXPECT_EQ(root->interfaceOrientation(), InterfaceOrientation::LandscapeRight);
}

TEST_F(ControllerTest, TouchesReachTheTurnedRootViewThroughItsTransform) {
    auto root = screen("R");
    root->setWantsFullScreenLayout(true);
    root->turns = true;
    window->setRootViewController(root);
    auto target = std::make_shared<itest::TouchRecorder>(gfx::Rect(0, 0, 100, 50));  // top left in landscape
    root->view()->addSubview(target);
    window->handleDeviceOrientation(DeviceOrientation::LandscapeLeft);
    // Turned a quarter clockwise, the landscape top-left corner lies at the window's top right.
    itest::tap(*window, {300, 20});
    EXPECT_EQ(target->heard, (std::vector<std::string>{"began", "ended"}));
}

// A root container of the app's kind: it hosts two screens' views and tells them of their
// appearance itself; nothing reaches them otherwise.
class Container : public ViewController {
public:
    // Both must be set before the container's view is first asked for, because loading it uses
    // them without a check for null.
    std::shared_ptr<ViewController> first, second;
    void loadView() override {
        // The base class creates the view that the children are added to, so it has to run first.
        ViewController::loadView();
        view()->addSubview(first->view());
        view()->addSubview(second->view());
    }
    void viewWillAppear(bool animated) override {
        ViewController::viewWillAppear(animated);
        // Only the first child is told, and only of this one call.
        first->viewWillAppear(animated);
    }
};

TEST_F(ControllerTest, ContainerSendsItsChildrenTheAppearanceCallsItChooses) {
    auto root = std::make_shared<Container>();
    root->first = screen("A");
    root->second = screen("B");
    window->setRootViewController(root);
    // Adding the views loads both screens in order. A's single appearance entry is the one the
    // container forwards; no "did" call follows, and B hears nothing of its appearance.
    EXPECT_EQ(log, (Log{"A loadView", "A viewDidLoad", "B loadView", "B viewDidLoad", "A willAppear 0"}));
    // Placing a screen's view inside another does not make that controller its parent.
    EXPECT_EQ(root->first->parentViewController(), nullptr);
}

// Its address identifies the registration when it is removed, and it collects the selected
// controllers the callback reports.
class Observer {
public:
    std::vector<ViewController*> seen;
};

TEST_F(ControllerTest, TabSelectionRaisesTheObservationOnlyForTapsAndForwardsAppearance) {
    auto a = screen("A"), b = screen("B");
    auto tabs = std::make_shared<TabBarController>();
    tabs->setViewControllers({a, b});
    window->setRootViewController(tabs);
    // Only the selected tab is loaded; B's view does not exist until its tab is chosen.
    EXPECT_EQ(log, (Log{"A loadView", "A viewDidLoad", "A willAppear 0", "A didAppear 0"}));
    Observer observer;
    // The callback refers to the local observer, so it is removed again at the end of the test,
    // before the observer goes out of scope.
    tabs->addObserver(&observer, TabBarController::kSelectedViewControllerKey, [&](const fnd::ObservedChange& c) {
        observer.seen.push_back(c.newObject<ViewController>().get());
    });
    TabBar& bar = tabs->tabBar();
    // The tab controller's view is 460 high below the status bar, and the bar takes the lowest 49
    // points: 460 - 49 = 411.
    EXPECT_EQ(bar.frame(), gfx::Rect(0, 411, 320, 49));
    ASSERT_EQ(bar.buttons().size(), 2u);

    log.clear();
    tabs->setSelectedIndex(1);  // by code: no observation
    EXPECT_TRUE(observer.seen.empty());
    EXPECT_EQ(log, (Log{"B loadView", "B viewDidLoad", "A willDisappear 0", "B willAppear 0", "A didDisappear 0",
                        "B didAppear 0"}));

    log.clear();
    // In window coordinates the bar spans 431 to 480, and two tabs share the 320 points, so x = 80
    // is the middle of the first and x = 240 the middle of the second.
    itest::tap(*window, {80, 450});  // the first tab's button
    EXPECT_EQ(tabs->selectedIndex(), 0);
    EXPECT_EQ(observer.seen, std::vector<ViewController*>{a.get()});
    EXPECT_EQ(log, (Log{"B willDisappear 0", "A willAppear 0", "B didDisappear 0", "A didAppear 0"}));

    log.clear();
    itest::tap(*window, {80, 450});  // the selected tab: nothing
    EXPECT_EQ(observer.seen.size(), 1u);
    EXPECT_TRUE(log.empty());

    // Views laid over the bar that take no touches let the taps through.
    auto cover = std::make_shared<View>(gfx::Rect(0, 0, 320, 49));
    // With interaction off the cover is skipped in hit testing, and the button beneath it gets the
    // tap.
    cover->setUserInteractionEnabled(false);
    bar.addSubview(cover);
    itest::tap(*window, {240, 450});
    EXPECT_EQ(tabs->selectedIndex(), 1);
    tabs->removeObserver(&observer, TabBarController::kSelectedViewControllerKey);
}

TEST_F(ControllerTest, PushedScreenThatHidesTheBottomBarHidesTheTabBar) {
    auto a = screen("A"), b = screen("B");
    // The property is read when the screen is pushed, so it is set beforehand.
    b->setHidesBottomBarWhenPushed(true);
    auto nav = std::make_shared<NavigationController>(a);
    auto tabs = std::make_shared<TabBarController>();
    tabs->setViewControllers({nav});
    window->setRootViewController(tabs);
    // Found through the stack: the screen's own parent is the navigation controller, whose parent
    // is the tab controller.
    EXPECT_EQ(a->tabBarController(), tabs.get());
    EXPECT_FALSE(tabs->tabBar().isHidden());
    nav->pushViewControllerAnimated(b, false);
    EXPECT_TRUE(tabs->tabBar().isHidden());
    // With the bar hidden the content area takes its 49 points too: 411 + 49 = 460.
    EXPECT_EQ(tabs->contentView()->frame().height(), 460);
    nav->popViewControllerAnimated(false);
    EXPECT_FALSE(tabs->tabBar().isHidden());
}

TEST_F(ControllerTest, TheTabBarStaysHiddenWhileAnyScreenAtOrAboveAHidingOneIsOnTheStack) {
    // Stacks of plain screens and screens that hide the bottom bar (true), root first.
    struct Case {
        const char* name;
        std::vector<bool> hides;
        bool hidden;
    } cases[] = {
        {"a hiding screen on top", {false, true}, true},
        {"a plain screen above a hiding one", {false, true, false}, true},
        {"two plain screens above a hiding one", {false, true, false, false}, true},
        {"a hiding screen on top of plain ones", {false, false, true}, true},
        {"plain screens only", {false, false, false}, false},
        {"a root that hides is not pushed", {true}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::shared_ptr<ViewController>> stack;
        for (bool hides : c.hides) {
            stack.push_back(screen("S" + std::to_string(stack.size())));
            stack.back()->setHidesBottomBarWhenPushed(hides);
        }
        auto nav = std::make_shared<NavigationController>(stack.front());
        auto other = screen("Other");
        auto tabs = std::make_shared<TabBarController>();
        tabs->setViewControllers({nav, other});
        // Replaces the previous case's controllers in the same window, so each case starts with a
        // new, visible bar.
        window->setRootViewController(tabs);
        // The pushes follow each other with no wait; each one completes the slide before it, and
        // only the last is still running when the loop ends. A stack holding only its root pushes
        // nothing.
        for (size_t i = 1; i < stack.size(); ++i) nav->pushViewControllerAnimated(stack[i], true);
        test::runFor(0.5);
        EXPECT_EQ(tabs->tabBar().isHidden(), c.hidden);
        // The top screen reaches down to the bottom of the window (or to the bar).
        const gfx::Rect top = stack.back()->view()->convertRectToView(stack.back()->view()->bounds(), nullptr);
        // In window coordinates: 480 is the bottom edge, and 480 - 49 = 431 is where the bar
        // starts.
        EXPECT_EQ(top.maxY(), c.hidden ? 480.0f : 431.0f);
        // Where the bar's second button would be, a finger reaches the screen, not the bar.
        itest::tap(*window, {240, 455});
        // The tap lies over the second tab. With the bar hidden it must leave the selection at 0,
        // which also shows that a hidden bar does not catch touches.
        EXPECT_EQ(tabs->selectedIndex(), c.hidden ? 0 : 1);
        tabs->setSelectedIndex(0);
    }
}

TEST_F(ControllerTest, PoppingBelowTheLowestHidingScreenBringsTheTabBarBack) {
    auto root = screen("Root"), editor = screen("Editor"), page = screen("Page"), more = screen("More");
    // Only Editor asks to hide the bar; Page and More are plain and keep it hidden because they
    // lie above Editor.
    editor->setHidesBottomBarWhenPushed(true);
    auto nav = std::make_shared<NavigationController>(root);
    auto tabs = std::make_shared<TabBarController>();
    tabs->setViewControllers({nav, screen("Other")});
    window->setRootViewController(tabs);
    for (auto& s : {editor, page, more}) {
        nav->pushViewControllerAnimated(s, true);
        test::runFor(0.5);
        EXPECT_TRUE(tabs->tabBar().isHidden());
    }
    nav->popViewControllerAnimated(true);
    test::runFor(0.5);
    EXPECT_TRUE(tabs->tabBar().isHidden());
    // Page must have the bar's room as well after coming back into view, since the tab bar is
    // still gone.
    EXPECT_EQ(page->view()->frame().height(), 416);  // 480 less the status and navigation bars
    nav->popViewControllerAnimated(true);
    test::runFor(0.5);
    EXPECT_TRUE(tabs->tabBar().isHidden());
    // This pop removes Editor, the lowest hiding screen, and so the last reason to hide the bar.
    nav->popViewControllerAnimated(true);
    test::runFor(0.5);
    EXPECT_FALSE(tabs->tabBar().isHidden());
    EXPECT_EQ(tabs->contentView()->frame().height(), 411);

    // Straight back to the root from high above the hiding screen, too.
    nav->setViewControllers({root, editor, page}, false);
    EXPECT_TRUE(tabs->tabBar().isHidden());
    // Removes Page and Editor in one step; the bar depends on what is left on the stack, not on
    // which screen was on top.
    nav->popToRootViewControllerAnimated(true);
    test::runFor(0.5);
    EXPECT_FALSE(tabs->tabBar().isHidden());
    // Confirms that the returned bar takes taps again and is not merely visible.
    itest::tap(*window, {240, 455});
    EXPECT_EQ(tabs->selectedIndex(), 1);
}

}  // namespace

namespace {

// Taps on a strip at the top of the window, which stays in front of whatever the
// transitions put there.
class TransitionTouches : public ControllerTest {
public:
    // Run by the test framework once and then again by the loops below for each case, so it
    // rebuilds the window, the screens and the stack completely and nothing of the previous
    // transition remains.
    void SetUp() override {
        ControllerTest::SetUp();
        a = screen("A"), b = screen("B"), m = screen("M");
        nav = std::make_shared<NavigationController>(a);
        window->setRootViewController(nav);
        recorder = std::make_shared<itest::TouchRecorder>(gfx::Rect(0, 0, 320, 40));
        window->addSubview(recorder);
    }
    // Sends one tap to the strip and returns what it heard: empty if touches are being ignored,
    // "began" and "ended" if not. The strip is raised first, as a presentation may have put its
    // view in front of it, and its record is cleared so that only this tap counts.
    Log tapStrip() {
        window->bringSubviewToFront(recorder.get());
        recorder->heard.clear();
        itest::tap(*window, {160, 20});
        return recorder->heard;
    }
    std::shared_ptr<LoggingScreen> a, b, m;
    std::shared_ptr<NavigationController> nav;
    std::shared_ptr<itest::TouchRecorder> recorder;
};

// One way of changing screens. The start function triggers the transition under test; before,
// which may be null, brings the controllers into the state it starts from.
struct TransitionCase {
    const char* name;
    double duration;  // how long it animates; 0 for none
    std::function<void(TransitionTouches&)> before, start;
};

// The durations come from the controllers' own constants, so the waits in the tests follow if
// those change. Preparations that push or present do so without animation, leaving only the
// transition under test to animate.
const std::vector<TransitionCase> kTransitions = {
    {"animated push", NavigationController::kTransitionDuration, nullptr,
     [](TransitionTouches& t) { t.nav->pushViewControllerAnimated(t.b, true); }},
    {"animated pop", NavigationController::kTransitionDuration,
     [](TransitionTouches& t) { t.nav->pushViewControllerAnimated(t.b, false); },
     [](TransitionTouches& t) { t.nav->popViewControllerAnimated(true); }},
    {"presentation from below", ViewController::kModalDuration, nullptr,
     [](TransitionTouches& t) { t.nav->presentModalViewControllerAnimated(t.m, true); }},
    {"flip presentation", ViewController::kFlipDuration,
     [](TransitionTouches& t) { t.m->setModalTransitionStyle(ModalTransitionStyle::FlipHorizontal); },
     [](TransitionTouches& t) { t.nav->presentModalViewControllerAnimated(t.m, true); }},
    {"flip dismissal", ViewController::kFlipDuration,
     [](TransitionTouches& t) {
         // The style is set before presenting, and the dismissal later uses the same style.
         t.m->setModalTransitionStyle(ModalTransitionStyle::FlipHorizontal);
         t.nav->presentModalViewControllerAnimated(t.m, false);
     },
     [](TransitionTouches& t) { t.m->dismissModalViewControllerAnimated(true); }},
    {"dissolving dismissal", ViewController::kModalDuration,
     [](TransitionTouches& t) {
         t.m->setModalTransitionStyle(ModalTransitionStyle::CrossDissolve);
         t.nav->presentModalViewControllerAnimated(t.m, false);
     },
     [](TransitionTouches& t) { t.m->dismissModalViewControllerAnimated(true); }},
    {"push without animation", 0, nullptr, [](TransitionTouches& t) { t.nav->pushViewControllerAnimated(t.b, false); }},
    {"dismissal without animation", 0,
     [](TransitionTouches& t) { t.nav->presentModalViewControllerAnimated(t.m, false); },
     [](TransitionTouches& t) { t.m->dismissModalViewControllerAnimated(false); }},
};

TEST_F(TransitionTouches, NoTouchLandsWhileATransitionAnimatesAndTouchesWorkOnceItEnds) {
    for (const auto& c : kTransitions) {
        SCOPED_TRACE(c.name);
        SetUp();
        if (c.before) c.before(*this);
        // Lets whatever the preparation set going finish, so that any blocking seen later comes
        // from the transition under test.
        test::runFor(0.6);
        c.start(*this);
        test::runFor(0.05);
        // The animated cases check twice that taps are swallowed, early and shortly before the
        // end. The unanimated ones go straight to the final checks, where touches must work.
        if (c.duration > 0) {
            EXPECT_TRUE(Application::shared().isIgnoringInteractionEvents());
            EXPECT_EQ(tapStrip(), Log{}) << "a quick second tap";
            test::runFor(c.duration - 0.15);
            EXPECT_EQ(tapStrip(), Log{}) << "a tap just before the end";
            test::runFor(0.06);
        }
        EXPECT_FALSE(Application::shared().isIgnoringInteractionEvents());
        EXPECT_EQ(tapStrip(), (Log{"began", "ended"})) << "a tap once it has ended";
    }
}

TEST_F(TransitionTouches, AFingerAlreadyDownIsCancelledWhenATransitionStartsAndHeardNoMore) {
    for (const auto& c : kTransitions) {
        // Nothing animates in these cases, so there is no period during which a finger would be
        // shut out.
        if (c.duration == 0) continue;
        SCOPED_TRACE(c.name);
        SetUp();
        if (c.before) c.before(*this);
        test::runFor(0.6);
        // The strip has to be in front before the finger goes down, because a touch belongs to the
        // view it first lands on.
        window->bringSubviewToFront(recorder.get());
        window->sendTouch(TouchPhase::Began, {160, 20});
        c.start(*this);
        // The cancellation arrives inside the call that starts the transition, without waiting for
        // a frame.
        EXPECT_EQ(recorder->heard, (Log{"began", "cancelled"}));
        window->sendTouch(TouchPhase::Moved, {170, 20});
        test::runFor(c.duration + 0.1);
        // The transition is over by now and touches are let in again, yet this finger stays dead
        // until it lifts; an "ended" after "cancelled" would end the same touch twice.
        window->sendTouch(TouchPhase::Ended, {170, 20});
        EXPECT_EQ(recorder->heard, (Log{"began", "cancelled"}));
        // A new finger is heard normally, so the block was tied to the old touch and not to the
        // view.
        EXPECT_EQ(tapStrip(), (Log{"began", "ended"}));
    }
}

// A button whose touch-down starts a push: the finger that started it is cancelled once
// the touch-down has reached the button, not in the middle of it.
TEST_F(TransitionTouches, ATransitionStartedByATouchCancelsThatTouchAfterItsDelivery) {
    class PushingRecorder : public itest::TouchRecorder {
    public:
        using TouchRecorder::TouchRecorder;
        std::function<void()> onDown;
        // The base class records "began", then the push runs inside the handler, then "after push"
        // is recorded. A cancellation delivered in the middle would show up between those two
        // entries.
        void touchesBegan(const TouchSet& t, const Event& e) override {
            TouchRecorder::touchesBegan(t, e);
            if (onDown) onDown();
            heard.push_back("after push");
        }
    };
    auto pusher = std::make_shared<PushingRecorder>(gfx::Rect(0, 400, 320, 40));
    pusher->onDown = [this] { nav->pushViewControllerAnimated(b, true); };
    window->addSubview(pusher);
    window->sendTouch(TouchPhase::Began, {160, 420});
    // The cancellation comes last but still within the same sendTouch call, once the handler has
    // returned.
    EXPECT_EQ(pusher->heard, (Log{"began", "after push", "cancelled"}));
    window->sendTouch(TouchPhase::Ended, {160, 420});
    EXPECT_EQ(pusher->heard.size(), 3u);

    // A transition started by lifting the finger lets that touch end as it is.
    test::runFor(0.5);
    pusher->heard.clear();
    // Without this a touch reaching the recorder could start another push and disturb the pop that
    // follows.
    pusher->onDown = nullptr;
    auto button = std::make_shared<Button>(gfx::Rect(0, 0, 100, 40));
    bool popped = false;
    // A non-null result means the pop really took place, so the flag shows more than that the
    // action ran.
    button->addAction([&](fnd::Object*) { popped = nav->popViewControllerAnimated(true) != nullptr; },
                      ControlEventTouchUpInside);
    pusher->addSubview(button);
    // The button fills the left 100 points of the recorder, which lies at y 400 to 440, so (50,
    // 420) is the button's centre. The pop starts inside the touch-up action.
    itest::tap(*window, {50, 420});
    EXPECT_TRUE(popped);
    // The pop blocks new touches as usual, although the touch that started it was already ending.
    EXPECT_TRUE(Application::shared().isIgnoringInteractionEvents());
    test::runFor(0.4);
    EXPECT_FALSE(Application::shared().isIgnoringInteractionEvents());
}

// A transition whose controller goes away before its end gives the touches back.
TEST_F(TransitionTouches, AStackThatGoesDuringItsSlideGivesTheTouchesBack) {
    nav->pushViewControllerAnimated(b, true);
    test::runFor(0.1);
    EXPECT_TRUE(Application::shared().isIgnoringInteractionEvents());
    window->setRootViewController(nullptr);
    // Drops the last reference held here while the slide is unfinished. No time passes before the
    // next check, so the stack has to release its hold on touches as it is destroyed; the end of
    // the animation would come too late.
    nav.reset();
    EXPECT_FALSE(Application::shared().isIgnoringInteractionEvents());
    EXPECT_EQ(tapStrip(), (Log{"began", "ended"}));
}

}  // namespace

namespace {

// A view that counts its drawing and layout; its drawing can take time on the clock.
class SlowDrawing : public View {
public:
    using View::View;
    int draws = 0, layouts = 0;
    double drawSeconds = 0;
    // Drawing costs only time on the test clock, never real waiting, so the timing checks below
    // give the same result on a fast or slow machine.
    void drawRect(gfx::Context& ctx, const gfx::Rect& rect) override {
        ++draws;
        ctx.setFillColor(gfx::Color::rgb(1, 0, 0));
        ctx.fillRect(rect);
        test::clock().advance(drawSeconds);
    }
    void layoutSubviews() override { ++layouts; }
};

// Adds a counting view to the controller's view. Asking for that view loads it, so a test that
// compares the log should clear it afterwards or allow for the loading entries.
std::shared_ptr<SlowDrawing> drawnInto(ViewController& c, double drawSeconds = 0) {
    auto v = std::make_shared<SlowDrawing>(gfx::Rect(10, 10, 100, 100));
    v->drawSeconds = drawSeconds;
    c.view()->addSubview(v);
    return v;
}

TEST_F(ControllerTest, APushedScreenIsDrawnBeforeItsSlideStartsAndStillSlidesForTheWholeTime) {
    auto a = screen("A"), b = screen("B");
    auto nav = std::make_shared<NavigationController>(a);
    window->setRootViewController(nav);
    test::runFor(0.1);
    // Also loads B's view ahead of the push, which is why the log below begins with the appearance
    // calls.
    auto slow = drawnInto(*b, 0.25);  // a picture that takes a quarter of a second to draw
    log.clear();

    nav->pushViewControllerAnimated(b, true);
    // Counted straight after the call: the push itself lays out and draws the new screen, without
    // waiting for a frame.
    EXPECT_EQ(slow->draws, 1);
    EXPECT_EQ(slow->layouts, 1);
    EXPECT_EQ(log, (Log{"A willDisappear 1", "B willAppear 1"}));
    // The slide's time begins after the drawing: 0.2 s on it has come some 60 % of the way.
    test::runFor(0.2);
    // The model centre is already at the final place, and the presentation layer shows where the
    // view is seen now, so the difference is the distance left to go. About 40 % of the 320 points
    // is 128, which lies within the limits below.
    const float still = b->view()->layer()->presentation().position.x - b->view()->center().x;
    EXPECT_GT(still, 90.0f);
    EXPECT_LT(still, 160.0f);
    test::runFor(0.1);
    // 0.3 s after the push returned. Had the slide's time begun before the drawing, it would stand
    // at 0.25 + 0.3 = 0.55 s and be over by now.
    EXPECT_TRUE(nav->isInTransition());
    test::runFor(0.1);
    EXPECT_FALSE(nav->isInTransition());
    EXPECT_EQ(log, (Log{"A willDisappear 1", "B willAppear 1", "A didDisappear 1", "B didAppear 1"}));
    EXPECT_EQ(slow->draws, 1) << "no frame of the slide drew it again";

    // Back: what the screen below marked for drawing is drawn before the slide, too.
    auto below = drawnInto(*a);
    test::runFor(0.1);
    // A is covered and its view is out of the window, so the mark waits there until the pop brings
    // the screen back.
    below->setNeedsDisplay();
    // The count is compared with this value, as the view may or may not have been drawn while it
    // was covered.
    const int before = below->draws;
    nav->popViewControllerAnimated(true);
    EXPECT_EQ(below->draws, before + 1);
    test::runFor(0.4);
    // The slide reuses what was drawn before it began; a second drawing here would mean work
    // during the animation.
    EXPECT_EQ(below->draws, before + 1);
}

TEST_F(ControllerTest, AFlippedScreenIsDrawnBeforeTheFlipThoughHiddenForItsFirstHalf) {
    auto a = screen("A"), m = screen("M");
    window->setRootViewController(a);
    test::runFor(0.1);
    m->setModalTransitionStyle(ModalTransitionStyle::FlipHorizontal);
    // M's view is loaded here but in no window yet, so its first drawing has to come from the
    // presentation.
    auto modal = drawnInto(*m);
    auto covered = drawnInto(*a);
    test::runFor(0.1);

    a->presentModalViewControllerAnimated(m, true);
    EXPECT_TRUE(m->view()->isHidden());
    // Hidden views would normally be passed over when drawing. The new screen is drawn all the
    // same, so that no drawing delays the flip at its middle, when it is unhidden.
    EXPECT_EQ(modal->draws, 1);
    test::runFor(0.6);
    // Unhiding at the middle and widening to full size cause no second drawing.
    EXPECT_EQ(modal->draws, 1);
    EXPECT_EQ(log.back(), "M didAppear 1");

    covered->setNeedsDisplay();  // changed while covered
    const int before = covered->draws;
    m->dismissModalViewControllerAnimated(true);
    // The dismissal draws the returning screen once, before it moves, so the change made while it
    // was covered shows from the first moment it is seen.
    EXPECT_EQ(covered->draws, before + 1);
    test::runFor(0.6);
    EXPECT_EQ(covered->draws, before + 1);
    EXPECT_EQ(log.back(), "A didAppear 1");
}

}  // namespace
