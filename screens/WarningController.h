#pragma once

#include <string>

#include "kit/ViewController.h"

// The first screen of the first-start flow: a warning text from its interface file, a
// button that goes on to the second warning screen and one that opens the information
// page on why the app cannot tell whether one may drive. It keeps the flow's navigation
// bar hidden each time it comes into view.
class WarningController : public ViewController {
public:
    static constexpr const char* kInterfaceName = "WarningController";

    // The original's init: the interface file "WarningController".
    WarningController();
    // The original's initWithNibName:bundle:, the name passed on unchanged.
    explicit WarningController(std::string nibName);
    ~WarningController() override;

    void viewWillAppear(bool animated) override;
    bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation orientation) override;

    // Plays "klar_ok.caf" and pushes the second warning screen.
    void doneButtonClicked(fnd::Object* sender);
    // Plays "menyval.wav.caf" and pushes information page 0 as an info view.
    void infoButtonClicked(fnd::Object* sender);

    // The names the interface file uses; safe to call more than once, the constructor does.
    static void registerInterfaceClasses();
};
