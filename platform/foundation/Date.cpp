/*
 * Reads the time through the current clock, so a virtual clock governs these dates too, and writes
 * dates as UTC text.
 */
#include "platform/foundation/Date.h"

#include <cmath>
#include <cstdio>
#include <ctime>

#include "platform/foundation/Clock.h"

namespace fnd {

Date Date::now() { return currentClock().now(); }

Date Date::dateWithTimeIntervalSinceNow(TimeInterval seconds) { return now() + seconds; }

TimeInterval Date::timeIntervalSinceNow() const { return seconds_ - now().seconds_; }

std::string Date::description() const {
    double unix = timeIntervalSince1970();
    // Rounding down keeps the microseconds positive before 1970: -0.25 becomes -1 and 750000,
    // written as 1969-12-31T23:59:59.750000Z.
    double whole = std::floor(unix);
    auto micros = static_cast<long>(std::llround((unix - whole) * 1e6));
    auto t = static_cast<std::time_t>(whole);
    // A fraction such as 0.9999997 rounds up to 1000000, which would not fit six digits.
    if (micros >= 1000000) {
        micros -= 1000000;
        t += 1;
    }
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%06ldZ", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, micros);
    return buf;
}

}  // namespace fnd
