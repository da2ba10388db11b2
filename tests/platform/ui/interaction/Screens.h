#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/ViewController.h"

namespace itest {

// A screen that writes its lifecycle into a shared log ("A willAppear 1").
class LoggingScreen : public ui::ViewController {
public:
    LoggingScreen(std::string name, std::vector<std::string>* log, std::string nib = {})
        : ViewController(std::move(nib)), name_(std::move(name)), log_(log) {}
    bool turns = false;

    void loadView() override {
        note("loadView");
        ViewController::loadView();
    }
    void viewDidLoad() override { note("viewDidLoad"); }
    void viewDidUnload() override { note("viewDidUnload"); }
    void viewWillAppear(bool a) override {
        ViewController::viewWillAppear(a);
        note("willAppear", a);
    }
    void viewDidAppear(bool a) override {
        ViewController::viewDidAppear(a);
        note("didAppear", a);
    }
    void viewWillDisappear(bool a) override {
        ViewController::viewWillDisappear(a);
        note("willDisappear", a);
    }
    void viewDidDisappear(bool a) override {
        ViewController::viewDidDisappear(a);
        note("didDisappear", a);
    }
    bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation o) override {
        return turns ? o != ui::InterfaceOrientation::PortraitUpsideDown
                     : ViewController::shouldAutorotateToInterfaceOrientation(o);
    }

private:
    void note(const char* what) { log_->push_back(name_ + " " + what); }
    void note(const char* what, bool animated) { log_->push_back(name_ + " " + what + (animated ? " 1" : " 0")); }
    std::string name_;
    std::vector<std::string>* log_;
};

}  // namespace itest
