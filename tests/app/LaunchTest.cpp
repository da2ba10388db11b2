/*
 * Runs the whole app on a simulated phone and checks what a launch leaves behind: windows, tabs,
 * sounds, store, defaults and analytics. The fixtures build on AppTest's fresh home and differ
 * mainly in whether the first-start flow counts as completed, which has to be set before launch()
 * reads it. Tests then move time with runFor, tap or leave the app, and look at the live views.
 * Where persistence matters they close the store or reset the defaults first, so that the values
 * come from disk. The last tests load the interface files without launching.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <typeinfo>

#include "controls/TQSideScrollView.h"
#include "graph/HistoryController.h"
#include "graph/MainController.h"
#include "graph/TQGraphController.h"
#include "kit/UIViewTornsval.h"
#include "kit/ViewController.h"
#include "model/Drink.h"
#include "model/User.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/services/UncaughtException.h"
#include "platform/ui/InterfaceLoader.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "screens/AddDrinkController.h"
#include "screens/DrinkController.h"
#include "screens/InformationController.h"
#include "screens/MyProfileController.h"
#include "screens/SetInformationController.h"
#include "screens/WarningController.h"
#include "shell/NavigationBar.h"
#include "shell/SplashView.h"
#include "tests/app/AppPhone.h"

namespace {

using apptest::AppTest;

// What one tab should show. The image name serves twice: "glass" stands for itself and for
// "glass_selected". A type_info lives as long as the program, so holding it by reference in a
// static table is sound.
struct TabExpectation {
    const char* title;
    const char* image;
    const std::type_info& screen;
};
const TabExpectation kTabs[] = {{"Promille", "glass", typeid(DrinkController)},
                                {"Historik", "book", typeid(HistoryController)},
                                {"Information", "info", typeid(InformationController)},
                                {"Profil", "cogwheel", typeid(MyProfileController)}};

// Marks the first-start flow as completed, so no modal screen covers the tabs. It does not launch,
// which lets a test prepare the store or the defaults beforehand.
class Launch : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        setHasSeenWarning(true);
    }
};

TEST_F(Launch, ReportsStartsTheStoreAndBuildsTheFourTabsUnderTheSplash) {
    launch();

    EXPECT_EQ(services::uncaughtExceptionHandler(), &uncaughtExceptionHandler);
    auto events = analyticsEvents();
    // The home is fresh, so the log holds this launch's events and nothing older.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["event"], "sessionStart");
    EXPECT_TRUE(events[0]["applicationKey"].is_null());
    EXPECT_TRUE(std::filesystem::is_regular_file(storeFile()));

    // The window of the main interface file, key and visible, with the root container.
    ASSERT_NE(delegate->window(), nullptr);
    EXPECT_TRUE(window().isKeyWindow());
    EXPECT_FALSE(window().isHidden());
    EXPECT_EQ(window().frame(), gfx::Rect(0, 0, 320, 480));
    EXPECT_EQ(window().rootViewController(), delegate->mainController());
    ASSERT_NE(delegate->mainController(), nullptr);
    EXPECT_EQ(delegate->mainController()->tabBarController(), delegate->tabBarController());
    EXPECT_NE(dynamic_cast<TQGraphController*>(delegate->mainController()->graphController().get()), nullptr);
    EXPECT_EQ(tabs().view()->superview(), delegate->mainController()->tabBarContainerView().get());
    EXPECT_EQ(WindowOverlay::singleton().window(), delegate->window());

    // Four tabs, each root screen alone in a navigation controller with the app's bar.
    ASSERT_EQ(tabs().viewControllers().size(), 4u);
    for (int i = 0; i < 4; ++i) {
        // Adds the tab's number to any failure message from inside the loop.
        SCOPED_TRACE(i);
        auto* nc = dynamic_cast<ui::NavigationController*>(tabs().viewControllers()[i].get());
        ASSERT_NE(nc, nullptr);
        EXPECT_NE(dynamic_cast<NavigationBar*>(&nc->navigationBar()), nullptr);
        ASSERT_EQ(nc->viewControllers().size(), 1u);
        auto* screen = dynamic_cast<ViewController*>(nc->topViewController());
        ASSERT_NE(screen, nullptr);
        // Compares the exact dynamic type; a dynamic_cast would also accept a subclass of the
        // expected screen.
        EXPECT_EQ(typeid(*screen), kTabs[i].screen);
        const auto& item = screen->customTabBarItem();
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->title(), kTabs[i].title);
        EXPECT_EQ(item->image(), gfx::Image::named(kTabs[i].image));
        EXPECT_EQ(item->selectedImage(), gfx::Image::named(std::string(kTabs[i].image) + "_selected"));
        // If the picture were missing, both sides of the image comparison above would be null and
        // still equal, so its presence is checked separately.
        EXPECT_NE(item->image(), nullptr);
    }
    EXPECT_EQ(tabs().selectedIndex(), 0);
    ASSERT_NE(tabs().customTabBar(), nullptr);
    std::vector<std::string> titles;
    for (auto& label : tabs().customTabBar()->labels()) titles.push_back(label->text());
    // The items keep their mixed-case titles, as checked above; the bar puts them in upper case
    // when it builds its labels.
    EXPECT_EQ(titles, (std::vector<std::string>{"PROMILLE", "HISTORIK", "INFORMATION", "PROFIL"}));

    // The first tab's screen is in view at once, under the splash, which lies on top of
    // everything in the window; coming into view it has asked for the drinking period.
    auto* first = tabs().viewControllers()[0]->visibleChild();
    EXPECT_TRUE(first->isOnScreen());
    // The fresh store held no user, so the one found here was created during the launch.
    EXPECT_EQ(store::findByAttribute<User>("active", true).size(), 1u);
    ASSERT_FALSE(window().subviews().empty());
    auto* splash = dynamic_cast<SplashView*>(window().subviews().back().get());
    ASSERT_NE(splash, nullptr);
    EXPECT_EQ(splash->frame(), window().bounds());
    EXPECT_EQ(tabs().modalViewController(), nullptr);
}

// Steps just short of 0.3 s and then just past it, to pin down when the opening starts. The same
// tap is made under the splash and after it, so that only the second one may change the tab.
TEST_F(Launch, TheSplashStartsOpeningThreeTenthsAfterTheLaunchAndThenGivesTheTabsTheirTouches) {
    launch();
    auto splash = phone.find<SplashView>();
    ASSERT_NE(splash, nullptr);
    const float closedTop = top(splash->topView());
    // Nothing of the opening runs inside the launch, nor before its time.
    EXPECT_FALSE(splash->topView().layer()->hasAnimations());
    phone.runFor(0.29);
    EXPECT_EQ(top(splash->topView()), closedTop);
    EXPECT_FALSE(splash->topView().layer()->hasAnimations());
    // With four tabs of 80 points, x = 200 falls in the third, index 2. The splash takes this
    // touch, so the selection stays at 0.
    phone.tap(200, 455);
    EXPECT_EQ(tabs().selectedIndex(), 0);

    // 0.29 + 0.02 = 0.31 s, just past the start. The view's top already holds its final value, 40
    // points higher, while the layer still animates towards it.
    phone.runFor(0.02);
    EXPECT_EQ(top(splash->topView()), closedTop - SplashView::kOpening);
    EXPECT_TRUE(splash->topView().layer()->hasAnimations());

    std::weak_ptr<SplashView> gone = splash;
    // The test's own strong reference has to go, or the weak one could never expire.
    splash.reset();
    // Two stages of 0.5 s and 0.1 s to spare, 1.1 s in all, after which the splash must have
    // removed itself and been freed.
    phone.runFor(2 * SplashView::kStageDuration + 0.1);
    EXPECT_TRUE(gone.expired());
    phone.tap(200, 455);
    EXPECT_EQ(tabs().selectedIndex(), 2);
}

TEST_F(Launch, HonoursTheSilentSwitchAndLoadsEachSoundOnceInOrderBeforeReturning) {
    launch();
    std::vector<std::string> expected(AppDelegate::kSoundEffects.begin(), AppDelegate::kSoundEffects.end());
    // Compares whole lists, so a sound loaded twice, left out or loaded out of order fails.
    EXPECT_EQ(sounds.preloads(), expected);
    auto& player = audio::SoundEffects::sharedInstance();
    for (const auto& name : expected) EXPECT_TRUE(player.isPreloaded(name)) << name;
    EXPECT_TRUE(player.honourSilentSwitch());

    // With the switch on, a sound the app plays is not heard.
    player.setSilentSwitchOn(true);
    // Drops what the launch recorded, so that the one play counted below is this test's own.
    sounds.clear();
    player.playEffect("klick.caf", 0.01f, 1.0f, 0.0f, false);
    // The player is shared by the whole process. The switch goes back before the assertions,
    // because a failing ASSERT returns at once and would leave it on for later tests.
    player.setSilentSwitchOn(false);
    ASSERT_EQ(sounds.plays().size(), 1u);
    EXPECT_EQ(sounds.plays()[0].outcome, audio::SoundRecorder::Outcome::Silenced);
}

// ---- First start

class FirstStart : public AppTest, public ::testing::WithParamInterface<std::optional<bool>> {};

// Runs for an absent key, a stored false and a stored true. Only true keeps the flow away; the
// other two must behave alike.
TEST_P(FirstStart, IsPresentedAtOnceOverTheTabsUnlessItWasCompleted) {
    const std::optional<bool> seen = GetParam();
    setHasSeenWarning(seen);
    launch();
    auto* presented = tabs().modalViewController();
    // An empty optional does not equal true, so the absent key takes the same path as false.
    if (seen == true) {
        EXPECT_EQ(presented, nullptr);
        return;
    }
    auto* nc = dynamic_cast<ui::NavigationController*>(presented);
    ASSERT_NE(nc, nullptr);
    EXPECT_NE(dynamic_cast<NavigationBar*>(&nc->navigationBar()), nullptr);
    ASSERT_EQ(nc->viewControllers().size(), 1u);
    EXPECT_NE(dynamic_cast<WarningController*>(nc->topViewController()), nullptr);
    EXPECT_EQ(nc->view()->backgroundColor(), gfx::Color::black());
    EXPECT_EQ(nc->modalTransitionStyle(), ui::ModalTransitionStyle::FlipHorizontal);
    // Without animation: in place and showing before the launch has returned to the loop.
    EXPECT_EQ(nc->view()->window(), &window());
    EXPECT_FALSE(nc->view()->isHidden());
    // An unfinished flip would leave a transform on the view; identity shows that the flow was put
    // up without one.
    EXPECT_TRUE(nc->view()->transform().isIdentity());
    EXPECT_TRUE(nc->topViewController()->isOnScreen());
    // The first drinking period exists before the flow runs: the first tab's screen came
    // into view below it and asked for it.
    EXPECT_EQ(store::findByAttribute<User>("active", true).size(), 1u);

    // Dismissed, the flow gives back the tab interface with the first tab selected.
    phone.runFor(1.5);
    tabs().dismissModalViewControllerAnimated(false);
    phone.runFor(0.1);
    EXPECT_EQ(tabs().modalViewController(), nullptr);
    EXPECT_EQ(tabs().selectedIndex(), 0);
    EXPECT_TRUE(tabs().viewControllers()[0]->visibleChild()->isOnScreen());
}

// Leaves the key unset, so a launch in the fresh home brings up the first-start flow. The helpers
// drive it by touch, as a user would.
class FirstStartRoad : public AppTest {
protected:
    // The phone is a parameter because a test may run a second one. A failing ASSERT leaves only
    // this helper, not the calling test, so later steps still run.
    void tapButton(host::Headless& on, const char* id) {
        auto button = on.findWithAccessibilityIdentifier(id);
        ASSERT_NE(button, nullptr) << id;
        ASSERT_TRUE(host::Headless::isVisible(*button)) << id;
        on.tap(*button);
        // Gives the screen change that a button may start time to finish before the next lookup.
        on.runFor(0.6);
    }
    // Taps 80 or 240 points from the ruler's left edge, and waits half a second after each tap so
    // that the steps do not run into one another.
    void tapRuler(TQSideScrollView& ruler, bool rightHalf, int times) {
        const gfx::Rect f = host::Headless::screenFrame(ruler);
        for (int i = 0; i < times; ++i) {
            phone.tap(rightHalf ? f.x() + 240 : f.x() + 80, f.y() + 50);
            phone.runFor(0.5);
        }
    }
};

// Walks the flow from the first warning to the saved profile, then starts the app again in the
// same home and checks that both the completion and the profile were kept.
TEST_F(FirstStartRoad, FinishedOnceTheFlowGivesTheTabsBackAndIsNotShownAtTheNextStart) {
    launch();
    // The splash takes touches for about 1.3 s after the launch, so tapping earlier would not
    // reach the buttons.
    phone.runFor(1.5);
    tapButton(phone, "warning.done");
    tapButton(phone, "secondWarning.done");
    auto* flow = dynamic_cast<ui::NavigationController*>(tabs().modalViewController());
    ASSERT_NE(flow, nullptr);
    auto* entry = dynamic_cast<SetInformationController*>(flow->topViewController());
    ASSERT_NE(entry, nullptr);
    tapRuler(*entry->genderSelectionView(), false, 1);
    tapRuler(*entry->weightSelectionView(), false, 8);
    tapRuler(*entry->lengthSelectionView(), false, 2);
    tapRuler(*entry->ageSelectionView(), true, 5);
    tapButton(phone, "profileEntry.done");
    phone.runFor(0.5);

    EXPECT_EQ(tabs().modalViewController(), nullptr);
    EXPECT_EQ(tabs().selectedIndex(), 0);
    auto* drinks = tabs().viewControllers()[0]->visibleChild();
    EXPECT_NE(dynamic_cast<DrinkController*>(drinks), nullptr);
    EXPECT_TRUE(drinks->isOnScreen());
    EXPECT_TRUE(host::Headless::isVisible(*drinks->view()));

    // The app is ended and started again: the flow stays away, the period has the profile.
    phone.terminate();
    // Together these resets drop what the process still holds in memory, so the second launch has
    // to read the store and the defaults from disk.
    store::closeDefaultStore();
    fnd::UserDefaults::resetStandardForTesting();
    WindowOverlay::resetSingleton();
    host::Headless again{1};
    // Kept apart from the fixture's delegate and phone, which belong to the first run; launch()
    // would use those again.
    auto next = std::dynamic_pointer_cast<AppDelegate>(delegateFromMainInterface());
    ASSERT_NE(next, nullptr);
    again.launch(next);
    EXPECT_EQ(next->tabBarController()->modalViewController(), nullptr);
    auto users = store::findByAttribute<User>("active", true);
    // Still a single period: the profile went into the one the first launch created, not into a
    // second.
    ASSERT_EQ(users.size(), 1u);
    EXPECT_EQ(users[0]->male(), false);
    // The taps above lead here: eight on the left for weight end at 62, two on the left for length
    // at 1.68, five on the right for age at 30.
    EXPECT_EQ(users[0]->weight(), 62.0f);
    EXPECT_EQ(users[0]->height(), 1.68f);
    EXPECT_EQ(users[0]->age(), 30.0f);
}

INSTANTIATE_TEST_SUITE_P(HasSeenWarningKey, FirstStart,
                         ::testing::Values(std::nullopt, std::optional<bool>(false), std::optional<bool>(true)),
                         [](const auto& info) {
                             // The std::string in the first branch gives the whole conditional
                             // that type; the plain literals convert to it.
                             return !info.param ? std::string("Absent") : *info.param ? "Yes" : "No";
                         });

// Turned on the per-mille tab, the phone shows the live graph, but not while the
// first-start flow is up.
class Turning : public AppTest, public ::testing::WithParamInterface<bool> {};

// Turns the phone to landscape and back. The graph and the tabs trade places under the root view
// when the flow is done, and stay put when it is up.
TEST_P(Turning, ShowsTheLiveGraphOnThePerMilleTabUnlessTheFirstStartFlowIsUp) {
    const bool flowUp = GetParam();
    setHasSeenWarning(!flowUp);
    launch();
    phone.runFor(1.5);
    auto& main = *delegate->mainController();
    auto* root = main.view().get();
    phone.turn(ui::DeviceOrientation::LandscapeLeft);
    phone.runFor(0.5);
    // Comparing against the flag covers both cases in one line: with flowUp false the graph must
    // be in the root view, with flowUp true it must not.
    EXPECT_EQ(main.graphContainerView()->superview() == root, !flowUp);
    EXPECT_EQ(main.tabBarContainerView()->superview() == root, flowUp);
    phone.turn(ui::DeviceOrientation::Portrait);
    phone.runFor(0.5);
    // Back in portrait the tabs are in the root view in both cases, whether or not they ever left
    // it.
    EXPECT_EQ(main.tabBarContainerView()->superview(), root);
}

INSTANTIATE_TEST_SUITE_P(FirstStartFlow, Turning, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Up" : "Done"; });

// ---- Saving

enum class Leaving { Background, Terminate };

// Launches in SetUp and waits until the splash is gone, so each test starts with a running app and
// differs only in how it leaves it.
class Saving : public AppTest, public ::testing::WithParamInterface<Leaving> {
protected:
    void SetUp() override {
        AppTest::SetUp();
        setHasSeenWarning(true);
        launch();
        phone.runFor(1.5);
    }
    void leave() {
        if (GetParam() == Leaving::Background)
            phone.pressHome();
        else
            phone.terminate();
    }
};

// Creates a drink without saving it, leaves the app, and expects the leaving itself to have
// written it.
TEST_P(Saving, WritesWhatChangedSoThatAReopenedStoreShowsIt) {
    auto drink = store::createEntity<Drink>();
    drink->setType(2);
    drink->setAmount(15.0f);
    drink->setAlcoholContent(0.12f);
    drink->setDate(test::kStart + 60.0);
    leave();
    EXPECT_FALSE(store::defaultContext().hasChanges());

    // Reopening the store makes the lookup read the file rather than objects still in the context.
    store::closeDefaultStore();
    ASSERT_TRUE(store::setupDefaultStore());
    auto drinks = store::findAll<Drink>();
    ASSERT_EQ(drinks.size(), 1u);
    EXPECT_EQ(drinks[0]->type(), 2);
    EXPECT_EQ(drinks[0]->amount(), 15.0f);
    EXPECT_EQ(drinks[0]->alcoholContent(), 0.12f);
    EXPECT_EQ(drinks[0]->date(), test::kStart + 60.0);
}

TEST_P(Saving, WritesNothingWhenNothingChanged) {
    // Whatever the launch left in the context goes out at a first trip to the background.
    phone.pressHome();
    phone.pressHome();
    phone.runFor(0.1);
    // A precondition: with changes pending, leaving would rightly write, and the comparison below
    // would say nothing.
    ASSERT_FALSE(store::defaultContext().hasChanges());
    const std::string before = fileBytes(storeFile());
    // The bytes alone would not show a file rewritten with the same content; the modification time
    // does.
    const auto stamp = std::filesystem::last_write_time(storeFile());
    leave();
    EXPECT_EQ(fileBytes(storeFile()), before);
    EXPECT_EQ(std::filesystem::last_write_time(storeFile()), stamp);
}

INSTANTIATE_TEST_SUITE_P(Leaving, Saving, ::testing::Values(Leaving::Background, Leaving::Terminate),
                         [](const auto& info) {
                             return info.param == Leaving::Background ? "Background" : "Terminate";
                         });

// ---- A new drink left on its editor by the last run

// A drink saved by an earlier run, and something under the key that marks a new drink that
// was never added, which names no drink of the store.
struct LeftPendingCase {
    // Becomes the last part of the test's name, so it has to be a plain identifier.
    const char* name;
    // What the key holds, from the saved drink's number.
    fnd::Value (*value)(std::int64_t savedDrink);
    // How many log lines should mention the key: none for a number that finds no drink, one for a
    // value of the wrong type.
    size_t logLines;
};

class LeftPending : public Launch, public ::testing::WithParamInterface<LeftPendingCase> {};

// Text and Double carry the saved drink's own number in the wrong type, so the test also shows
// that such a value is not converted and used to reach that drink.
TEST_P(LeftPending, AKeyThatNamesNoDrinkOfTheStoreTouchesNoneAndIsForgotten) {
    store::setupDefaultStore();
    auto drink = store::createEntity<Drink>();
    drink->setType(2);
    drink->setAmount(15.0f);
    drink->setDate(test::kStart - 600);
    store::saveDefaultContext();
    auto& defaults = fnd::UserDefaults::standard();
    // The drink's number is known only once it has been saved, so each case supplies a function of
    // it instead of a fixed value.
    defaults.setObject(AddDrinkController::kPendingNewDrinkKey, GetParam().value(drink->objectID()));
    // Writes out the pending key along with the completed-flow flag from SetUp; both must survive
    // the reset below to be seen by the launch.
    defaults.synchronize();
    store::closeDefaultStore();
    fnd::UserDefaults::resetStandardForTesting();

    // Has to exist before the launch, or the lines logged during it would be missed.
    fnd::LogCapture log;
    launch();
    EXPECT_EQ(log.matching(AddDrinkController::kPendingNewDrinkKey).size(), GetParam().logLines);
    auto drinks = store::findAll<Drink>();
    ASSERT_EQ(drinks.size(), 1u);
    EXPECT_EQ(drinks[0]->amount(), 15.0f);
    // A second object reading the same file shows that the key's removal reached the disk, not
    // just the shared defaults in memory.
    fnd::UserDefaults onDisk(fnd::UserDefaults::standard().path());
    EXPECT_FALSE(onDisk.objectForKey(AddDrinkController::kPendingNewDrinkKey));
}

INSTANTIATE_TEST_SUITE_P(
    Key, LeftPending,
    ::testing::Values(
        LeftPendingCase{"NumberOfNoDrink", [](std::int64_t id) { return fnd::Value(id + 1000); }, 0},
        LeftPendingCase{"Text", [](std::int64_t id) { return fnd::Value(std::to_string(id)); }, 1},
        LeftPendingCase{"Double", [](std::int64_t id) { return fnd::Value(static_cast<double>(id)); }, 1},
        LeftPendingCase{"Dictionary", [](std::int64_t) { return fnd::Value(fnd::Value::Dictionary{}); }, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Uncaught exceptions

using LaunchDeathTest = Launch;

// googletest runs suites whose names end in DeathTest before the others. The launch and the throw
// happen in a child process; this one only reads the files afterwards.
TEST_F(LaunchDeathTest, AnExceptionThatNothingCatchesIsReportedOnceAndEndsTheProcess) {
    // The exception is due at 0.5 s and the loop runs for 1.0 s, so it is thrown inside the
    // reporting wrapper. The last argument must match what the dying process prints to stderr.
    EXPECT_DEATH(
        {
            launch();
            fnd::RunLoop::main().callAfter(0.5, [] { throw std::runtime_error("spilled drink"); });
            services::runReportingUncaughtExceptions([&] { phone.runFor(1.0); });
        },
        "spilled drink");
    // The process that died wrote its report into this home.
    auto events = analyticsEvents();
    // The log may hold other events too, such as the launch's sessionStart, so the errors are
    // picked out before they are counted.
    std::vector<nlohmann::json> errors;
    for (auto& e : events)
        if (e["event"] == "error") errors.push_back(e);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0]["identifier"], "Uncaught");
    // The message is fixed text; what the exception itself said is found under "reason".
    EXPECT_EQ(errors[0]["message"], "Crash!");
    EXPECT_EQ(errors[0]["exception"]["reason"], "spilled drink");
    EXPECT_EQ(errors[0]["exception"]["type"], "std::runtime_error");
}

// ---- The main interface file

TEST(MainInterface, SuppliesTheDelegateWithAWindowThatIsNotShownBeforeTheLaunch) {
    // There is no fixture here, so the test makes its own phone, and it never launches the
    // delegate.
    host::Headless phone{1};
    auto delegate = std::dynamic_pointer_cast<AppDelegate>(delegateFromMainInterface());
    ASSERT_NE(delegate, nullptr);
    ASSERT_NE(delegate->window(), nullptr);
    EXPECT_EQ(delegate->window()->frame(), gfx::Rect(0, 0, 320, 480));
    EXPECT_FALSE(delegate->window()->isKeyWindow());
    // The tab interface does not come from loading the file; it is still null at this point.
    EXPECT_EQ(delegate->tabBarController(), nullptr);

    // Written as try and catch rather than EXPECT_THROW, because the error's file name is checked
    // as well. Without the explicit failure, a call that returned normally would pass.
    try {
        delegateFromMainInterface("NoSuchInterface");
        ADD_FAILURE() << "a missing main interface file must not give a delegate";
    } catch (const ui::InterfaceError& e) {
        EXPECT_EQ(e.file(), "NoSuchInterface.json");
    }
}

// Every interface file the app ships loads without a fault once all of the app's classes
// are registered.
TEST(InterfaceFiles, EveryFileInTheBundleLoadsWithTheAppsClasses) {
    // Registration comes first, since the files refer to the app's classes by name.
    registerApplicationInterfaceClasses();
    // Comparing with an empty list makes a failure print the faults found, not just their number.
    EXPECT_EQ(ui::InterfaceLoader::checkAllInBundle(), std::vector<std::string>{});
}

}  // namespace
