/*
 * Reduces drinks to pairs of date and alcohol, and a user to a weight and a factor, then
 * calculates from those copies alone. bac adds up what each drink has absorbed and takes off the
 * elimination since the earliest one; climbFrom follows that curve in 60 s steps. Drinks may be
 * appended in any order, because only the earliest date and the sum matter.
 */
#include "model/PerMilleCurve.h"

#include <cmath>

#include "model/Drink.h"
#include "model/User.h"

namespace {
constexpr float kElimination = 0.016f;  // percent per hour
constexpr int kLastDrinkType = 4;

// Below this exponent e^x is under 2^-25, so 1 − e^x rounds to exactly 1 in 32-bit and
// the absorption is the drink's full share: the exponential can be skipped without
// changing a bit of the result.
constexpr float kFullyAbsorbedExponent = -18.0f;
}  // namespace

float PerMilleCurve::alcoholOf(const Drink& drink) {
    // An absent type passes; only a type that is present and out of range makes the drink count as
    // nothing.
    if (auto type = drink.type(); type && (*type < 0 || *type > kLastDrinkType)) return 0.0f;
    float amount = drink.amount().value_or(0.0f);
    float content = drink.alcoholContent().value_or(0.0f);
    // The negated comparisons also catch NaN, which fails every ordering test.
    if (!(amount >= 0.0f) || !(content >= 0.0f) || std::isinf(amount) || std::isinf(content)) return 0.0f;
    float product = amount * content;
    // For 33 at 0.05 the product is 1.65 and the result about 1.302. Two finite inputs can still
    // overflow when multiplied, hence the check below.
    float alcohol = static_cast<float>(static_cast<double>(product) * 0.789);
    return std::isfinite(alcohol) ? alcohol : 0.0f;
}

std::optional<double> PerMilleCurve::dateOf(const Drink& drink) {
    auto date = drink.date();
    if (!date) return std::nullopt;
    double seconds = date->timeIntervalSinceReferenceDate();
    if (!std::isfinite(seconds)) return std::nullopt;
    return seconds;
}

float PerMilleCurve::weightOf(const User* user) {
    return user ? user->weight().value_or(0.0f) : 0.0f;
}

float PerMilleCurve::watsonOf(const User* user) {
    if (!user) return 0.0f;
    const double w = user->weight().value_or(0.0f);
    const double h = user->height().value_or(0.0f);
    if (user->male().value_or(false)) {
        const double a = user->age().value_or(0.0f);
        if (!(a > 0.0 && w > 0.0)) return 0.0f;
        // With h 1.8, w 80 and a 30 this gives about 0.679.
        return static_cast<float>(((h * 12.725 / w + 0.39834) + (a * -0.11275) / w) + 2.8993 / w);
    }
    // An absent sex also ends up here, and age plays no part.
    if (!(w > 0.0)) return 0.0f;
    return static_cast<float>((h * 12.666 / w + 0.29218) + (-2.4846) / w);
}

void PerMilleCurve::setBody(const User* user) {
    weight_ = weightOf(user);
    factor_ = watsonOf(user);
    // The factor can be negative even with a weight above 0: w 1 and h 0 give about -2.19 in the
    // second formula. Such a body absorbs nothing.
    absorbs_ = factor_ > 0.0f && weight_ > 0.0f;
    factorTimesWeight_ = factor_ * weight_;
}

PerMilleCurve::PerMilleCurve(const User* user) { setBody(user); }

PerMilleCurve::PerMilleCurve(const User* user, const Drinks* drinks) {
    setBody(user);
    if (!drinks) return;
    entries_.reserve(drinks->size());
    for (const auto& drink : *drinks) {
        if (drink) append(*drink);
    }
}

void PerMilleCurve::append(double date, float alcohol) {
    // The first entry must set the date itself, because the initial 0.0 is a valid date and would
    // win against every later one.
    if (entries_.empty() || date < earliest_) earliest_ = date;
    entries_.push_back({date, alcohol});
}

void PerMilleCurve::append(const Drink& drink) {
    if (auto date = dateOf(drink)) append(*date, alcoholOf(drink));
}

float PerMilleCurve::absorption(float t, float alcohol) const {
    if (t < 0.0f || !absorbs_) return 0.0f;
    const float x = (t / 3600.0f) * -5.0f;
    const float e = x < kFullyAbsorbedExponent ? 0.0f : std::exp(x);
    return alcohol * (1.0f - e) / factorTimesWeight_;
}

float PerMilleCurve::totalAbsorption(double date) const {
    float sum = 0.0f;
    for (const Entry& entry : entries_) {
        // Subtracts in 64-bit before narrowing: near 700 million seconds a 32-bit float moves in
        // steps of 64 s.
        sum += absorption(static_cast<float>(date - entry.date), entry.alcohol);
    }
    return sum;
}

float PerMilleCurve::bac(double date) const {
    if (entries_.empty()) return 0.0f;
    const float total = totalAbsorption(date);
    const double dt = date - earliest_;
    // Before the earliest drink the elimination term would turn positive and add alcohol.
    if (dt < 0.0) return 0.0f;
    // Two hours after the earliest drink this takes off 0.032, so a total of 0.08 leaves 0.048
    // percent, or 0.48 per mille.
    return total + static_cast<float>(dt / -3600.0) * kElimination;
}

float PerMilleCurve::climbFrom(double date) const {
    const float start = at(date);
    const float probe = static_cast<float>(static_cast<double>(start) + 0.1);
    // Fails when start is NaN, infinite or so large that adding 0.1 is lost in rounding; a walk
    // would be pointless then.
    if (!(probe > start)) return probe;
    float current = start;
    long k = 0;
    for (long samples = 0; samples < kSampleBound; ++samples) {
        k += 60;
        const float next = at(date + static_cast<double>(k));
        // Returns the sample after the top, not the top: 0.50, 0.62, 0.61 gives 0.61. An equal or
        // NaN sample ends the walk too.
        if (!(next > current)) return next;
        current = next;
    }
    return 0.0f;
}
