#pragma once

#include <array>
#include <exception>
#include <memory>

#include "graph/MainController.h"
#include "platform/foundation/Object.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "screens/SetInformationController.h"
#include "shell/TabBarController.h"

class AddDrinkController;

// The application delegate. The platform makes it from the main interface file, which
// also gives it the window; it makes no window of its own. At launch it builds the whole
// screen tree; when the app goes to the background or ends it saves the object store.
// A new drink whose editor is still open was never added: the app keeps it only while it
// may come back to that editor. It lives as long as the process.
class AppDelegate : public fnd::Object, public ui::ApplicationDelegate {
public:
    // The splash starts opening this long after it is laid over the window.
    static constexpr double kSplashDelay = 0.3;
    // YES once the first-start flow has been completed; absent counts as NO.
    static constexpr const char* kHasSeenWarningKey = SetInformationController::kHasSeenWarningKey;
    // Every sound effect the app plays, loaded at launch so that none is read from its
    // file when first played.
    static constexpr std::array<const char*, 10> kSoundEffects = {
        "avbryt.caf", "back.wav.caf", "dryckvyn_intro.caf", "ev_glas_animeras-ner.caf", "glas.caf",
        "klar_ok.caf", "klick.caf",   "menyval.wav.caf",    "plus.caf",                 "ready.caf"};

    AppDelegate();
    ~AppDelegate() override;

    bool applicationDidFinishLaunchingWithOptions(ui::Application& application,
                                                  const ui::LaunchOptions& options) override;
    void applicationWillResignActive(ui::Application&) override {}
    void applicationDidEnterBackground(ui::Application& application) override;
    void applicationWillEnterForeground(ui::Application&) override {}
    void applicationDidBecomeActive(ui::Application&) override {}
    void applicationWillTerminate(ui::Application& application) override;
    // Memory warnings have no cause here; the delegate would do nothing with one.
    void applicationDidReceiveMemoryWarning(ui::Application&) {}

    // A new tab interface with the app's four tabs, each in its own navigation
    // controller; the caller owns it.
    static std::shared_ptr<TabBarController> newTabBarController();

    const std::shared_ptr<ui::Window>& window() const { return window_; }
    void setWindow(std::shared_ptr<ui::Window> window) { window_ = std::move(window); }
    const std::shared_ptr<TabBarController>& tabBarController() const { return tabBarController_; }
    // The window's root view controller.
    const std::shared_ptr<MainController>& mainController() const { return mainController_; }

    // The class "AppDelegate" and its outlet "window", for the main interface file.
    static void registerInterfaceClasses();

    // The new-drink editor on a tab's stack whose drink was neither added nor thrown
    // away, or null.
    AddDrinkController* pendingNewDrinkEditor() const;

private:
    void presentFirstStartFlow();
    static void saveDefaultContextIfItHasChanges();

    std::shared_ptr<ui::Window> window_;
    std::shared_ptr<TabBarController> tabBarController_;
    std::shared_ptr<MainController> mainController_;
};

// The handler the launch installs for exceptions that nothing catches: one error report to
// the usage analytics ("Uncaught", "Crash!", the exception); then the process ends as usual.
void uncaughtExceptionHandler(std::exception_ptr exception);
