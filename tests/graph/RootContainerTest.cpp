/*
 * Drives the root container through a simulated phone and checks which of its two faces, the tab
 * interface or the graph, hangs under the root view. The fixture launches a delegate that builds
 * the container with four tabs and a graph; the tests then turn the device, run the host's clock
 * and look at view parents, frames and the status bar. One log, shared by the history screen and
 * the graph, records appearance calls in order, so a missing or doubled call shows up as a wrong
 * list. Timing matters throughout: the container selects its tab anew one and two seconds after
 * the tabs come up, so tests that don't study this first run three seconds. The last test builds a
 * container by hand, without tabs or fixture.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "graph/MainController.h"
#include "graph/TQGraphController.h"
#include "kit/CustomTabBarItem.h"
#include "kit/ViewController.h"
#include "kit/WindowOverlay.h"
#include "model/User.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Image.h"
#include "platform/host/Headless.h"
#include "platform/store/CoreData.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "screens/DrinkController.h"
#include "shell/NavigationControllerCreator.h"
#include "shell/TabBarController.h"
#include "tests/model/ModelFixture.h"
#include "tests/support/TestEnv.h"

namespace {

using Log = std::vector<std::string>;
using ui::DeviceOrientation;

// A tab screen that notes its appearance calls.
class RecordingScreen : public ViewController {
public:
    RecordingScreen(std::string name, std::shared_ptr<Log> log) : name_(std::move(name)), log_(std::move(log)) {}
    void viewWillAppear(bool animated) override {
        ViewController::viewWillAppear(animated);
        // The entry is added after the base class has done its work, and the name prefix tells
        // this screen's lines from the graph's in the shared log.
        log_->push_back(name_ + " will appear");
    }
    void viewDidAppear(bool animated) override {
        ViewController::viewDidAppear(animated);
        log_->push_back(name_ + " did appear");
    }
    void viewWillDisappear(bool animated) override {
        ViewController::viewWillDisappear(animated);
        log_->push_back(name_ + " will disappear");
    }
    void viewDidDisappear(bool animated) override {
        ViewController::viewDidDisappear(animated);
        log_->push_back(name_ + " did disappear");
    }

private:
    std::string name_;
    // Shared with the fixture and the graph, so entries from different controllers keep their true
    // order in one list.
    std::shared_ptr<Log> log_;
};

// The live graph, noting its appearance calls.
class RecordingGraph : public TQGraphController {
public:
    // Takes the same log as the screens; its entries carry the fixed prefix "graph" because there
    // is only one graph per launch.
    explicit RecordingGraph(std::shared_ptr<Log> log) : log_(std::move(log)) {}
    void viewWillAppear(bool animated) override {
        TQGraphController::viewWillAppear(animated);
        log_->push_back("graph will appear");
    }
    void viewDidAppear(bool animated) override {
        TQGraphController::viewDidAppear(animated);
        log_->push_back("graph did appear");
    }
    void viewWillDisappear(bool animated) override {
        TQGraphController::viewWillDisappear(animated);
        log_->push_back("graph will disappear");
    }
    void viewDidDisappear(bool animated) override {
        TQGraphController::viewDidDisappear(animated);
        log_->push_back("graph did disappear");
    }

private:
    std::shared_ptr<Log> log_;
};

// Launches as the app does: the root container with a live graph and the four tabs, the
// per-mille screen first; the history tab's screen notes its appearance calls.
class RootDelegate : public ui::ApplicationDelegate {
public:
    // The log comes from the fixture, because the screens that write to it are not created before
    // the launch callback runs.
    explicit RootDelegate(std::shared_ptr<Log> log) : log_(std::move(log)) {}
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<TabBarController> tabs;
    std::shared_ptr<MainController> main;
    std::shared_ptr<RecordingGraph> graph;

    bool applicationDidFinishLaunchingWithOptions(ui::Application&, const ui::LaunchOptions&) override {
        window = std::make_shared<ui::Window>();
        window->setBackgroundColor(gfx::Color::black());
        tabs = std::make_shared<TabBarController>();
        // Order decides the tab index: the per-mille screen is 0 and the recording screen is 1,
        // which the tests rely on when they read selectedIndex or tap the second tab.
        std::vector<std::shared_ptr<ui::ViewController>> roots{std::make_shared<DrinkController>(),
                                                               std::make_shared<RecordingScreen>("history", log_)};
        // Plain controllers fill tabs 2 and 3. The selected picture's name is derived from the
        // normal one, so "info" goes with "info_selected".
        for (auto [title, image] : {std::pair{"Information", "info"}, std::pair{"Profil", "cogwheel"}}) {
            auto other = std::make_shared<ViewController>();
            other->setCustomTabBarItem(CustomTabBarItem::tabBarItemWithTitleImageSelectedImage(
                title, gfx::Image::named(image), gfx::Image::named(std::string(image) + "_selected")));
            roots.push_back(other);
        }
        std::vector<std::shared_ptr<ui::ViewController>> controllers;
        for (auto& root : roots) {
            // Each tab root gets a navigation controller of its own. That is why the tests can
            // cast the selected tab to NavigationController and push onto it.
            auto nc = NavigationControllerCreator::navigationControllerWithCustomNavBar();
            nc->setViewControllers({root});
            controllers.push_back(nc);
        }
        tabs->setViewControllers(std::move(controllers));

        main = std::make_shared<MainController>();
        graph = std::make_shared<RecordingGraph>(log_);
        // Both faces are handed over before the window receives the container, so they are already
        // in place when it comes on screen.
        main->setGraphController(graph);
        main->setTabBarController(tabs);
        window->setRootViewController(main);
        window->makeKeyAndVisible();
        // The overlay is held outside the delegate and would outlive one test, hence the resets in
        // SetUp and TearDown.
        WindowOverlay::setWindow(window);
        return true;
    }

private:
    std::shared_ptr<Log> log_;
};

class RootContainerTest : public modeltest::ModelTest {
protected:
    // The order counts: the model base comes first, then the defaults and a fresh overlay, and the
    // launch last, since launching builds the screens and gives the overlay its window.
    void SetUp() override {
        ModelTest::SetUp();
        auto& defaults = fnd::UserDefaults::standard();
        defaults.setBool("kMaleKey", true);
        defaults.setFloat("KWeightKey", 80.0f);
        WindowOverlay::resetSingleton();
        host = std::make_unique<host::Headless>(1);
        delegate = std::make_shared<RootDelegate>(log);
        host->launch(delegate);
    }
    void TearDown() override {
        // Taken down in the reverse order of SetUp: the host, then the overlay, then the model
        // base.
        host.reset();
        WindowOverlay::resetSingleton();
        ModelTest::TearDown();
    }

    // These accessors dereference without a check, so they hold only once SetUp has launched the
    // delegate.
    MainController& main() { return *delegate->main; }
    TabBarController& tabs() { return *delegate->tabs; }
    ui::View& root() { return *delegate->main->view(); }
    // Asks for the parent view rather than the hidden flag: the container swaps its faces by
    // adding and removing them. Tests check both this and showsGraph, so that two faces at once,
    // or none, would fail.
    bool showsTabs() { return main().tabBarContainerView()->superview() == &root(); }
    bool showsGraph() { return main().graphContainerView()->superview() == &root(); }
    bool statusBarHidden() { return ui::Application::shared().statusBarHidden(); }
    // The last subview is drawn in front of its siblings. The picture itself is not looked at, so
    // this is also true while the image is still null.
    bool snapshotOnTop() {
        return !main().storedPortraitImageView()->isHidden() &&
               root().subviews().back() == main().storedPortraitImageView();
    }
    // Turns and lets the turn settle.
    void turn(DeviceOrientation orientation) {
        host->turn(orientation);
        // Kept short so that the one-second and two-second re-selections are still pending when a
        // turn returns. Tests that count time have to add these 0.05 s.
        host->runFor(0.05);
    }
    void takeLog(Log expected) {
        // Compares everything since the last call and then empties the log. EXPECT does not stop
        // the test, so the log is cleared even after a mismatch and the next check starts afresh.
        EXPECT_EQ(*log, expected);
        log->clear();
    }

    // Made with the fixture, before SetUp passes it on. It is cleared and never replaced, since
    // the screens hold the same object.
    std::shared_ptr<Log> log = std::make_shared<Log>();
    std::unique_ptr<host::Headless> host;
    std::shared_ptr<RootDelegate> delegate;
};

TEST_F(RootContainerTest, TheTabInterfaceComesUpAtOnceAndItsTabIsSelectedAnewAfterOneAndTwoSeconds) {
    EXPECT_TRUE(showsTabs());
    EXPECT_FALSE(showsGraph());
    EXPECT_EQ(root().frame(), gfx::Rect(0, 0, 320, 480));  // under the status bar
    EXPECT_EQ(root().backgroundColor(), gfx::Color::black());
    EXPECT_FALSE(statusBarHidden());
    EXPECT_EQ(main().tabBarContainerView()->frame(), gfx::Rect(0, 0, 320, 480));
    // The tab interface does not want the full screen: it lies below the status bar.
    EXPECT_EQ(tabs().view()->frame(), gfx::Rect(0, 20, 320, 460));
    EXPECT_FALSE(tabs().wantsFullScreenLayout());
    EXPECT_EQ(main().currentViewController(), delegate->tabs);
    EXPECT_TRUE(tabs().isOnScreen());
    EXPECT_EQ(delegate->graph->view()->superview(), main().graphContainerView().get());
    // The graph is already loaded at its landscape size, 480 by 320, although its container is not
    // yet in the root view.
    EXPECT_EQ(delegate->graph->view()->frame(), gfx::Rect(0, 0, 480, 320));
    EXPECT_TRUE(main().graphContainerView()->clipsToBounds());
    EXPECT_EQ(main().storedPortraitImageView()->frame(), gfx::Rect(0, 0, 320, 480));
    EXPECT_FALSE(main().storedPortraitImageView()->isUserInteractionEnabled());
    // Until the first re-selection the snapshot view (with no picture yet) lies on top.
    EXPECT_TRUE(snapshotOnTop());
    EXPECT_EQ(main().storedPortraitImageView()->image(), nullptr);

    // Stops just short of the first re-selection; the next 0.02 s bring the clock to 1.01 s and
    // past it.
    host->runFor(0.99);
    takeLog({});
    host->runFor(0.02);
    EXPECT_TRUE(main().storedPortraitImageView()->isHidden());
    // The history tab comes and goes while the index ends at 0: selecting anew means going to the
    // neighbouring tab and back, not setting the same index again.
    takeLog({"history will appear", "history did appear", "history will disappear", "history did disappear"});
    EXPECT_EQ(tabs().selectedIndex(), 0);
    // Now at 2.01 s, past the second re-selection. The five seconds after it show that there is no
    // third.
    host->runFor(1.0);
    takeLog({"history will appear", "history did appear", "history will disappear", "history did disappear"});
    host->runFor(5.0);
    takeLog({});
}

TEST_F(RootContainerTest, TurnedOnThePerMilleScreenTheGraphTakesThePlaceOfTheTabsAndGivesItBack) {
    auto man = User::updateActiveUser(fnd::Date::now());
    // A drink from ten minutes ago gives the graph something to draw; its single image view is
    // counted below.
    addDrink(man, fnd::Date::now() - 600);
    // Three seconds lie beyond both launch re-selections, so nothing from them can slip into the
    // log or the picture checks later on.
    host->runFor(3.0);
    log->clear();

    turn(DeviceOrientation::LandscapeLeft);
    EXPECT_EQ(main().currentInterfaceOrientation(), MainController::kLandscape);
    EXPECT_TRUE(showsGraph());
    EXPECT_FALSE(showsTabs());
    EXPECT_TRUE(statusBarHidden());
    EXPECT_FALSE(tabs().isOnScreen());
    EXPECT_EQ(main().graphContainerView()->bounds(), gfx::Rect(0, 0, 480, 320));
    // History is missing from the list because the per-mille tab was the selected one; only the
    // graph changes its state among the recorded controllers.
    takeLog({"graph will appear", "graph did appear"});
    // The window turned the root view with the phone; the graph fills it.
    EXPECT_EQ(root().bounds(), gfx::Rect(0, 0, 480, 320));
    EXPECT_EQ(main().graphContainerView()->frame(), gfx::Rect(0, 0, 480, 320));
    // A picture of the tabs as they looked was kept.
    auto picture = main().storedPortraitImageView()->image();
    ASSERT_NE(picture, nullptr);
    // The portrait size shows that the picture was taken of the tabs as they stood before the
    // turn, not of the turned 480 by 320 root.
    EXPECT_EQ(picture->size(), (gfx::Size{320, 480}));
    host->runFor(0.3);
    EXPECT_EQ(delegate->graph->imageContainerView()->subviews().size(), 1u);  // refreshed with the drink

    // From one landscape to the other nothing is swapped.
    turn(DeviceOrientation::LandscapeRight);
    EXPECT_TRUE(showsGraph());
    // An empty log rules out a hidden swap out and in again, which showsGraph alone could not
    // tell.
    takeLog({});

    turn(DeviceOrientation::Portrait);
    EXPECT_EQ(main().currentInterfaceOrientation(), MainController::kPortrait);
    EXPECT_TRUE(showsTabs());
    EXPECT_FALSE(showsGraph());
    EXPECT_FALSE(statusBarHidden());
    EXPECT_TRUE(tabs().isOnScreen());
    // Redrawing has to end with the graph's departure, or it would go on for a view that is off
    // screen.
    EXPECT_FALSE(delegate->graph->graphView()->isRedrawingGraphView());
    takeLog({"graph will disappear", "graph did disappear"});
    EXPECT_EQ(root().bounds(), gfx::Rect(0, 0, 320, 480));
    EXPECT_EQ(main().tabBarContainerView()->frame(), gfx::Rect(0, 0, 320, 480));
    // The picture covers the tabs for a second, then the tab is selected anew.
    EXPECT_TRUE(snapshotOnTop());
    // The same image object as before: turning back reuses the kept picture and does not take a
    // new one.
    EXPECT_EQ(main().storedPortraitImageView()->image(), picture);
    // With the 0.05 s from the turn this makes 0.95 s, just before the picture goes; the next 0.1
    // s lead to 1.05 s, just after.
    host->runFor(0.9);
    EXPECT_TRUE(snapshotOnTop());
    host->runFor(0.1);
    EXPECT_TRUE(main().storedPortraitImageView()->isHidden());
    takeLog({"history will appear", "history did appear", "history will disappear", "history did disappear"});
}

// The add button pushes the editor only at the end of its 0.7 s closing animation; a turn
// made meanwhile puts the graph in front, and the editor lands on the stack behind it.
TEST_F(RootContainerTest, AScreenPushedBehindTheGraphDoesNotKeepTheTabsFromComingBack) {
    host->runFor(3.0);
    turn(DeviceOrientation::LandscapeLeft);
    ASSERT_TRUE(showsGraph());
    auto* nav = dynamic_cast<ui::NavigationController*>(tabs().selectedViewController());
    ASSERT_NE(nav, nullptr);
    auto pushed = std::make_shared<ViewController>();
    // The push goes to the stack of the hidden tabs, so the per-mille screen is no longer on top
    // when the phone turns back.
    nav->pushViewControllerAnimated(pushed, true);
    host->runFor(0.5);

    turn(DeviceOrientation::Portrait);
    // The way back to portrait must not depend on which screen is on top. If it did, the graph
    // would stay in front with no turn able to remove it.
    EXPECT_TRUE(showsTabs());
    EXPECT_FALSE(showsGraph());
    EXPECT_FALSE(statusBarHidden());
    EXPECT_TRUE(root().transform().isIdentity());
    EXPECT_EQ(root().bounds(), gfx::Rect(0, 0, 320, 480));
    EXPECT_TRUE(pushed->isOnScreen());
    // Covered, the per-mille screen keeps the phone in portrait from here on.
    turn(DeviceOrientation::LandscapeRight);
    EXPECT_TRUE(showsTabs());
    EXPECT_TRUE(root().transform().isIdentity());
}

TEST_F(RootContainerTest, TurningBackWithinTwoSecondsLetsThePendingReselectionsRunBehindTheGraph) {
    host->runFor(3.0);
    turn(DeviceOrientation::LandscapeLeft);
    turn(DeviceOrientation::Portrait);
    // The portrait turn started the one-second and two-second timers, and only 0.05 s later the
    // graph is in front again.
    turn(DeviceOrientation::LandscapeLeft);
    log->clear();
    // With the 0.05 s of each of the last two turns, 2.1 s have passed since the portrait turn, so
    // both timers have run out.
    host->runFor(2.0);
    EXPECT_TRUE(showsGraph());
    EXPECT_TRUE(main().storedPortraitImageView()->isHidden());
    EXPECT_EQ(tabs().selectedIndex(), 0);
    EXPECT_EQ(*log, (Log{}));  // the tabs are off screen: their screens hear nothing
}

TEST_F(RootContainerTest, OnAnotherTabATurnIsOnlyRememberedAndTheGraphWaitsForTheNextTurn) {
    host->runFor(3.0);
    // Four tabs share 320 points, 80 each, so x 120 is the middle of the second one.
    host->tap(120, 456);  // the history tab
    host->runFor(0.5);
    ASSERT_EQ(tabs().selectedIndex(), 1);
    // Its bar starts under the status bar, and the tab bar stays at the bottom.
    auto* nav = dynamic_cast<ui::NavigationController*>(tabs().selectedViewController());
    ASSERT_NE(nav, nullptr);
    EXPECT_EQ(host::Headless::screenFrame(nav->navigationBar()), gfx::Rect(0, 20, 320, 44));
    EXPECT_EQ(host::Headless::screenFrame(tabs().tabBar()).maxY(), 480.0f);
    log->clear();

    turn(DeviceOrientation::LandscapeLeft);
    // The orientation is stored although no face was swapped, and this stored value decides how
    // the next turn is taken.
    EXPECT_EQ(main().currentInterfaceOrientation(), MainController::kLandscape);
    EXPECT_TRUE(showsTabs());
    EXPECT_FALSE(statusBarHidden());
    EXPECT_TRUE(root().transform().isIdentity());  // the window did not turn
    takeLog({});

    // Back on the per-mille tab, still sideways: portrait until the phone turns again.
    tabs().setSelectedIndex(0);
    host->runFor(0.5);
    log->clear();
    EXPECT_TRUE(showsTabs());
    turn(DeviceOrientation::Portrait);
    EXPECT_TRUE(showsTabs());
    EXPECT_TRUE(snapshotOnTop());  // the portrait branch ran: the (empty) picture covers
    // The picture is taken when the graph replaces the tabs. That has not happened yet, so there
    // is none.
    EXPECT_EQ(main().storedPortraitImageView()->image(), nullptr);
    turn(DeviceOrientation::LandscapeRight);
    EXPECT_TRUE(showsGraph());
}

TEST_F(RootContainerTest, NothingSwapsWhileAScreenCoversThePerMilleScreenOrTheFlowIsPresented) {
    host->runFor(3.0);
    auto* nav = dynamic_cast<ui::NavigationController*>(tabs().selectedViewController());
    ASSERT_NE(nav, nullptr);

    nav->pushViewControllerAnimated(std::make_shared<ViewController>(), false);
    host->runFor(0.5);
    // The check looks at the top of the selected stack, so a pushed screen makes it false even
    // though the per-mille tab is still selected.
    EXPECT_FALSE(main().currentViewControllerIsOfClassAddDrinkController());
    turn(DeviceOrientation::LandscapeLeft);
    EXPECT_TRUE(showsTabs());
    EXPECT_TRUE(root().transform().isIdentity());
    // Brings the phone upright before the pop, so that the later landscape turn is a real change
    // again.
    turn(DeviceOrientation::Portrait);
    nav->popViewControllerAnimated(false);
    host->runFor(0.5);
    EXPECT_TRUE(main().currentViewControllerIsOfClassAddDrinkController());

    tabs().presentModalViewControllerAnimated(std::make_shared<ViewController>(), false);
    host->runFor(0.5);
    // The two checks differ on purpose here: this one counts a presented modal as covering the
    // screen, the next one looks past it.
    EXPECT_FALSE(main().currentViewControllerIsOfClassAddDrinkController());
    EXPECT_TRUE(main().currentViewControllerIsOfClassDrinkController());  // the modal aside
    turn(DeviceOrientation::LandscapeLeft);
    EXPECT_TRUE(showsTabs());
    EXPECT_FALSE(statusBarHidden());
}

TEST_F(RootContainerTest, UpsideDownFaceUpAndFaceDownLeaveTheCurrentFace) {
    host->runFor(3.0);
    for (auto o : {DeviceOrientation::FaceUp, DeviceOrientation::PortraitUpsideDown, DeviceOrientation::FaceDown,
                   DeviceOrientation::Unknown}) {
        turn(o);
        EXPECT_TRUE(showsTabs());
        EXPECT_EQ(main().currentInterfaceOrientation(), MainController::kPortrait);
    }
    turn(DeviceOrientation::LandscapeLeft);
    // Each position follows the one before without returning to landscape, so the graph must
    // survive the whole sequence.
    for (auto o : {DeviceOrientation::FaceUp, DeviceOrientation::PortraitUpsideDown, DeviceOrientation::FaceDown}) {
        turn(o);
        EXPECT_TRUE(showsGraph());
        EXPECT_EQ(main().currentInterfaceOrientation(), MainController::kLandscape);
    }
}

TEST_F(RootContainerTest, OnlyThePerMilleScreenLetsTheWindowTurnAndNeverUpsideDown) {
    using O = ui::InterfaceOrientation;
    host->runFor(3.0);
    EXPECT_TRUE(main().shouldAutorotate());
    EXPECT_TRUE(main().shouldAutorotateToInterfaceOrientation(O::Portrait));
    EXPECT_TRUE(main().shouldAutorotateToInterfaceOrientation(O::LandscapeLeft));
    EXPECT_TRUE(main().shouldAutorotateToInterfaceOrientation(O::LandscapeRight));
    EXPECT_FALSE(main().shouldAutorotateToInterfaceOrientation(O::PortraitUpsideDown));
    // The container passes appearance calls to its children itself. With automatic forwarding as
    // well, the graph's entries in the log would come twice.
    EXPECT_FALSE(main().automaticallyForwardAppearanceAndRotationMethodsToChildViewControllers());
    // Tab 2 holds a plain controller, so now even portrait is refused.
    tabs().setSelectedIndex(2);
    for (auto o : {O::Portrait, O::LandscapeLeft, O::LandscapeRight, O::PortraitUpsideDown})
        EXPECT_FALSE(main().shouldAutorotateToInterfaceOrientation(o));
    EXPECT_FALSE(main().shouldAutorotate());
}

TEST(RootContainerAlone, WithoutATabInterfaceNothingTurnsAndTheGraphStillLoads) {
    host::Headless host(1);
    auto window = std::make_shared<ui::Window>();
    auto main = std::make_shared<MainController>();
    auto graph = std::make_shared<TQGraphController>();
    main->setGraphController(graph);
    window->setRootViewController(main);
    window->makeKeyAndVisible();
    // Runs past the one-second mark at which a container with tabs selects its tab anew; without
    // tabs this must pass quietly.
    host.runFor(1.5);
    EXPECT_EQ(graph->view()->superview(), main->graphContainerView().get());
    EXPECT_FALSE(main->currentViewControllerIsOfClassAddDrinkController());
    host.turn(ui::DeviceOrientation::LandscapeLeft);
    host.runFor(0.5);
    // The graph's view is loaded into its container, but without tabs to replace, that container
    // is never put into the root view.
    EXPECT_EQ(main->graphContainerView()->superview(), nullptr);
    EXPECT_FALSE(ui::Application::shared().statusBarHidden());

    // It stops listening to the device when it goes.
    window->setRootViewController(nullptr);
    std::weak_ptr<MainController> gone = main;
    main.reset();
    // Expired means that no timer or device registration keeps the container alive.
    EXPECT_TRUE(gone.expired());
    host.turn(ui::DeviceOrientation::Portrait);
    // A callback left behind by the container would fire during this turn or the seconds after it,
    // on an object that is gone.
    host.runFor(2.5);
}

}  // namespace
