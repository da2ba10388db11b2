#pragma once

#include <memory>

#include "platform/ui/NavigationController.h"

// A navigation controller of the kit, for screens that want one made in code.
class NavigationController : public ui::NavigationController {
public:
    // The original's init: no root screen.
    NavigationController();
    // The original's initWithRootViewController:: the root is pushed without animation;
    // a null root pushes nothing.
    static std::shared_ptr<NavigationController> initWithRootViewController(std::shared_ptr<ui::ViewController> root);
};
