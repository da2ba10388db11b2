#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "controls/TQDrinkScrollView.h"
#include "controls/TQSideScrollView.h"
#include "screens/AddDrinkController.h"
#include "screens/DrinkController.h"
#include "app/ApplicationMain.h"
#include "graph/MainController.h"
#include "kit/UIColorTQ.h"
#include "kit/WindowOverlay.h"
#include "model/BACCalculator.h"
#include "model/Drink.h"
#include "model/Session.h"
#include "model/User.h"
#include "platform/audio/SoundRecorder.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/host/Headless.h"
#include "platform/store/CoreData.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "shell/TabBarController.h"
#include "tests/support/TestEnv.h"

namespace journey {

inline constexpr double kMinute = 60.0;
inline constexpr double kHour = 3600.0;

// The phone out of the box: a fresh home, the real app launched from its main interface
// file. `relaunch` starts it again on the same home with nothing kept in memory: the store
// and the defaults are read back from their files.
class Journey : public ::testing::Test {
protected:
    void SetUp() override {
        store::closeDefaultStore();
        test::makeFreshHome();
        fnd::UserDefaults::resetStandardForTesting();
        WindowOverlay::resetSingleton();
    }

    // A phone whose first start was completed earlier with the profile of a man of 80 kg,
    // 1.80 m and 30 years.
    static void storeCompletedFirstStart() {
        auto& defaults = fnd::UserDefaults::standard();
        defaults.setBool(AppDelegate::kHasSeenWarningKey, true);
        defaults.setBool("kMaleKey", true);
        defaults.setFloat("KWeightKey", 80.0f);
        defaults.setFloat("kLengthKey", 1.8f);
        defaults.setFloat("KAgeKey", 30.0f);
        defaults.synchronize();
    }
    void TearDown() override {
        phone_.reset();
        delegate_.reset();
        WindowOverlay::resetSingleton();
        store::closeDefaultStore();
    }

    // At one pixel a point, or two for tests that look at the pixels closely.
    void launch(int scale = 1) {
        phone_ = std::make_unique<host::Headless>(scale);
        delegate_ = std::dynamic_pointer_cast<AppDelegate>(delegateFromMainInterface());
        ASSERT_NE(delegate_, nullptr);
        phone_->launch(delegate_);
        // The splash opens and goes; the root container's re-selections are over.
        phone_->runFor(2.5);
    }

    // The system ends the app while it is in the background (after the home button): no
    // further word reaches it, so only what it saved on the way there is found again.
    void relaunch() {
        phone_.reset();
        delegate_.reset();
        store::closeDefaultStore();
        fnd::UserDefaults::resetStandardForTesting();
        WindowOverlay::resetSingleton();
        launch();
    }

    // The store as another process would find it after the app saved: closed and opened
    // again from its file.
    static void reopenStore() {
        store::closeDefaultStore();
        ASSERT_TRUE(store::setupDefaultStore());
    }

    host::Headless& phone() { return *phone_; }
    AppDelegate& app() { return *delegate_; }
    TabBarController& tabs() { return *delegate_->tabBarController(); }
    MainController& root() { return dynamic_cast<MainController&>(*delegate_->mainController()); }

    // The screen on top of the selected tab's stack, or of the modally presented stack.
    ui::ViewController* topScreen() {
        ui::ViewController* presented = tabs().modalViewController();
        auto* nc = dynamic_cast<ui::NavigationController*>(presented ? presented : tabs().selectedViewController());
        return nc ? nc->topViewController() : nullptr;
    }
    template <class T>
    T* top() {
        return dynamic_cast<T*>(topScreen());
    }

