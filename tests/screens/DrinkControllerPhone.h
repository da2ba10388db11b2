#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "kit/ViewController.h"
#include "kit/WindowOverlay.h"
#include "model/BACCalculator.h"
#include "model/Drink.h"
#include "model/Session.h"
#include "model/User.h"
#include "platform/audio/SoundRecorder.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/host/Headless.h"
#include "platform/store/CoreData.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "screens/DrinkController.h"
#include "shell/NavigationControllerCreator.h"
#include "shell/TabBarController.h"
#include "tests/support/TestEnv.h"

namespace permilletest {

inline constexpr double kMinute = 60.0;
inline constexpr double kHour = 3600.0;

// Launches the tab interface as the app has it: the per-mille screen as the first tab's
// root, three plain tabs after it, each in a navigation controller from the factory; the
// window goes to the window overlay.
class TabsDelegate : public ui::ApplicationDelegate {
public:
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<TabBarController> tabs;
    std::shared_ptr<DrinkController> screen;

    bool applicationDidFinishLaunchingWithOptions(ui::Application&, const ui::LaunchOptions&) override {
        window = std::make_shared<ui::Window>();
        window->setBackgroundColor(gfx::Color::black());
        screen = std::make_shared<DrinkController>();
        tabs = std::make_shared<TabBarController>();
        std::vector<std::shared_ptr<ui::ViewController>> controllers;
        std::vector<std::shared_ptr<ui::ViewController>> roots{screen};
        for (auto [title, image] : {std::pair{"Historik", "book"}, std::pair{"Information", "info"},
                                    std::pair{"Profil", "cogwheel"}}) {
            auto other = std::make_shared<ViewController>();
            other->setCustomTabBarItem(CustomTabBarItem::tabBarItemWithTitleImageSelectedImage(
                title, gfx::Image::named(image), gfx::Image::named(std::string(image) + "_selected")));
            roots.push_back(other);
        }
        for (auto& root : roots) {
            auto nc = NavigationControllerCreator::navigationControllerWithCustomNavBar();
            nc->setViewControllers({root});
            controllers.push_back(nc);
        }
        tabs->setViewControllers(std::move(controllers));
        window->setRootViewController(tabs);
        window->makeKeyAndVisible();
        WindowOverlay::setWindow(window);
        return true;
    }
};

// Each test: an empty store and empty defaults in a fresh home, the profile of a man of
// 80 kg, 1.80 m and 30 years stored, and the app launched on the per-mille tab.
class PerMilleScreen : public ::testing::Test {
protected:
    std::unique_ptr<host::Headless> phone;
    std::shared_ptr<TabsDelegate> delegate = std::make_shared<TabsDelegate>();
    std::unique_ptr<audio::SoundRecorder> sounds;

    void SetUp() override {
        store::closeDefaultStore();
        test::makeFreshHome();
        fnd::UserDefaults::resetStandardForTesting();
        ASSERT_TRUE(store::setupDefaultStore());
        storeProfile();
        WindowOverlay::resetSingleton();
        phone = std::make_unique<host::Headless>(1);
        sounds = std::make_unique<audio::SoundRecorder>();
        phone->launch(delegate);
        phone->runFor(1.0);
        sounds->clear();
    }
    void TearDown() override {
        sounds.reset();
        phone.reset();
        WindowOverlay::resetSingleton();
        store::closeDefaultStore();
    }

    // Before the launch, so that the first period takes it.
    virtual void storeProfile() {
        auto& defaults = fnd::UserDefaults::standard();
        defaults.setBool("kMaleKey", true);
        defaults.setFloat("KWeightKey", 80.0f);
        defaults.setFloat("kLengthKey", 1.8f);
        defaults.setFloat("KAgeKey", 30.0f);
    }

    DrinkController& screen() { return *delegate->screen; }
    TabBarController& tabs() { return *delegate->tabs; }
    host::Headless& host() { return *phone; }

    static fnd::Date now() { return fnd::Date::now(); }

    // A drink of the active period, as the drink editor stores one, with the sessions
    // rebuilt after it.
    static std::shared_ptr<Drink> logDrink(double secondsAgo, float amount = 40.0f, float content = 0.05f,
                                           std::int32_t type = 1) {
        auto user = User::updateActiveUser(now());
        auto drink = store::createEntity<Drink>();
        drink->setDate(now() - secondsAgo);
        drink->setUser(user);
        drink->setType(type);
        drink->setAmount(amount);
        drink->setAlcoholContent(content);
        BACCalculator::updateSessions(user);
        return drink;
    }

    // The per mille of these drinks of the active period now, as the model gives it.
    static float perMilleOf(const std::vector<std::shared_ptr<Drink>>& drinks) {
        BACCalculator calculator;
        calculator.setUser(User::updateActiveUser(now()));
        calculator.setDrinks(drinks);
        return calculator.alcholInBodyAtDate(now());
    }

    // Takes the screen off and back on, as a change of tab and back does.
    void reappear() {
        host().tap(120, 455);
        host().runFor(0.5);
        host().tap(40, 455);
        host().runFor(1.0);
    }

    std::string counterText() { return screen().promilleLabelView()->textLayer()->string(); }
    gfx::Color counterColor() { return screen().promilleLabelView()->textLayer()->foregroundColor(); }

    // Every sound asked for, in order.
    std::vector<std::pair<std::string, float>> heard() const {
        std::vector<std::pair<std::string, float>> out;
        for (const auto& play : sounds->plays()) out.emplace_back(play.fileName, play.volume);
        return out;
    }
};

}  // namespace permilletest
