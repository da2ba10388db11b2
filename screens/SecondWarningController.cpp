/*
 * Answers the two buttons of a warning screen: one pushes the profile entry onto the current
 * navigation stack, the other opens an information page from here. The screen keeps no state of
 * its own, and the constructor registers the names that link the interface file to these methods.
 */
#include "screens/SecondWarningController.h"

#include <memory>

#include "kit/SoundCall.h"
#include "platform/ui/InterfaceLoader.h"
#include "platform/ui/InterfaceRegistry.h"
#include "platform/ui/NavigationController.h"
#include "screens/InformationContentController.h"
#include "screens/SetInformationController.h"

SecondWarningController::SecondWarningController(std::string nibName) : ViewController(std::move(nibName)) {
    registerInterfaceClasses();
}

SecondWarningController::~SecondWarningController() = default;

bool SecondWarningController::shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation orientation) {
    return orientation == ui::InterfaceOrientation::Portrait;
}

// Without a navigation controller the sound still plays but no screen is pushed. The new screen is
// default-constructed and so loads its own interface file.
void SecondWarningController::doneButtonClicked(fnd::Object*) {
    playEffectVolume("klar_ok.caf", 0.07f);
    if (ui::NavigationController* navigation = navigationController())
        navigation->pushViewControllerAnimated(std::make_shared<SetInformationController>(), true);
}

void SecondWarningController::cancelButtonClicked(fnd::Object*) {
    InformationContentController::openPage(*this, InformationContentController::kBelowLimitPage);
}

void SecondWarningController::registerInterfaceClasses() {
    // Registered once per process, however many instances are made. The action strings include the
    // trailing colon and must match the interface file exactly.
    static const bool registered = [] {
        auto& registry = ui::InterfaceRegistry::shared();
        ui::InterfaceLoader::registerObjectClass<SecondWarningController>(kInterfaceName, registry);
        registry.registerAction<SecondWarningController>("doneButtonClicked:",
                                                         &SecondWarningController::doneButtonClicked);
        registry.registerAction<SecondWarningController>("cancelButtonClicked:",
                                                         &SecondWarningController::cancelButtonClicked);
        return true;
    }();
    (void)registered;
}
