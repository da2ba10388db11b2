#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "platform/foundation/Date.h"

class User;
class Drink;

// The blood alcohol of a set of drinks for one drinking period: Watson's body water,
// first-order absorption at 5 per hour, linear elimination of 0.016 percent per hour from
// the earliest drink. Works in percent; alcholInBodyAtDate gives per mille. The class
// operations keep the stored sessions in step with the drinks.
//
// The calculator keeps the very drink list it is given (a shared vector): a caller that
// appends to or changes its list afterwards is seen by the next evaluation, exactly as
// if it had set the list again. Every evaluation reads the drinks and the user afresh.
class BACCalculator {
public:
    using Drinks = std::vector<std::shared_ptr<Drink>>;
    using DrinksPtr = std::shared_ptr<Drinks>;

    BACCalculator() = default;

    std::shared_ptr<User> user() const { return user_; }
    void setUser(std::shared_ptr<User> user) { user_ = std::move(user); }

    // nullptr when no list was set.
    DrinksPtr drinks() const { return drinks_; }
    // Keeps the caller's list itself.
    void setDrinks(DrinksPtr drinks) { drinks_ = std::move(drinks); }
    // Keeps a list of its own holding these drinks.
    void setDrinks(Drinks drinks) { drinks_ = std::make_shared<Drinks>(std::move(drinks)); }

    // The distribution factor of the user; 0 without a weight above 0, and for a man
    // also without an age above 0.
    float watson() const;
    // Absorbed alcohol in percent, t seconds after a drink of A tens of grams.
    float BACAbsorptionA(float t, float A) const;
    float totalBACAbsorption(fnd::Date date) const;
    // Blood alcohol in percent; negative once the alcohol is gone (not clamped).
    float BAC(fnd::Date date) const;
    // Per mille: BAC × 10.
    float alcholInBodyAtDate(fnd::Date date) const;
    // alcholInBodyAtDate at each of the dates, reading the drinks once: a whole curve
    // for the price of one snapshot. Bit for bit the same values.
    std::vector<float> alcholInBodyAtDates(const std::vector<fnd::Date>& dates) const;
    // The per mille one 60 s step past the highest sample reached by stepping from date.
    float maximumAlcholInBodyFromDate(fnd::Date date) const;
    // The largest maximumAlcholInBodyFromDate over the drinks' dates, at least 0.
    float maximumAlcholInBodyTheOldWay() const;

    // Whole standard glasses of 12 grams in the drinks.
    static int unitCountForDrinks(const Drinks& drinks);

    // Session rebuild.
    // The run of drinks that starts with the user's first drink after date (nullptr when
    // the user has none): every later drink joins while the run's per mille at its date
    // is above 0. A nil user selects the drinks without a user.
    static DrinksPtr firstSessionAfterUser(fnd::Date date, const std::shared_ptr<User>& user);
    // Deletes the user's sessions from the latest one starting at or before date onward
    // and builds them again from the drinks.
    static void updateSessionsUsingDrinkAlterationDate(const std::shared_ptr<User>& user, fnd::Date date);
    // The same for the drinks and sessions without a user.
    static void updateSessionsUsingDrinkAlterationDate(fnd::Date date);
    // Removes every empty session of the store, then rebuilds the user's sessions from
    // the earliest drink whose change mark is set.
    static void updateSessions(const std::shared_ptr<User>& user);
    static void deleteAllDrinksAndSessions(const std::shared_ptr<User>& user);

private:
    std::shared_ptr<User> user_;
    DrinksPtr drinks_;
};
