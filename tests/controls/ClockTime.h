#pragma once

#include "platform/foundation/Calendar.h"
#include "platform/foundation/Date.h"

namespace controlstest {

// A wall-clock moment in the tests' time zone (Europe/Stockholm).
inline fnd::Date localDate(int year, int month, int day, int hour, int minute, int second = 0) {
    fnd::DateComponents c;
    c.year = year;
    c.month = month;
    c.day = day;
    c.hour = hour;
    c.minute = minute;
    c.second = second;
    return *fnd::Calendar::gregorian().dateFromComponents(c);
}

}  // namespace controlstest
