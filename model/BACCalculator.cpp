/*
 * Answers each per-mille question by building a fresh PerMilleCurve from the current user and
 * drinks and passing it the date. No result is kept here, so there is nothing to invalidate when
 * either changes. The unit count needs only the drinks' alcohol and works without a user.
 */
#include "model/BACCalculator.h"

#include <cmath>

#include "model/Drink.h"
#include "model/PerMilleCurve.h"
#include "model/User.h"
#include "platform/foundation/Numbers.h"

float BACCalculator::watson() const { return PerMilleCurve::watsonOf(user_.get()); }

float BACCalculator::BACAbsorptionA(float t, float A) const {
    const float w = PerMilleCurve::weightOf(user_.get());
    if (t < 0.0f || w == 0.0f) return 0.0f;
    const float r = watson();
    // Written as a negation so that a NaN weight or factor also ends here and does not reach the
    // division.
    if (!(r > 0.0f && w > 0.0f)) return 0.0f;
    // One hour gives an exponent of -5, so about 99.3 percent of the drink has been absorbed by
    // then.
    return A * (1.0f - std::exp((t / 3600.0f) * -5.0f)) / (r * w);
}

float BACCalculator::totalBACAbsorption(fnd::Date date) const {
    return PerMilleCurve(user_.get(), drinks_.get()).totalAbsorption(date.timeIntervalSinceReferenceDate());
}

float BACCalculator::BAC(fnd::Date date) const {
    return PerMilleCurve(user_.get(), drinks_.get()).bac(date.timeIntervalSinceReferenceDate());
}

float BACCalculator::alcholInBodyAtDate(fnd::Date date) const {
    return PerMilleCurve(user_.get(), drinks_.get()).at(date);
}

std::vector<float> BACCalculator::alcholInBodyAtDates(const std::vector<fnd::Date>& dates) const {
    const PerMilleCurve curve(user_.get(), drinks_.get());
    std::vector<float> values;
    values.reserve(dates.size());
    for (fnd::Date date : dates) values.push_back(curve.at(date));
    return values;
}

float BACCalculator::maximumAlcholInBodyFromDate(fnd::Date date) const {
    return PerMilleCurve(user_.get(), drinks_.get()).climbFrom(date.timeIntervalSinceReferenceDate());
}

float BACCalculator::maximumAlcholInBodyTheOldWay() const {
    float best = 0.0f;
    if (!drinks_) return best;
    const PerMilleCurve curve(user_.get(), drinks_.get());
    for (const auto& drink : *drinks_) {
        if (!drink) continue;
        auto date = PerMilleCurve::dateOf(*drink);
        if (!date) continue;
        // A climb stops at the first sample that does not rise, so one start could miss a later,
        // higher peak; starting at each dated drink covers them.
        const float peak = curve.climbFrom(*date);
        if (peak > best) best = peak;
    }
    return best;
}

int BACCalculator::unitCountForDrinks(const Drinks& drinks) {
    float alcohol = 0.0f;
    for (const auto& drink : drinks) {
        if (drink) alcohol += PerMilleCurve::alcoholOf(*drink);
    }
    const int grams = fnd::saturatingCast<int>(alcohol * 10.0f);
    // Whole glasses are taken from the sum, so remainders add up: one drink of 33 at 0.05 is 13
    // grams and 1 glass, but twelve of them are 156 grams and 13 glasses.
    return grams / 12;
}
