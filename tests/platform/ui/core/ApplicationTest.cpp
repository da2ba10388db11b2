/*
 * Drives the shared application, its windows and the device through state changes and checks what
 * observers hear. In the lifecycle tests a delegate and six notification observers append to one
 * log, so comparing that log checks both the messages and how the two channels interleave. The
 * application, device and notification center are shared between tests, so each test starts from a
 * reset object, and observers are taken out before the data they capture goes away.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

namespace {

// The log pointer is borrowed from the fixture, so the fixture has to outlive any callback made on
// this delegate.
struct Delegate : ui::ApplicationDelegate {
    std::vector<std::string>* log;
    explicit Delegate(std::vector<std::string>* l) : log(l) {}
    bool applicationDidFinishLaunchingWithOptions(ui::Application&, const ui::LaunchOptions&) override {
        log->push_back("didFinishLaunching");
        return true;
    }
    void applicationWillResignActive(ui::Application&) override { log->push_back("willResignActive"); }
    void applicationDidEnterBackground(ui::Application&) override { log->push_back("didEnterBackground"); }
    void applicationWillEnterForeground(ui::Application&) override { log->push_back("willEnterForeground"); }
    void applicationDidBecomeActive(ui::Application&) override { log->push_back("didBecomeActive"); }
    void applicationWillTerminate(ui::Application&) override { log->push_back("willTerminate"); }
};

class Lifecycle : public ::testing::Test {
protected:
    std::vector<std::string> log;
    void SetUp() override {
        ui::Application::shared().reset();
        ui::Application::shared().setDelegate(std::make_shared<Delegate>(&log));
        // The fixture is the observer and the shared application the sender, so a single
        // removeObserver(this) later covers all six names.
        for (const char* name :
             {ui::kApplicationDidFinishLaunchingNotification, ui::kApplicationWillResignActiveNotification,
              ui::kApplicationDidEnterBackgroundNotification, ui::kApplicationWillEnterForegroundNotification,
              ui::kApplicationDidBecomeActiveNotification, ui::kApplicationWillTerminateNotification}) {
            fnd::NotificationCenter::defaultCenter().addObserver(this, name, &ui::Application::shared(),
                                                                 [this](const fnd::Notification& n) {
                                                                     // Cuts the first 13 characters, leaving the tail
                                                                     // that the expected lists spell out, such as
                                                                     // DidBecomeActiveNotification. A name shorter than
                                                                     // that would make substr throw.
                                                                     log.push_back("posted " + n.name.substr(13));
                                                                 });
        }
    }
    void TearDown() override {
        // The lambdas capture this, so a registration left behind would call into a destroyed
        // fixture when a later test posts.
        fnd::NotificationCenter::defaultCenter().removeObserver(this);
        ui::Application::shared().reset();
    }
};

TEST_F(Lifecycle, MessagesThenNotificationsInTheOriginalOrder) {
    auto& app = ui::Application::shared();
    // Launching alone carries the app on to active, so this call yields four entries: two for the
    // launch and two for becoming active.
    app.launch();
    app.resignActive();
    app.enterBackground();
    app.enterBackground();  // already there: nothing
    app.enterForeground();
    app.becomeActive();
    // Terminating from the active state resigns first, so this one call also adds four entries.
    app.terminate();
    EXPECT_EQ(log, (std::vector<std::string>{
                       "didFinishLaunching", "posted DidFinishLaunchingNotification", "didBecomeActive",
                       "posted DidBecomeActiveNotification", "willResignActive", "posted WillResignActiveNotification",
                       "didEnterBackground", "posted DidEnterBackgroundNotification", "willEnterForeground",
                       "posted WillEnterForegroundNotification", "didBecomeActive", "posted DidBecomeActiveNotification",
                       "willResignActive", "posted WillResignActiveNotification", "willTerminate",
                       "posted WillTerminateNotification"}));
    EXPECT_EQ(app.applicationState(), ui::Application::State::Terminated);
}

TEST_F(Lifecycle, HomeButtonFromActiveGoesThroughInactive) {
    auto& app = ui::Application::shared();
    app.launch();
    // Drops the launch entries, so the list below holds only what enterBackground() itself causes.
    log.clear();
    app.enterBackground();
    EXPECT_EQ(log, (std::vector<std::string>{"willResignActive", "posted WillResignActiveNotification",
                                             "didEnterBackground", "posted DidEnterBackgroundNotification"}));
}

// A value written just before the app leaves is on disk once it has left: a fresh read of
// the defaults file finds it, without waiting for the delayed save.
TEST_F(Lifecycle, DefaultsReachTheDiskWhenTheAppGoesToTheBackgroundOrTerminates) {
    auto& app = ui::Application::shared();
    app.launch();
    fnd::UserDefaults::standard().setFloat("KWeightKey", 70.5f);
    app.enterBackground();
    fnd::UserDefaults::resetStandardForTesting();
    EXPECT_EQ(fnd::UserDefaults::standard().floatForKey("KWeightKey"), 70.5f);

    app.enterForeground();
    app.becomeActive();
    fnd::UserDefaults::standard().setBool("kHasSeenWarningKey", true);
    // Comes straight from the active state, without passing through the background, so this checks
    // the save on termination by itself.
    app.terminate();
    fnd::UserDefaults::resetStandardForTesting();
    EXPECT_TRUE(fnd::UserDefaults::standard().boolForKey("kHasSeenWarningKey"));
}

TEST(ApplicationWindows, KeyWindowStatusBarAndScreen) {
    auto& app = ui::Application::shared();
    app.reset();
    {
        // The block holds the test's only reference. Once it closes, the key window is expected to
        // be null, so the application must not keep a window alive.
        auto window = std::make_shared<ui::Window>();
        EXPECT_TRUE(window->isHidden());
        EXPECT_EQ(window->frame(), (gfx::Rect{0, 0, 320, 480}));
        window->makeKeyAndVisible();
        EXPECT_TRUE(window->isKeyWindow());
        EXPECT_FALSE(window->isHidden());
        EXPECT_EQ(app.keyWindow(), window.get());
        EXPECT_EQ(app.windows().back(), window.get());
    }
    EXPECT_EQ(app.keyWindow(), nullptr);
    EXPECT_EQ(app.statusBarFrame(), (gfx::Rect{0, 0, 320, 20}));
    // The bar takes 20 points off the top: y becomes 20 and the height 480 - 20 = 460.
    EXPECT_EQ(ui::Screen::mainScreen().applicationFrame(), (gfx::Rect{0, 20, 320, 460}));
    app.setStatusBarHidden(true, true);
    EXPECT_TRUE(app.statusBarHidden());
    EXPECT_EQ(app.statusBarFrame(), gfx::Rect());
    EXPECT_EQ(ui::Screen::mainScreen().applicationFrame(), (gfx::Rect{0, 0, 320, 480}));
    app.reset();
}

TEST(DeviceOrientation, EachChangePostsOnce) {
    auto& device = ui::Device::currentDevice();
    device.reset();
    std::vector<int> seen;
    // The address of seen serves as the observer's identity. The null sender does not tie the
    // registration to the device, so the callback checks n.object itself.
    fnd::NotificationCenter::defaultCenter().addObserver(&seen, ui::kDeviceOrientationDidChangeNotification, nullptr,
                                                         [&](const fnd::Notification& n) {
                                                             EXPECT_EQ(n.object, &device);
                                                             seen.push_back(static_cast<int>(device.orientation()));
                                                         });
    device.setOrientation(ui::DeviceOrientation::LandscapeLeft);
    // Repeats the current orientation, so nothing is posted: four calls leave three entries.
    device.setOrientation(ui::DeviceOrientation::LandscapeLeft);
    device.setOrientation(ui::DeviceOrientation::FaceDown);
    device.setOrientation(ui::DeviceOrientation::Portrait);
    // The enum values of LandscapeLeft, FaceDown and Portrait, in the order they were set;
    // renumbering the enum breaks this line.
    EXPECT_EQ(seen, (std::vector<int>{3, 6, 1}));
    EXPECT_TRUE(ui::isLandscape(ui::DeviceOrientation::LandscapeRight));
    EXPECT_FALSE(ui::isLandscape(ui::DeviceOrientation::FaceUp));
    fnd::NotificationCenter::defaultCenter().removeObserver(&seen);
}

}  // namespace
