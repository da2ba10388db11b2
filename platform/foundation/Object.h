#pragma once

#include <memory>

namespace fnd {

// The common root of everything that has identity and can be a target, a sender or an
// observer: views, controllers, layers, timers' targets. Held by std::shared_ptr;
// back references and delegates hold it through std::weak_ptr.
class Object : public std::enable_shared_from_this<Object> {
public:
    Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() = default;

    // The shared owner of this object as its own type. Only valid once the object is
    // owned by a shared_ptr (never inside its constructor).
    template <class T = Object>
    std::shared_ptr<T> sharedAs() {
        return std::dynamic_pointer_cast<T>(shared_from_this());
    }
    template <class T = Object>
    std::weak_ptr<T> weakAs() {
        return std::weak_ptr<T>(sharedAs<T>());
    }
};

using ObjectPtr = std::shared_ptr<Object>;
using WeakObject = std::weak_ptr<Object>;

}  // namespace fnd
