#pragma once

#include <any>
#include <concepts>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Object.h"

namespace fnd {

class Observable;

// What an observer of a property hears after the property changed.
//
// The new value travels as std::any, so that a property of any type can be observed. An
// object-valued property always travels as std::shared_ptr<fnd::Object> (whatever its
// declared class), so an observer reads it with newObject<T>() without knowing the exact
// pointer type the owner used; any other value travels as its own type (newValueAs<T>()).
struct ObservedChange {
    std::string key;
    const Observable* object = nullptr;
    std::any newValue;

    template <class T = Object>
    std::shared_ptr<T> newObject() const {
        if (auto* p = std::any_cast<std::shared_ptr<Object>>(&newValue)) return std::dynamic_pointer_cast<T>(*p);
        return nullptr;
    }
    template <class T>
    const T* newValueAs() const {
        return std::any_cast<T>(&newValue);
    }
};

// Key-value observation for properties that others watch (e.g. the tab bar controller's
// "selectedViewController"). The owner calls didChangeValueForKey after each change;
// observers are called synchronously, in the order they registered.
//
// Registering or removing during a notification is safe: a removed observer is not called
// any more, a new one is first called at the next change. An observer removes itself
// before it goes away; registrations end with the observed object.
class Observable {
public:
    using Callback = std::function<void(const ObservedChange&)>;

    void addObserver(const void* observer, std::string key, Callback callback);
    void removeObserver(const void* observer, std::string_view key);

protected:
    Observable() = default;
    Observable(const Observable&) = delete;
    Observable& operator=(const Observable&) = delete;
    ~Observable();

    void didChangeValueForKey(std::string_view key, std::any newValue);
    template <class T>
        requires std::derived_from<T, Object>
    void didChangeValueForKey(std::string_view key, const std::shared_ptr<T>& newValue) {
        didChangeValueForKey(key, std::any(std::static_pointer_cast<Object>(newValue)));
    }

private:
    struct Registration {
        const void* observer;
        std::string key;
        Callback callback;
        bool active = true;
    };
    std::vector<std::shared_ptr<Registration>> registrations_;
};

}  // namespace fnd
