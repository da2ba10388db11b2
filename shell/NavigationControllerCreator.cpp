#include "shell/NavigationControllerCreator.h"

#include "platform/ui/InterfaceLoader.h"
#include "platform/ui/InterfaceRegistry.h"
#include "shell/NavigationBar.h"

NavigationControllerCreator::NavigationControllerCreator(std::string nibName) : ui::ViewController(std::move(nibName)) {}

NavigationControllerCreator::~NavigationControllerCreator() { setNc(nullptr); }

void NavigationControllerCreator::registerInterfaceClasses() {
    static const bool registered = [] {
        auto& registry = ui::InterfaceRegistry::shared();
        ui::InterfaceLoader::registerViewClass<NavigationBar>("NavigationBar", registry);
        ui::InterfaceLoader::registerObjectClass<NavigationControllerCreator>("NavigationControllerCreator", registry);
        registry.registerOutlet<NavigationControllerCreator, ui::NavigationController>("nc",
                                                                                     &NavigationControllerCreator::setNc);
        return true;
    }();
    (void)registered;
}

std::shared_ptr<ui::NavigationController> NavigationControllerCreator::navigationControllerWithCustomNavBar() {
    registerInterfaceClasses();
    auto creator = std::make_shared<NavigationControllerCreator>(kInterfaceName);
    // Loading the view loads the file and connects nc.
    creator->view();
    auto nc = creator->nc();
    if (!nc) {
        // A damaged or missing file has been logged by the loader; callers still get a
        // working controller with the app's bar.
        nc = std::make_shared<ui::NavigationController>();
        nc->setNavigationBar(std::make_shared<NavigationBar>());
    }
    return nc;
}
