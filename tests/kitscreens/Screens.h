#pragma once

#include <memory>

#include "kit/NavigationController.h"
#include "kit/WindowOverlay.h"
#include "platform/host/Headless.h"
#include "platform/ui/Window.h"

namespace kitscreens {

// Screen points: the status bar (20) and the navigation bar (44) above a screen's view.
inline constexpr float kContentTop = 64;

// A phone showing one screen at the root of a kit navigation controller, with the window
// handed to the window overlay as the launch does.
struct Phone {
    host::Headless host{1};
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>();
    std::shared_ptr<NavigationController> nav;

    explicit Phone(std::shared_ptr<ui::ViewController> screen) {
        WindowOverlay::resetSingleton();
        nav = NavigationController::initWithRootViewController(std::move(screen));
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
        WindowOverlay::setWindow(window);
        host.runFor(0.05);
    }
    ~Phone() { WindowOverlay::resetSingleton(); }
};

}  // namespace kitscreens
