#pragma once

#include <memory>
#include <string>

#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"

// Makes every navigation controller of the app from the interface file
// "NavigationControllerCreator", whose navigation controller has the app's NavigationBar.
// The creator's own view is never shown.
class NavigationControllerCreator : public ui::ViewController {
public:
    static constexpr const char* kInterfaceName = "NavigationControllerCreator";

    // The original's initWithNibName:bundle:.
    explicit NavigationControllerCreator(std::string nibName = kInterfaceName);
    ~NavigationControllerCreator() override;

    // A new navigation controller with an empty stack, each call a different one.
    static std::shared_ptr<ui::NavigationController> navigationControllerWithCustomNavBar();

    const std::shared_ptr<ui::NavigationController>& nc() const { return nc_; }
    void setNc(std::shared_ptr<ui::NavigationController> nc) { nc_ = std::move(nc); }

    // The names the interface file uses: the class "NavigationBar" and the outlet "nc".
    // Safe to call more than once.
    static void registerInterfaceClasses();

private:
    std::shared_ptr<ui::NavigationController> nc_;
};
