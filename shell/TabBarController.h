#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Observable.h"
#include "platform/ui/TabBarController.h"
#include "shell/CustomTabBar.h"

// The app's tab interface: the platform's tab bar takes the taps, the drawn CustomTabBar
// over it shows the tabs. A change of tab plays "menyval.wav.caf".
class TabBarController : public ui::TabBarController {
public:
    static constexpr const char* kTabSound = "menyval.wav.caf";
    static constexpr float kTabSoundVolume = 0.02f;
    static constexpr double kCoverDuration = 0.5;

    TabBarController();
    ~TabBarController() override;

    void loadView() override;
    void viewDidUnload() override;
    // Follows the selection; only "selectedViewController" counts.
    void observeValueForKeyPathOfObjectChangeContext(const std::string& keyPath, const fnd::Observable* object,
                                                     const fnd::ObservedChange& change, void* context);

    void setViewControllers(std::vector<std::shared_ptr<ui::ViewController>> controllers) override;
    void setSelectedIndex(int index) override;

    // Builds a new drawn bar from the tabs' root screens' items.
    void reloadCustomTabBar();
    // Darkens (YES) or clears (NO) the drawn bar in 0.5 s; the tabs keep taking taps.
    void setTabBarHidden(bool hidden);

    // The drawn bar now shown, or null.
    std::shared_ptr<CustomTabBar> customTabBar() const { return customTabBar_.lock(); }

private:
    void startObserving();
    void stopObserving();

    // Held by the platform's tab bar as its subview.
    std::weak_ptr<CustomTabBar> customTabBar_;
    bool observing_ = false;
};
