#include "kit/Utilities.h"

#include "platform/foundation/DateFormatter.h"

std::string Utilities::stringFromDate(fnd::Date date) {
    fnd::DateFormatter formatter;
    formatter.setDateFormat("EEEE dd MMMM");
    return formatter.stringFromDate(date);
}

// The bounds 0 and 0.5 are compared in single precision, the others on the value widened
// to double. A float equal to 0.1 (or 0.2, 0.3, 0.4, 0.6) lies just above the double of
// the same name, so it reaches the higher grade. NaN fails every test and lands on 7.
int Utilities::gradeForAlcholol(float alcohol) {
    const double wide = alcohol;
    if (alcohol >= 0.0f && wide < 0.1) return 1;
    if (wide >= 0.1 && wide < 0.2) return 2;
    if (wide >= 0.2 && wide < 0.3) return 3;
    if (wide >= 0.3 && wide < 0.4) return 4;
    if (wide >= 0.4 && alcohol < 0.5f) return 5;
    if (alcohol >= 0.5f && wide < 0.6) return 6;
    return 7;
}
