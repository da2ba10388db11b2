#pragma once

// Registers the kit's classes (the four font labels, the number display), the base
// screen's outlets ("overlayAlertView", "overlayBackground") and its actions
// ("alertViewConfirmed:", "alertViewAborted:", "backButtonPushed:") with the interface
// loader. Runs once however often it is called; every screen calls it when it is made,
// before its interface file loads.
void registerKitInterfaceClasses();
