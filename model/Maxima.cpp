/*
 * Makes a shared peak from its height and an optional date.
 */
#include "model/Maxima.h"

std::shared_ptr<Maxima> Maxima::maximaWithDateValue(std::optional<fnd::Date> date, float value) {
    return std::make_shared<Maxima>(date, value);
}
