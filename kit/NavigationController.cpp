#include "kit/NavigationController.h"

NavigationController::NavigationController() = default;

std::shared_ptr<NavigationController> NavigationController::initWithRootViewController(
    std::shared_ptr<ui::ViewController> root) {
    auto controller = std::make_shared<NavigationController>();
    // The controller is already shared-owned when the root is pushed; a null root leaves it empty.
    if (root) controller->pushViewControllerAnimated(std::move(root), false);
    return controller;
}
