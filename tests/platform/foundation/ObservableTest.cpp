/*
 * Checks that an object can tell observers, by key, when one of its properties has changed. The
 * setters store the value first and then notify, so a callback that reads the property sees the
 * new state. Callbacks run inside the setter and may add or remove observers, or even destroy the
 * object being observed.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Object.h"
#include "platform/foundation/Observable.h"

namespace {

using fnd::Object;
using fnd::ObservedChange;

struct Screen : Object {
    explicit Screen(std::string n) : name(std::move(n)) {}
    std::string name;
};

// A stand-in for a tab bar controller: an object property and a plain one.
class Tabs : public Object, public fnd::Observable {
public:
    void setSelectedViewController(std::shared_ptr<Screen> s) {
        // Storing comes before notifying because observers may read the property back. The
        // parameter is empty after the move, so the notification has to pass the member.
        selected_ = std::move(s);
        didChangeValueForKey("selectedViewController", selected_);
    }
    void setBadge(int b) {
        badge_ = b;
        // Nothing may follow this call that touches the object, since an observer can destroy it
        // before the call returns.
        didChangeValueForKey("badge", badge_);
    }
    const std::shared_ptr<Screen>& selectedViewController() const { return selected_; }

private:
    std::shared_ptr<Screen> selected_;
    int badge_ = 0;
};

TEST(Observable, ObserversHearTheNewValueAfterTheChange) {
    Tabs tabs;
    auto drink = std::make_shared<Screen>("DrinkController");
    std::vector<std::string> heard;
    int observer = 0;
    tabs.addObserver(&observer, "selectedViewController", [&](const ObservedChange& c) {
        EXPECT_EQ(c.key, "selectedViewController");
        EXPECT_EQ(c.object, &tabs);
        auto screen = c.newObject<Screen>();
        // A failed ASSERT returns from the lambda only, not from the test; it guards the use of
        // screen below.
        ASSERT_TRUE(screen);
        // The property already holds the new value.
        EXPECT_EQ(tabs.selectedViewController(), screen);
        heard.push_back(screen->name);
    });
    tabs.setSelectedViewController(drink);
    tabs.setSelectedViewController(std::make_shared<Screen>("HistoryController"));
    tabs.setBadge(2);  // another key: not heard
    EXPECT_EQ(heard, (std::vector<std::string>{"DrinkController", "HistoryController"}));

    tabs.removeObserver(&observer, "selectedViewController");
    // Sets a real screen again after the removal, so an unchanged count of 2 proves that the
    // observer is no longer called.
    tabs.setSelectedViewController(drink);
    EXPECT_EQ(heard.size(), 2u);
}

TEST(Observable, PlainValuesTravelAsTheirOwnTypeAndNoObjectIsNone) {
    Tabs tabs;
    int observer = 0;
    std::vector<int> badges;
    bool sawEmptySelection = false;
    tabs.addObserver(&observer, "badge", [&](const ObservedChange& c) {
        // The typed access gives a pointer that is null if the value has another type, so it is
        // checked before being dereferenced.
        ASSERT_NE(c.newValueAs<int>(), nullptr);
        badges.push_back(*c.newValueAs<int>());
        EXPECT_EQ(c.newObject(), nullptr);
    });
    tabs.addObserver(&observer, "selectedViewController", [&](const ObservedChange& c) {
        // Clearing the selection still sends a value, namely an empty pointer. That differs from
        // sending no value at all, so both conditions are needed.
        sawEmptySelection = c.newObject() == nullptr && c.newValue.has_value();
    });
    tabs.setBadge(1);
    tabs.setBadge(5);
    tabs.setSelectedViewController(nullptr);
    EXPECT_EQ(badges, (std::vector<int>{1, 5}));
    EXPECT_TRUE(sawEmptySelection);
}

TEST(Observable, RegistrationsChangedDuringANotificationTakeEffectSafely) {
    Tabs tabs;
    std::vector<std::string> calls;
    int a = 0, b = 0, late = 0;
    tabs.addObserver(&a, "badge", [&](const ObservedChange&) {
        calls.push_back("a");
        // The observer removes itself in its own call and then goes on using its captures, so the
        // callback must outlive its registration.
        tabs.removeObserver(&a, "badge");
        tabs.removeObserver(&b, "badge");
        tabs.addObserver(&late, "badge", [&](const ObservedChange&) { calls.push_back("late"); });
    });
    tabs.addObserver(&b, "badge", [&](const ObservedChange&) { calls.push_back("b"); });
    tabs.setBadge(1);
    // "b" was removed before its turn and "late" was added too late for this change, so only "a"
    // is heard. The second change then reaches "late" alone.
    EXPECT_EQ(calls, std::vector<std::string>{"a"});
    tabs.setBadge(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "late"}));
}

TEST(Observable, AnObserverMayDestroyTheObservedObject) {
    // Held by a pointer so that the callback can destroy it, which a local object would not allow.
    auto tabs = std::make_unique<Tabs>();
    std::vector<std::string> calls;
    int a = 0, b = 0;
    tabs->addObserver(&a, "badge", [&](const ObservedChange&) {
        calls.push_back("a");
        // Destroys the object while its setBadge is still running. The notification must then stop
        // without touching it again, so "b" is never called.
        tabs.reset();
    });
    tabs->addObserver(&b, "badge", [&](const ObservedChange&) { calls.push_back("b"); });
    tabs->setBadge(1);
    EXPECT_EQ(calls, std::vector<std::string>{"a"});
}

}  // namespace
