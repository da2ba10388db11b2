/*
 * Tells the observers of a key about its new value when the owner reports a change. Registrations
 * are shared between the list and a running notification, and their active flag tells the latter
 * who has left.
 */
#include "platform/foundation/Observable.h"

#include <algorithm>

namespace fnd {

// If a callback destroys this object, the notification still running goes on with its own copies
// and finds the remaining registrations inactive.
Observable::~Observable() {
    for (auto& r : registrations_) r->active = false;
}

void Observable::addObserver(const void* observer, std::string key, Callback callback) {
    if (!callback) return;
    registrations_.push_back(std::make_shared<Registration>(Registration{observer, std::move(key), std::move(callback)}));
}

void Observable::removeObserver(const void* observer, std::string_view key) {
    std::erase_if(registrations_, [&](const std::shared_ptr<Registration>& r) {
        if (r->observer != observer || r->key != key) return false;
        r->active = false;
        return true;
    });
}

void Observable::didChangeValueForKey(std::string_view key, std::any newValue) {
    ObservedChange change{std::string(key), this, std::move(newValue)};
    // A snapshot, so that observers may register or remove while they are called.
    std::vector<std::shared_ptr<Registration>> due;
    for (const auto& r : registrations_)
        if (r->key == key) due.push_back(r);
    for (const auto& r : due)
        if (r->active) r->callback(change);
}

}  // namespace fnd
