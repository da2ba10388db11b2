#include "app/AppDelegate.h"

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "graph/HistoryController.h"
#include "graph/TQGraphController.h"
#include "kit/WindowOverlay.h"
// The store's entity classes register themselves from this header; they must be known
// before the launch opens the store.
#include "model/User.h"
#include "platform/audio/SoundEffects.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Color.h"
#include "platform/services/Analytics.h"
#include "platform/services/UncaughtException.h"
#include "platform/store/CoreData.h"
#include "platform/ui/InterfaceLoader.h"
#include "platform/ui/InterfaceRegistry.h"
#include "platform/ui/NavigationController.h"
#include "screens/AddDrinkController.h"
#include "screens/DrinkController.h"
#include "screens/InformationController.h"
#include "screens/MyProfileController.h"
#include "screens/WarningController.h"
#include "shell/NavigationControllerCreator.h"
#include "shell/SplashView.h"

namespace {

std::shared_ptr<ui::NavigationController> inNavigationController(std::shared_ptr<ui::ViewController> screen) {
    auto nc = NavigationControllerCreator::navigationControllerWithCustomNavBar();
    nc->setViewControllers({std::move(screen)});
    return nc;
}

}  // namespace

void uncaughtExceptionHandler(std::exception_ptr exception) {
    services::Analytics::logError("Uncaught", "Crash!", std::move(exception));
}

AppDelegate::AppDelegate() = default;

AppDelegate::~AppDelegate() {
    mainController_.reset();
    tabBarController_.reset();
    window_.reset();
}

void AppDelegate::registerInterfaceClasses() {
    static const bool registered = [] {
        auto& registry = ui::InterfaceRegistry::shared();
        ui::InterfaceLoader::registerObjectClass<AppDelegate>("AppDelegate", registry);
        registry.registerOutlet<AppDelegate, ui::Window>("window", &AppDelegate::setWindow);
        return true;
    }();
    (void)registered;
}

std::shared_ptr<TabBarController> AppDelegate::newTabBarController() {
    auto tabs = std::make_shared<TabBarController>();
    std::vector<std::shared_ptr<ui::ViewController>> screens = {
        std::make_shared<DrinkController>(),
        std::make_shared<HistoryController>(),
        std::make_shared<InformationController>(),
        std::make_shared<MyProfileController>(),
    };
    std::vector<std::shared_ptr<ui::ViewController>> controllers;
    for (auto& screen : screens) controllers.push_back(inNavigationController(std::move(screen)));
    tabs->setViewControllers(std::move(controllers));
    return tabs;
}

bool AppDelegate::applicationDidFinishLaunchingWithOptions(ui::Application&, const ui::LaunchOptions&) {
    services::setUncaughtExceptionHandler(&uncaughtExceptionHandler);
    services::Analytics::startSession(std::nullopt);
    store::setupDefaultStore();
    // Before any screen reads the drinks.
    AddDrinkController::discardNewDrinkLeftPendingByLastRun();
    if (const std::size_t retired = User::keepNewestActiveUser())
        fnd::logLine("launch: the store held " + std::to_string(retired + 1) +
                     " active drinking periods; the newest stays active and the others are archived");

    tabBarController_ = newTabBarController();
    mainController_ = std::make_shared<MainController>();
    // The root container owns the live graph; the delegate keeps no reference to it.
    mainController_->setGraphController(std::make_shared<TQGraphController>());
    mainController_->setTabBarController(tabBarController_);

    // A main interface file without a window leaves nothing to show the screens in.
    if (!window_) fnd::logLine("launch: the main interface file supplies no window; nothing is shown");
    if (window_) {
        window_->setRootViewController(mainController_);

        auto splash = std::make_shared<SplashView>(window_->bounds());
        window_->addSubview(splash);
        // The window holds the splash until it has opened and removed itself.
        fnd::RunLoop::main().performAfterDelay(splash, "animateViews", kSplashDelay, [](fnd::Object& target) {
            static_cast<SplashView&>(target).animateViews();
        });

        window_->makeKeyAndVisible();
    }

    auto seen = fnd::UserDefaults::standard().objectForKey(kHasSeenWarningKey);
    if (!seen || !seen->boolValue()) presentFirstStartFlow();

    WindowOverlay::setWindow(window_);

    auto& sounds = audio::SoundEffects::sharedInstance();
    sounds.setHonourSilentSwitch(true);
    for (const char* effect : kSoundEffects) sounds.preloadEffect(effect);
    return true;
}

void AppDelegate::presentFirstStartFlow() {
    auto warning = std::make_shared<WarningController>();
    auto nc = NavigationControllerCreator::navigationControllerWithCustomNavBar();
    nc->setViewControllers({warning});
    nc->view()->setBackgroundColor(gfx::Color::black());
    nc->setModalTransitionStyle(ui::ModalTransitionStyle::FlipHorizontal);
    tabBarController_->presentModalViewControllerAnimated(nc, false);
}

void AppDelegate::saveDefaultContextIfItHasChanges() {
    // A failed save is logged by the store; the changes stay in the context.
    if (store::defaultContext().hasChanges()) store::saveDefaultContext();
}

AddDrinkController* AppDelegate::pendingNewDrinkEditor() const {
    if (!tabBarController_) return nullptr;
    for (const auto& tab : tabBarController_->viewControllers()) {
        auto* navigation = dynamic_cast<ui::NavigationController*>(tab.get());
        if (!navigation) continue;
        for (const auto& screen : navigation->viewControllers())
            if (auto* editor = dynamic_cast<AddDrinkController*>(screen.get()); editor && editor->pendingNewDrink())
                return editor;
    }
    return nullptr;
}

void AppDelegate::applicationDidEnterBackground(ui::Application&) {
    // The app may come back to the editor, so its drink is saved with the rest; its number
    // goes to the defaults first, so that if the app is ended unasked out here the next
    // launch throws the drink away.
    if (AddDrinkController* editor = pendingNewDrinkEditor()) editor->rememberPendingNewDrink();
    saveDefaultContextIfItHasChanges();
}

void AppDelegate::applicationWillTerminate(ui::Application&) {
    // Nobody comes back to the editor now.
    if (AddDrinkController* editor = pendingNewDrinkEditor()) editor->discardPendingNewDrink();
    saveDefaultContextIfItHasChanges();
    // The drink's number leaves the defaults' file only after the store has let it go.
    fnd::UserDefaults::standard().synchronize();
}
