#pragma once

#include <compare>
#include <string>

namespace fnd {

// Seconds, as a 64-bit float.
using TimeInterval = double;

// A moment: seconds since the reference date 2001-01-01 00:00:00 UTC.
class Date {
public:
    static constexpr double kUnixOffset = 978307200.0;  // 1970-01-01 → 2001-01-01

    constexpr Date() = default;
    constexpr explicit Date(TimeInterval sinceReferenceDate) : seconds_(sinceReferenceDate) {}

    // The current moment of the current clock.
    static Date now();
    static Date dateWithTimeIntervalSinceNow(TimeInterval seconds);
    static constexpr Date dateWithTimeIntervalSince1970(double seconds) { return Date(seconds - kUnixOffset); }
    static constexpr Date distantFuture() { return Date(63113904000.0); }
    static constexpr Date distantPast() { return Date(-63114076800.0); }

    constexpr TimeInterval timeIntervalSinceReferenceDate() const { return seconds_; }
    constexpr TimeInterval timeIntervalSinceDate(const Date& other) const { return seconds_ - other.seconds_; }
    constexpr double timeIntervalSince1970() const { return seconds_ + kUnixOffset; }
    TimeInterval timeIntervalSinceNow() const;
    constexpr Date dateByAddingTimeInterval(TimeInterval seconds) const { return Date(seconds_ + seconds); }

    constexpr Date operator+(TimeInterval seconds) const { return Date(seconds_ + seconds); }
    constexpr Date operator-(TimeInterval seconds) const { return Date(seconds_ - seconds); }
    constexpr TimeInterval operator-(const Date& other) const { return seconds_ - other.seconds_; }
    constexpr auto operator<=>(const Date&) const = default;
    constexpr bool operator==(const Date&) const = default;

    // ISO 8601 in UTC with microseconds, for log lines and test messages.
    std::string description() const;

private:
    TimeInterval seconds_ = 0.0;
};

}  // namespace fnd
