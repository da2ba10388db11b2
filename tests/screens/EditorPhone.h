#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "kit/ViewController.h"
#include "kit/WindowOverlay.h"
#include "model/Drink.h"
#include "model/Maxima.h"
#include "model/Session.h"
#include "model/User.h"
#include "platform/audio/SoundRecorder.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/host/Headless.h"
#include "platform/store/CoreData.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "screens/AddDrinkController.h"
#include "shell/NavigationControllerCreator.h"
#include "tests/model/ModelFixture.h"
#include "tests/support/TestEnv.h"

namespace editortest {

using Plays = std::vector<std::pair<std::string, float>>;

// Screen points of the editor's view: below the status bar and the navigation bar.
inline constexpr float kContentTop = 64;

// A time as the time picker's badge writes it.
inline std::string hhmm(fnd::Date date) {
    fnd::DateFormatter formatter;
    formatter.setDateFormat("HH:mm");
    return formatter.stringFromDate(date);
}

// The screen beneath the editor, keeping its bar hidden as the per-mille screen does.
class Opener : public ViewController {
public:
    void viewWillAppear(bool animated) override {
        if (auto* nav = navigationController()) nav->setNavigationBarHidden(true, false);
        ViewController::viewWillAppear(animated);
    }
};

// What the completion block heard: the drink (or nil) and how deep the stack was then.
struct Completion {
    std::shared_ptr<Drink> drink;
    size_t stackDepth;
};

// A phone with an empty store and defaults, a window handed to the window overlay, and a
// navigation stack from the app's factory whose root is an opener; the profile in the
// defaults is a man of 80 kg, 1.80 m and 30 years.
class EditorTest : public modeltest::ModelTest {
protected:
    host::Headless host{1};
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>();
    std::shared_ptr<ui::NavigationController> nav;
    std::shared_ptr<Opener> opener = std::make_shared<Opener>();
    std::shared_ptr<AddDrinkController> editor;
    std::vector<Completion> completions;
    int aborts = 0;
    audio::SoundRecorder sounds;

    void SetUp() override {
        ModelTest::SetUp();
        setProfile(true, 80, 1.8f, 30);
        WindowOverlay::resetSingleton();
        nav = NavigationControllerCreator::navigationControllerWithCustomNavBar();
        nav->setViewControllers({opener});
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
        WindowOverlay::setWindow(window);
        host.runFor(0.05);
        sounds.clear();
    }
    void TearDown() override {
        editor.reset();
        WindowOverlay::resetSingleton();
        ModelTest::TearDown();
    }

    static void setProfile(bool male, float weight, float height, float age) {
        auto& defaults = fnd::UserDefaults::standard();
        defaults.setObject("kMaleKey", fnd::Value(male));
        defaults.setObject("KWeightKey", fnd::Value(weight));
        defaults.setObject("kLengthKey", fnd::Value(height));
        defaults.setObject("KAgeKey", fnd::Value(age));
    }

    static fnd::Date now() { return fnd::Date::now(); }
    static std::shared_ptr<User> activeUser() { return User::updateActiveUser(fnd::Date::now()); }


    // Makes the editor (a new drink without a drink) and pushes it, animated, as its openers
    // do; the slide is over when this returns.
    std::shared_ptr<AddDrinkController> open(std::shared_ptr<Drink> drink = nullptr, bool history = false) {
        editor = AddDrinkController::initWithSelectedDrinkBlockAndAbortBlockAndDrink(
            [this](std::shared_ptr<Drink> d) { completions.push_back({std::move(d), nav->viewControllers().size()}); },
            [this] { ++aborts; }, std::move(drink));
        if (history) editor->setIsInHistoryMode(true);
        nav->pushViewControllerAnimated(editor, true);
        host.runFor(0.4);
        return editor;
    }

    // The custom views of the editor's bar items, as buttons.
    ui::Button* leftBarButton() const {
        auto item = editor->navigationItem().leftBarButtonItem();
        return item ? dynamic_cast<ui::Button*>(item->customView().get()) : nullptr;
    }
    ui::Button* rightBarButton() const {
        auto item = editor->navigationItem().rightBarButtonItem();
        return item ? dynamic_cast<ui::Button*>(item->customView().get()) : nullptr;
    }

    // (file, volume) of every play, in order.
    Plays plays() const {
        Plays out;
        for (const auto& play : sounds.plays()) out.emplace_back(play.fileName, play.volume);
        return out;
    }

    // The store as the next launch finds it: what was saved, and only that.
    static void reopenWithoutSaving() {
        store::closeDefaultStore();
        ASSERT_TRUE(store::setupDefaultStore());
    }

    // The peak of the drink's session after its date, as the editor's pickers show it.
    static float sessionPeak(const Drink& drink) {
        auto session = Session::currentSessionUser(*drink.date(), drink.user());
        if (!session) return 0;
        auto peak = session->globalMaxima(*drink.date());
        return peak ? peak->value() : 0;
    }
};

}  // namespace editortest
