#pragma once

#include <concepts>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/foundation/Date.h"

namespace fnd {

// A property-list value: what the user defaults hold and what a notification carries.
// Booleans, integers, 32-bit floats and doubles are all "numbers" and convert into each
// other like the phone's boxed numbers; strings, dates, dictionaries and arrays are not
// numbers and read as NO / 0 through the number accessors.
class Value {
public:
    using Dictionary = std::map<std::string, Value>;
    using Array = std::vector<Value>;
    enum class Type { Bool, Integer, Float, Double, String, Date, Dictionary, Array };

    Value() : v_(false) {}
    template <class T>
        requires std::same_as<T, bool>
    Value(T b) : v_(b) {}
    template <class T>
        requires(std::integral<T> && !std::same_as<T, bool> && !std::same_as<T, char>)
    Value(T i) : v_(static_cast<std::int64_t>(i)) {}
    Value(float f) : v_(f) {}
    Value(double d) : v_(d) {}
    Value(std::string s) : v_(std::move(s)) {}
    Value(std::string_view s) : v_(std::string(s)) {}
    Value(const char* s) : v_(std::string(s ? s : "")) {}
    Value(fnd::Date d) : v_(d) {}
    Value(Dictionary d) : v_(std::move(d)) {}
    Value(Array a) : v_(std::move(a)) {}

    Type type() const { return static_cast<Type>(v_.index()); }
    bool isNumber() const { return v_.index() <= 3; }
    bool isString() const { return type() == Type::String; }
    bool isDate() const { return type() == Type::Date; }
    bool isDictionary() const { return type() == Type::Dictionary; }
    bool isArray() const { return type() == Type::Array; }

    // Number accessors. A value that is not a number gives NO / 0.
    double numberValue() const;
    float floatValue() const;
    bool boolValue() const;            // any non-zero number is YES
    std::int64_t integerValue() const;  // toward zero, saturating; NaN gives 0
    int intValue() const;               // likewise, into an int

    // Typed access: nullptr / none when the value is of another type.
    const std::string* string() const { return std::get_if<std::string>(&v_); }
    std::optional<fnd::Date> date() const;
    const Dictionary* dictionary() const { return std::get_if<Dictionary>(&v_); }
    const Array* array() const { return std::get_if<Array>(&v_); }

    // The entry under `key` of a dictionary; nullptr when absent or not a dictionary.
    const Value* valueForKey(std::string_view key) const;

    // Numbers compare by their value whatever their kind (the float 1.5 equals the double
    // 1.5 and the integer 1 equals YES), like the phone's boxed numbers; other values
    // compare by type and contents.
    bool operator==(const Value& other) const;

    // A short readable form for test messages and log lines.
    std::string description() const;

private:
    std::variant<bool, std::int64_t, float, double, std::string, fnd::Date, Dictionary, Array> v_;
};

}  // namespace fnd
