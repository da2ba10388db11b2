/*
 * Converts, compares and prints the value held in the variant v_. type() is the variant's index
 * cast to the enum, so the two lists must keep the same order. numberValue() is the common route
 * between number kinds; floatValue() and integerValue() return their own kind directly and go
 * through it for the others, and intValue() builds on integerValue().
 */
#include "platform/foundation/Value.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "platform/foundation/Numbers.h"

namespace fnd {

double Value::numberValue() const {
    switch (type()) {
        case Type::Bool: return std::get<bool>(v_) ? 1.0 : 0.0;
        // A double holds integers exactly only up to 2^53: 9007199254740993 becomes
        // 9007199254740992.
        case Type::Integer: return static_cast<double>(std::get<std::int64_t>(v_));
        case Type::Float: return static_cast<double>(std::get<float>(v_));
        case Type::Double: return std::get<double>(v_);
        default: return 0.0;
    }
}

float Value::floatValue() const {
    if (type() == Type::Float) return std::get<float>(v_);
    double d = numberValue();
    // Out of the float range a plain conversion is undefined; it becomes an infinity, as
    // the hardware would make it.
    if (d > static_cast<double>(std::numeric_limits<float>::max())) return std::numeric_limits<float>::infinity();
    if (d < -static_cast<double>(std::numeric_limits<float>::max())) return -std::numeric_limits<float>::infinity();
    // NaN fails both comparisons above and stays NaN.
    return static_cast<float>(d);
}

bool Value::boolValue() const {
    switch (type()) {
        case Type::Bool: return std::get<bool>(v_);
        case Type::Integer: return std::get<std::int64_t>(v_) != 0;
        case Type::Float: return std::get<float>(v_) != 0.0f;
        case Type::Double: return std::get<double>(v_) != 0.0;
        default: return false;
    }
}

std::int64_t Value::integerValue() const {
    // Returned directly, since the way through a double would lose the low digits of large
    // integers.
    if (type() == Type::Integer) return std::get<std::int64_t>(v_);
    return saturatingCast<std::int64_t>(numberValue());
}

// Clamps after the 64-bit conversion: 3000000000 gives 2147483647, and 2.9 gives 2.
int Value::intValue() const {
    std::int64_t i = integerValue();
    if (i > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (i < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(i);
}

std::optional<Date> Value::date() const {
    if (auto* d = std::get_if<Date>(&v_)) return *d;
    return std::nullopt;
}

// The pointer leads into this value and holds only until the entry is removed or the value is
// destroyed or assigned.
const Value* Value::valueForKey(std::string_view key) const {
    auto* d = dictionary();
    if (!d) return nullptr;
    auto it = d->find(std::string(key));
    return it == d->end() ? nullptr : &it->second;
}

bool Value::operator==(const Value& other) const {
    if (isNumber() && other.isNumber()) {
        // Compared as integers, because as doubles 2^53 and 2^53 + 1 would be equal.
        if (type() == Type::Integer && other.type() == Type::Integer)
            return std::get<std::int64_t>(v_) == std::get<std::int64_t>(other.v_);
        return numberValue() == other.numberValue();
    }
    // The variant compares the kind first, so the string "1" differs from the number 1. Elements
    // of containers come back through this operator, so an array of 1 equals an array of 1.0.
    return v_ == other.v_;
}

// Containers recurse: a dictionary with a = 1 prints as { a = 1; } and an empty array as ().
// Strings are quoted but not escaped, so the text cannot be parsed back reliably.
std::string Value::description() const {
    switch (type()) {
        case Type::Bool: return std::get<bool>(v_) ? "YES" : "NO";
        case Type::Integer: return std::to_string(std::get<std::int64_t>(v_));
        case Type::Float:
        case Type::Double: {
            // Enough digits to tell every value of its kind apart.
            char buf[40];
            std::snprintf(buf, sizeof buf, type() == Type::Float ? "%.9g" : "%.17g", numberValue());
            return buf;
        }
        case Type::String: return "\"" + std::get<std::string>(v_) + "\"";
        case Type::Date: return std::get<Date>(v_).description();
        case Type::Dictionary: {
            std::string out = "{";
            for (const auto& [k, v] : std::get<Dictionary>(v_)) out += " " + k + " = " + v.description() + ";";
            return out + " }";
        }
        case Type::Array: {
            std::string out = "(";
            bool first = true;
            for (const auto& v : std::get<Array>(v_)) {
                out += (first ? "" : ", ") + v.description();
                first = false;
            }
            return out + ")";
        }
    }
    return {};
}

}  // namespace fnd
