#pragma once

#include <string>

#include "kit/ViewController.h"

// The second screen of the first-start flow: a text on the 0.6 per-mille limit, a button
// that goes on to the profile entry and one that opens the information page on keeping
// below the limit. It leaves the navigation bar as it finds it (hidden).
class SecondWarningController : public ViewController {
public:
    static constexpr const char* kInterfaceName = "SecondWarningController";

    // The original's initWithNibName:bundle:, the name passed on unchanged; the first
    // warning screen names "SecondWarningController".
    explicit SecondWarningController(std::string nibName = kInterfaceName);
    ~SecondWarningController() override;

    bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation orientation) override;

    // Plays "klar_ok.caf" and pushes the profile entry.
    void doneButtonClicked(fnd::Object* sender);
    // Cancels nothing: plays "menyval.wav.caf" and pushes information page 1 as an info view.
    void cancelButtonClicked(fnd::Object* sender);

    static void registerInterfaceClasses();
};
