#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace fnd {

// Every conversion of a float to an integer goes through here: out-of-range values
// saturate and NaN becomes 0, where a plain cast would be undefined behaviour.
template <class Int = int, class Float>
constexpr Int saturatingCast(Float value) {
    if (std::isnan(value)) return 0;
    if (value >= static_cast<Float>(std::numeric_limits<Int>::max())) return std::numeric_limits<Int>::max();
    if (value <= static_cast<Float>(std::numeric_limits<Int>::min())) return std::numeric_limits<Int>::min();
    return static_cast<Int>(value);
}

}  // namespace fnd
