#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "platform/foundation/Date.h"

class User;
class Drink;

// The per-mille arithmetic of BACCalculator on a snapshot of one user's body and one set
// of drinks. It reads every attribute once, so a curve, a hill climb or a run of the
// session rebuild evaluates without touching the store again; each value is bit for bit
// the one the calculator gives for the same user and drinks.
class PerMilleCurve {
public:
    using Drinks = std::vector<std::shared_ptr<Drink>>;

    // Alcohol of one drink in tens of grams: amount × alcoholContent (32-bit), widened,
    // × 0.789, rounded to 32-bit. Values the app never writes (negative, NaN, infinite, a
    // type outside the five drink codes) count as no alcohol instead of poisoning every
    // later value; an absent amount or alcohol content is 0.
    static float alcoholOf(const Drink& drink);
    // The drink's date when it has a usable one. A drink without a date (or with a
    // damaged, non-finite one) takes no part in any per mille.
    static std::optional<double> dateOf(const Drink& drink);
    // Watson's distribution factor of the user (0 for a missing user or weight).
    static float watsonOf(const User* user);
    // The user's weight, 0 when absent.
    static float weightOf(const User* user);

    PerMilleCurve() = default;
    PerMilleCurve(const User* user, const Drinks* drinks);

    // Sets the body from a user without any drinks (for a run that grows drink by drink).
    explicit PerMilleCurve(const User* user);
    void append(double date, float alcohol);
    void append(const Drink& drink);

    bool empty() const { return entries_.empty(); }
    float factor() const { return factor_; }
    float weight() const { return weight_; }

    // Absorbed alcohol in percent of one drink t seconds after it was taken.
    float absorption(float t, float alcohol) const;
    float totalAbsorption(double date) const;
    float bac(double date) const;
    // Per mille: bac × 10.
    float at(double date) const { return bac(date) * 10.0f; }
    float at(fnd::Date date) const { return at(date.timeIntervalSinceReferenceDate()); }

    // The hill climb of maximumAlcholInBodyFromDate:; 0 when it never ends (see kSampleBound).
    float climbFrom(double date) const;

    // A walk over a value that never falls (a damaged store: infinite or vast values)
    // gives up after this many samples, which is years of 60 s steps and far more than
    // 100 hours even at a step of one second; no real period comes near it.
    static constexpr long kSampleBound = 1'000'000;

private:
    struct Entry {
        double date;
        float alcohol;
    };
    void setBody(const User* user);

    std::vector<Entry> entries_;
    double earliest_ = 0.0;
    float factor_ = 0.0f;
    float weight_ = 0.0f;
    float factorTimesWeight_ = 0.0f;
    bool absorbs_ = false;
};
