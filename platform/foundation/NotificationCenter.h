#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Value.h"

namespace fnd {

struct Notification {
    std::string name;
    const void* object = nullptr;  // the sender
    Value::Dictionary userInfo;
};

// Named notifications, delivered synchronously to the observers registered for the name,
// in the order they registered. Observers are identified by an address (usually `this`)
// only for removal; an observer removes itself before it goes away.
//
// Changes made while a notification is being delivered are safe and take effect at once:
// an observer removed during a post is not called any more, also by that post; one added
// during a post is first called by the next post.
class NotificationCenter {
public:
    using Callback = std::function<void(const Notification&)>;

    static NotificationCenter& defaultCenter();

    // `sender` nullptr: notifications of that name from any sender.
    void addObserver(const void* observer, std::string name, const void* sender, Callback callback);
    void postNotification(std::string name, const void* sender = nullptr, Value::Dictionary userInfo = {});
    // Every registration of the observer.
    void removeObserver(const void* observer);
    // The observer's registrations for that name, from any sender.
    void removeObserver(const void* observer, std::string_view name);

    std::size_t observerCount() const { return registrations_.size(); }

private:
    struct Registration {
        const void* observer;
        std::string name;
        const void* sender;
        Callback callback;
        bool active = true;
    };
    std::vector<std::shared_ptr<Registration>> registrations_;
};

}  // namespace fnd