    // A finger on the tab bar's button of a tab, and the time for the change to settle.
    void tapTab(int index) {
        phone().tap(40.0f + 80.0f * index, 455.0f);
        phone().runFor(1.0);
    }
    // A finger in the middle of what shows on screen of the view, then time to settle.
    void tapView(const std::shared_ptr<ui::View>& view, double settle = 1.0) {
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(host::Headless::isVisible(*view));
        phone().tap(*view);
        phone().runFor(settle);
    }
    void tapIdentifier(const char* id, double settle = 1.0) {
        auto view = phone().findWithAccessibilityIdentifier(id);
        ASSERT_NE(view, nullptr) << id;
        tapView(view, settle);
    }
    // The first visible view that shows exactly this text.
    std::shared_ptr<ui::View> visibleText(std::string_view text) {
        for (auto& view : phone().findAllWithText(text))
            if (host::Headless::isVisible(*view)) return view;
        return nullptr;
    }

    // Steps a ruler by one per tap, up (right half) or down (left half).
    void stepRuler(TQSideScrollView& ruler, int steps) {
        const gfx::Rect f = host::Headless::screenFrame(ruler);
        for (int i = 0; i < std::abs(steps); ++i) {
            phone().tap(steps > 0 ? f.x() + 240 : f.x() + 80, f.y() + 50);
            phone().runFor(0.5);
        }
    }
    static std::string rulerText(const TQSideScrollView& ruler) { return ruler.textViewLabel()->textLayer()->string(); }

    // The per-mille screen's counter as it reads and its colour.
    static std::string counterText(DrinkController& screen) {
        return screen.promilleLabelView()->textLayer()->string();
    }
    static gfx::Color counterColor(DrinkController& screen) {
        return screen.promilleLabelView()->textLayer()->foregroundColor();
    }
    // The times under the items of a drink strip, left to right. An item's own tag is its
    // place in the strip, so the third item carries the time label's tag itself: the label
    // is looked for among its parts.
    static std::vector<std::string> stripTimes(TQDrinkScrollView& strip) {
        std::vector<std::string> times;
        for (auto& item : strip.drinksArray())
            for (auto& part : item->subviews())
                if (auto* label = dynamic_cast<ui::Label*>(part->viewWithTag(TQDrinkScrollView::kTimeLabelTag))) {
                    times.push_back(label->text());
                    break;
                }
        return times;
    }
    static std::string clockText(fnd::Date date) {
        fnd::DateFormatter formatter;
        formatter.setDateFormat("HH:mm");
        return formatter.stringFromDate(date);
    }

    // The add button, the editor for a new drink, Done, and the drink's flight onto the strip.
    // Answers the drink the editor made.
    std::shared_ptr<Drink> addDrinkThroughEditor(const std::function<void(AddDrinkController&)>& choose = {}) {
        tapIdentifier("addDrinkButton", 2.0);
        auto* editor = top<AddDrinkController>();
        EXPECT_NE(editor, nullptr);
        if (!editor) return nullptr;
        auto drink = editor->drink();
        if (choose) choose(*editor);
        tapView(editor->doneButton(), 3.0);
        EXPECT_NE(top<DrinkController>(), nullptr);
        return drink;
    }

    static fnd::Date now() { return fnd::Date::now(); }
    static std::shared_ptr<User> activeUser() {
        auto users = store::findByAttribute<User>("active", true);
        return users.size() == 1 ? users[0] : nullptr;
    }

    // The per mille that the model gives for these drinks of a period at a moment.
    static float modelPerMille(const std::shared_ptr<User>& user, const std::vector<std::shared_ptr<Drink>>& drinks,
                               fnd::Date at) {
        BACCalculator calculator;
        calculator.setUser(user);
        calculator.setDrinks(drinks);
        return calculator.alcholInBodyAtDate(at);
    }

    // Two colours as the screen shows them, 8 bits a channel.
    static bool nearly(const gfx::Color& a, const gfx::Color& b) {
        return std::abs(a.redComponent() - b.redComponent()) < 0.02f &&
               std::abs(a.greenComponent() - b.greenComponent()) < 0.02f &&
               std::abs(a.blueComponent() - b.blueComponent()) < 0.02f;
    }

    audio::SoundRecorder sounds;

private:
    std::unique_ptr<host::Headless> phone_;
    std::shared_ptr<AppDelegate> delegate_;
};

}  // namespace journey
