/*
 * Opens the first-start flow and passes control on: one button pushes the second warning screen,
 * the other opens an information page from here. No state is kept between the two, so coming back
 * needs only the navigation bar hidden again. The constructor registers the names by which the
 * interface file reaches the button methods.
 */
#include "screens/WarningController.h"

#include <memory>

#include "kit/SoundCall.h"
#include "platform/ui/InterfaceLoader.h"
#include "platform/ui/InterfaceRegistry.h"
#include "platform/ui/NavigationController.h"
#include "screens/InformationContentController.h"
#include "screens/SecondWarningController.h"

// Delegates to the other constructor, so registration happens whichever one is used.
WarningController::WarningController() : WarningController(kInterfaceName) {}

WarningController::WarningController(std::string nibName) : ViewController(std::move(nibName)) {
    registerInterfaceClasses();
}

WarningController::~WarningController() = default;

void WarningController::viewWillAppear(bool) {
    // Hidden at once whatever the flag: the flow opens, and comes back from an information
    // page, without a bar. The base's will-appear only records what did-appear records again.
    if (ui::NavigationController* navigation = navigationController()) navigation->setNavigationBarHidden(true, false);
}

bool WarningController::shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation orientation) {
    return orientation == ui::InterfaceOrientation::Portrait;
}

// The sound comes first and does not depend on the push; without a navigation controller it is the
// only effect.
void WarningController::doneButtonClicked(fnd::Object*) {
    playEffectVolume("klar_ok.caf", 0.07f);
    if (ui::NavigationController* navigation = navigationController())
        navigation->pushViewControllerAnimated(std::make_shared<SecondWarningController>(), true);
}

void WarningController::infoButtonClicked(fnd::Object*) {
    InformationContentController::openPage(*this, InformationContentController::kDrivingPage);
}

void WarningController::registerInterfaceClasses() {
    // The static's initialiser makes repeated calls cheap: the lambda runs once, and later calls
    // find it done.
    static const bool registered = [] {
        auto& registry = ui::InterfaceRegistry::shared();
        ui::InterfaceLoader::registerObjectClass<WarningController>(kInterfaceName, registry);
        registry.registerAction<WarningController>("doneButtonClicked:", &WarningController::doneButtonClicked);
        registry.registerAction<WarningController>("infoButtonClicked:", &WarningController::infoButtonClicked);
        return true;
    }();
    (void)registered;
}
