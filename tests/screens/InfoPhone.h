#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "kit/ViewController.h"
#include "platform/audio/SoundRecorder.h"
#include "platform/host/Headless.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "shell/NavigationControllerCreator.h"

namespace infotest {

// A screen that opens information pages the way the app's screens do, keeping its
// navigation bar hidden (the per-mille screen, the warning screens) or shown (the drink
// editor) each time it comes into view.
class Opener : public ViewController {
public:
    explicit Opener(bool showsBar = false) : showsBar_(showsBar) {}
    int appearances = 0;
    void viewWillAppear(bool animated) override {
        if (auto* nav = navigationController()) nav->setNavigationBarHidden(!showsBar_, animated);
        ViewController::viewWillAppear(animated);
        ++appearances;
    }

private:
    bool showsBar_;
};

// A phone whose window shows one navigation stack from the app's factory.
struct Phone {
    host::Headless host{1};
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>();
    audio::SoundRecorder sounds;

    void show(std::shared_ptr<ui::ViewController> root) {
        window->setRootViewController(std::move(root));
        window->makeKeyAndVisible();
        host.runFor(0.05);
        sounds.clear();
    }
    std::shared_ptr<ui::NavigationController> showInNavigation(std::shared_ptr<ui::ViewController> screen) {
        auto nc = NavigationControllerCreator::navigationControllerWithCustomNavBar();
        nc->setViewControllers({std::move(screen)});
        show(nc);
        return nc;
    }
    // (file, volume) of every play, in order.
    std::vector<std::pair<std::string, float>> plays() const {
        std::vector<std::pair<std::string, float>> out;
        for (const auto& play : sounds.plays()) out.emplace_back(play.fileName, play.volume);
        return out;
    }
};

// The custom view of the screen's left bar item, as a button.
inline ui::Button* leftBarButton(ui::ViewController& screen) {
    auto item = screen.navigationItem().leftBarButtonItem();
    return item ? dynamic_cast<ui::Button*>(item->customView().get()) : nullptr;
}

// Whether the bar is on screen: shown, and inside the window.
inline bool barOnScreen(ui::NavigationController& nc) {
    auto& bar = nc.navigationBar();
    return host::Headless::isVisible(bar) && host::Headless::screenFrame(bar).maxY() > 20.5f;
}

}  // namespace infotest
