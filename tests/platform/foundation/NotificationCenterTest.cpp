/*
 * Checks a center that passes named notifications to registered callbacks, synchronously and in
 * the order of registration. Observers and senders are known only by address, so plain local
 * integers serve as both. Most tests record the calls in a list and compare it after each post.
 * The hardest case is an observer that changes the registrations while a post is running.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/foundation/NotificationCenter.h"

namespace {

using fnd::Notification;
using fnd::NotificationCenter;
using fnd::Value;

const std::string kOrientation = "UIDeviceOrientationDidChangeNotification";

struct Recorder {
    std::vector<std::string> calls;
    // The callback keeps a pointer to this recorder but its own copy of the tag, so the recorder
    // must stay in place for as long as a post can reach it.
    NotificationCenter::Callback note(std::string tag) {
        return [this, tag](const Notification& n) { calls.push_back(tag + ":" + n.name); };
    }
};

TEST(NotificationCenter, DeliversByNameToAnySenderOrToTheGivenSenderInRegistrationOrder) {
    NotificationCenter center;
    Recorder r;
    int device = 0, other = 0;
    int observerA = 0, observerB = 0, observerC = 0;
    center.addObserver(&observerA, kOrientation, nullptr, r.note("a"));
    // Bound to one sender: it hears the post from &device but not the one from &other, while a
    // null sender, as for "a", matches both.
    center.addObserver(&observerB, kOrientation, &device, r.note("b"));
    center.addObserver(&observerC, "kReachabilityChangedNotification", nullptr, r.note("c"));

    center.postNotification(kOrientation, &device);
    EXPECT_EQ(r.calls, (std::vector<std::string>{"a:" + kOrientation, "b:" + kOrientation}));
    r.calls.clear();
    center.postNotification(kOrientation, &other);
    EXPECT_EQ(r.calls, std::vector<std::string>{"a:" + kOrientation});
    r.calls.clear();
    center.postNotification("SomethingElse");
    EXPECT_TRUE(r.calls.empty());
}

TEST(NotificationCenter, PassesSenderAndUserInfo) {
    NotificationCenter center;
    int device = 0, observer = 0;
    Notification got;
    center.addObserver(&observer, kOrientation, nullptr, [&](const Notification& n) { got = n; });
    // The notification is copied out in the callback, so name, sender and user info can be checked
    // after the post has returned.
    center.postNotification(kOrientation, &device, {{"orientation", Value(3)}});
    EXPECT_EQ(got.name, kOrientation);
    EXPECT_EQ(got.object, &device);
    ASSERT_EQ(got.userInfo.count("orientation"), 1u);
    EXPECT_EQ(got.userInfo.at("orientation").intValue(), 3);
}

TEST(NotificationCenter, RemovesAllRegistrationsOfAnObserverOrThoseOfOneName) {
    NotificationCenter center;
    Recorder r;
    int screen = 0, other = 0;
    for (const char* name : {"reachabilityChanged", "signedIn", "signedOut"})
        center.addObserver(&screen, name, nullptr, r.note("screen"));
    center.addObserver(&other, "signedIn", nullptr, r.note("other"));

    // Removing by name leaves the other registrations of screen alone, and also those of other
    // observers for the same name.
    center.removeObserver(&screen, "signedIn");
    center.postNotification("signedIn");
    center.postNotification("signedOut");
    EXPECT_EQ(r.calls, (std::vector<std::string>{"other:signedIn", "screen:signedOut"}));

    r.calls.clear();
    // Without a name, all that is left of screen goes at once, so the three posts below reach only
    // other.
    center.removeObserver(&screen);
    for (const char* name : {"reachabilityChanged", "signedIn", "signedOut"}) center.postNotification(name);
    EXPECT_EQ(r.calls, std::vector<std::string>{"other:signedIn"});
    EXPECT_EQ(center.observerCount(), 1u);
}

TEST(NotificationCenter, RegistrationsChangedDuringAPostTakeEffectSafely) {
    NotificationCenter center;
    std::vector<std::string> calls;
    int a = 0, b = 0, c = 0, late = 0;
    center.addObserver(&a, "n", nullptr, [&](const Notification&) {
        calls.push_back("a");
        // The callback goes on using its captured references after this line, so the center has to
        // keep a running callback alive even when its registration is gone.
        center.removeObserver(&a);  // itself, while its own call runs
        center.removeObserver(&b);  // one that is still due in this post
        // An observer added during a post waits for the next one, so "late" is missing from the
        // first result.
        center.addObserver(&late, "n", nullptr, [&](const Notification&) { calls.push_back("late"); });
    });
    center.addObserver(&b, "n", nullptr, [&](const Notification&) { calls.push_back("b"); });
    center.addObserver(&c, "n", nullptr, [&](const Notification&) {
        calls.push_back("c");
        // The inner post is delivered before this call returns, which puts "c-inner" directly
        // after "c".
        center.postNotification("inner");  // posting from an observer is fine too
    });
    center.addObserver(&c, "inner", nullptr, [&](const Notification&) { calls.push_back("c-inner"); });

    center.postNotification("n");
    // "b" is missing although it was registered when the post began: a removal counts at once,
    // even for a callback that is still due.
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "c", "c-inner"}));
    calls.clear();
    center.postNotification("n");
    EXPECT_EQ(calls, (std::vector<std::string>{"c", "c-inner", "late"}));
}

TEST(NotificationCenter, DefaultCenterIsOneForTheProcess) {
    EXPECT_EQ(&NotificationCenter::defaultCenter(), &NotificationCenter::defaultCenter());
    int observer = 0, calls = 0;
    NotificationCenter::defaultCenter().addObserver(&observer, kOrientation, nullptr,
                                                    [&](const Notification&) { ++calls; });
    NotificationCenter::defaultCenter().postNotification(kOrientation);
    // The default center outlives this test and the callback refers to a local counter, so the
    // registration must not be left behind. The second post shows that it is gone.
    NotificationCenter::defaultCenter().removeObserver(&observer);
    NotificationCenter::defaultCenter().postNotification(kOrientation);
    EXPECT_EQ(calls, 1);
}

}  // namespace
