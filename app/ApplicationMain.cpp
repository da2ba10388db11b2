/*
 * Brings the app up from its main interface file. applicationMain gives the desktop host a
 * callback, and the delegate that callback returns is the one the host runs. The callback
 * registers the interface classes before it loads the file, because the file refers to its
 * classes, outlets and actions by name.
 */
#include "app/ApplicationMain.h"

#include <vector>

#include "app/AppDelegate.h"
#include "graph/HistoryController.h"
#include "graph/HistoryGraphController.h"
#include "graph/TQGraphController.h"
#include "kit/KitInterfaceClasses.h"
#include "platform/foundation/Object.h"
#include "platform/host/Desktop.h"
#include "platform/services/UncaughtException.h"
#include "platform/ui/InterfaceCoder.h"
#include "platform/ui/InterfaceLoader.h"
#include "screens/AddDrinkController.h"
#include "screens/DrinkController.h"
#include "screens/InformationCell.h"
#include "screens/InformationContentController.h"
#include "screens/InformationController.h"
#include "screens/MyProfileController.h"
#include "screens/SecondWarningController.h"
#include "screens/SetInformationController.h"
#include "screens/WarningController.h"
#include "shell/NavigationControllerCreator.h"

// Each class registers its own names, so a class that an interface file newly refers to needs its
// line here. AppDelegate's part runs once, behind a static, so a repeated call adds nothing there.
void registerApplicationInterfaceClasses() {
    registerKitInterfaceClasses();
    NavigationControllerCreator::registerInterfaceClasses();
    AppDelegate::registerInterfaceClasses();
    InformationContentController::registerInterfaceClasses();
    InformationController::registerInterfaceClasses();
    InformationCell::registerInterfaceClasses();
    MyProfileController::registerInterfaceClasses();
    DrinkController::registerInterfaceClasses();
    AddDrinkController::registerInterfaceClasses();
    WarningController::registerInterfaceClasses();
    SecondWarningController::registerInterfaceClasses();
    SetInformationController::registerInterfaceClasses();
    HistoryController::registerInterfaceClasses();
    HistoryGraphController::registerInterfaceClasses();
    TQGraphController::registerInterfaceClasses();
}

std::shared_ptr<ui::ApplicationDelegate> delegateFromMainInterface(std::string_view name) {
    registerApplicationInterfaceClasses();
    // No owner: what the file makes is held by the delegate, which the application keeps.
    std::vector<fnd::ObjectPtr> objects = ui::InterfaceLoader::loadOrThrow(name, nullptr);
    // The first delegate in the list is taken; the returned pointer keeps it alive once the list
    // is gone.
    for (const auto& object : objects)
        if (auto delegate = std::dynamic_pointer_cast<ui::ApplicationDelegate>(object)) return delegate;
    throw ui::InterfaceError(std::string(name) + ".json", "objects", "no application delegate");
}

int applicationMain(int argc, char** argv) {
    // The wrapped function returns nothing, so the status comes out through this captured
    // variable.
    int status = 0;
    services::runReportingUncaughtExceptions([&] {
        status = host::desktopMain(argc, argv, [] { return delegateFromMainInterface(); });
    });
    return status;
}
