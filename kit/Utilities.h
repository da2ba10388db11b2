#pragma once

#include <string>

#include "platform/foundation/Date.h"

class Utilities {
public:
    // "EEEE dd MMMM" in the device's current locale and time zone.
    static std::string stringFromDate(fnd::Date date);
    // Grade 1 to 7 of a per-mille value; 7 also for a negative value and for NaN.
    static int gradeForAlcholol(float alcohol);
};
