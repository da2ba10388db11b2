/*
 * Ties the names used in interface files to the kit's C++ types, setters and methods. All of it
 * happens in the initialiser of one static local, on the first call.
 */
#include "kit/KitInterfaceClasses.h"

#include "kit/CoreTextViewLabel.h"
#include "kit/TQBoldLabel.h"
#include "kit/TQLightLabel.h"
#include "kit/TQRegularLabel.h"
#include "kit/TQUltraLightLabel.h"
#include "kit/ViewController.h"
#include "platform/ui/InterfaceLoader.h"
#include "platform/ui/InterfaceRegistry.h"

void registerKitInterfaceClasses() {
    // The language runs this initialiser once, even when threads call at the same time. Should it
    // throw, the next call tries again.
    static const bool registered = [] {
        auto& registry = ui::InterfaceRegistry::shared();
        // The string is the key for the class, so renaming the C++ type must not change it unless
        // the interface files change too.
        ui::InterfaceLoader::registerViewClass<TQUltraLightLabel>("TQUltraLightLabel", registry);
        ui::InterfaceLoader::registerViewClass<TQLightLabel>("TQLightLabel", registry);
        ui::InterfaceLoader::registerViewClass<TQRegularLabel>("TQRegularLabel", registry);
        ui::InterfaceLoader::registerViewClass<TQBoldLabel>("TQBoldLabel", registry);
        ui::InterfaceLoader::registerViewClass<CoreTextViewLabel>("CoreTextViewLabel", registry);

        // Registered for the base class; the setter takes over the pointer it is handed.
        registry.registerOutlet<ViewController, ui::View>(
            "overlayAlertView", [](ViewController& screen, std::shared_ptr<ui::View> view) {
                screen.setOverlayAlertView(std::move(view));
            });
        registry.registerOutlet<ViewController, ui::View>(
            "overlayBackground", [](ViewController& screen, std::shared_ptr<ui::View> view) {
                screen.setOverlayBackground(std::move(view));
            });
        registry.registerAction<ViewController>("alertViewConfirmed:", &ViewController::alertViewConfirmed);
        registry.registerAction<ViewController>("alertViewAborted:", &ViewController::alertViewAborted);
        registry.registerAction<ViewController>("backButtonPushed:", &ViewController::backButtonPushed);
        // The value carries no meaning; it merely gives the static something to hold.
        return true;
    }();
    (void)registered;
}
