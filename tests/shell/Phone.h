#pragma once

#include <memory>
#include <string>
#include <vector>

#include "kit/CustomTabBarItem.h"
#include "kit/ViewController.h"
#include "platform/graphics/Image.h"
#include "platform/host/Headless.h"
#include "platform/ui/Window.h"
#include "shell/NavigationControllerCreator.h"
#include "shell/TabBarController.h"

namespace shelltest {

// A root screen of a tab with its tab item, as the app's four tab screens make them.
inline std::shared_ptr<ViewController> tabScreen(const std::string& title, const std::string& image) {
    auto screen = std::make_shared<ViewController>();
    screen->setCustomTabBarItem(CustomTabBarItem::tabBarItemWithTitleImageSelectedImage(
        title, gfx::Image::named(image), gfx::Image::named(image + "_selected")));
    return screen;
}

// The app's four tabs, each root screen in a navigation controller from the factory.
inline std::shared_ptr<TabBarController> appTabs() {
    auto tabs = std::make_shared<TabBarController>();
    std::vector<std::shared_ptr<ui::ViewController>> controllers;
    for (auto [title, image] : {std::pair{"Promille", "glass"}, std::pair{"Historik", "book"},
                                std::pair{"Information", "info"}, std::pair{"Profil", "cogwheel"}}) {
        auto nc = NavigationControllerCreator::navigationControllerWithCustomNavBar();
        nc->setViewControllers({tabScreen(title, image)});
        controllers.push_back(nc);
    }
    tabs->setViewControllers(std::move(controllers));
    return tabs;
}

// A phone whose window shows a root controller.
struct Phone {
    host::Headless host{1};
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>();

    void show(std::shared_ptr<ui::ViewController> root) {
        window->setRootViewController(std::move(root));
        window->makeKeyAndVisible();
        host.runFor(0.05);
    }
};

// The drawn bars inside the platform's tab bar.
inline int drawnBarCount(TabBarController& tabs) {
    int n = 0;
    for (auto& v : tabs.tabBar().subviews())
        if (dynamic_cast<CustomTabBar*>(v.get())) ++n;
    return n;
}

}  // namespace shelltest
