/*
 * Keeps one list of registrations and, for each post, calls those that match by name and sender. A
 * post works from shared pointers copied out of the list, so erasing a registration is not enough
 * to stop a call; removal also clears its active flag, which the post checks just before calling.
 */
#include "platform/foundation/NotificationCenter.h"

#include <algorithm>

namespace fnd {

NotificationCenter& NotificationCenter::defaultCenter() {
    static NotificationCenter center;
    return center;
}

void NotificationCenter::addObserver(const void* observer, std::string name, const void* sender,
                                     Callback callback) {
    // An empty function would throw when a post called it, so it is not registered.
    if (!callback) return;
    registrations_.push_back(
        std::make_shared<Registration>(Registration{observer, std::move(name), sender, std::move(callback)}));
}

void NotificationCenter::postNotification(std::string name, const void* sender, Value::Dictionary userInfo) {
    Notification note{std::move(name), sender, std::move(userInfo)};
    // A snapshot: observers may add or remove registrations while they are called. Each
    // registration stays alive (with its callback) until its call has returned.
    std::vector<std::shared_ptr<Registration>> due;
    // Compares note.name because name has been moved from. A registration with a sender is skipped
    // by a post without one.
    for (const auto& r : registrations_)
        if (r->name == note.name && (!r->sender || r->sender == sender)) due.push_back(r);
    for (const auto& r : due)
        if (r->active) r->callback(note);
}

void NotificationCenter::removeObserver(const void* observer) {
    std::erase_if(registrations_, [&](const std::shared_ptr<Registration>& r) {
        if (r->observer != observer) return false;
        r->active = false;
        return true;
    });
}

void NotificationCenter::removeObserver(const void* observer, std::string_view name) {
    std::erase_if(registrations_, [&](const std::shared_ptr<Registration>& r) {
        if (r->observer != observer || r->name != name) return false;
        r->active = false;
        return true;
    });
}

}  // namespace fnd
