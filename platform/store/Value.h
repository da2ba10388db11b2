#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <variant>

#include "platform/foundation/Date.h"

namespace store {

class ManagedObject;

// An attribute value or a bound predicate argument. std::monostate is nil; so is an empty
// object pointer.
using Value = std::variant<std::monostate, bool, std::int32_t, std::int64_t, float, double, fnd::Date,
                           std::shared_ptr<ManagedObject>>;

inline bool isNil(const Value& v) {
    if (std::holds_alternative<std::monostate>(v)) return true;
    if (auto* o = std::get_if<std::shared_ptr<ManagedObject>>(&v)) return !*o;
    return false;
}

// An optional attribute value as a Value (nullopt is nil).
template <class T>
Value box(const std::optional<T>& v) {
    if (!v) return std::monostate{};
    return Value(*v);
}

}  // namespace store
