/*
 * Computes the alcohol level from a list of drinks by plain repeated evaluation, and builds the
 * upkeep of sessions and periods on top of it. BAC adds up what was absorbed and takes off a
 * steady amount per hour; the peak walk, the absorbed date and the splitting into runs all sample
 * it through alcholInBodyAtDate. Sessions are rebuilt from the store one run after another, and
 * updateActiveUser has this done before it asks for the last session.
 */
#include "tests/model/literal/LiteralBAC.h"

#include <algorithm>
#include <cmath>

#include "model/Drink.h"
#include "model/PerMilleCurve.h"
#include "model/Session.h"
#include "model/User.h"
#include "platform/store/CoreData.h"

namespace literal {
namespace {

using Drinks = BACCalculator::Drinks;

store::Value argument(const std::shared_ptr<User>& user) {
    if (!user) return std::monostate{};
    return std::static_pointer_cast<store::ManagedObject>(user);
}

// Null and undated drinks are dropped first, because the comparator dereferences both dates.
// Drinks with equal dates keep their incoming order.
Drinks sortedByDate(const Drinks& drinks) {
    Drinks sorted;
    for (const auto& drink : drinks) {
        if (drink && PerMilleCurve::dateOf(*drink)) sorted.push_back(drink);
    }
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return *a->date() < *b->date(); });
    return sorted;
}

}  // namespace

float totalBACAbsorption(const BACCalculator& calculator, fnd::Date date) {
    float sum = 0.0f;
    auto drinks = calculator.drinks();
    if (!drinks) return sum;
    for (const auto& drink : *drinks) {
        if (!drink) continue;
        auto taken = PerMilleCurve::dateOf(*drink);
        if (!taken) continue;
        // The subtraction comes before the narrowing: near 400,000,000 s a float only holds
        // multiples of 32, so narrowing first would blur the seconds between the drink and the
        // date.
        const float t = static_cast<float>(date.timeIntervalSinceReferenceDate() - *taken);
        sum += calculator.BACAbsorptionA(t, PerMilleCurve::alcoholOf(*drink));
    }
    return sum;
}

// The removal runs from the first dated drink at 0.016 per hour: two hours after it, 0.032 is
// taken off the total. The result is not held at zero, and sessionAbsorbedDate needs the negative
// values to end its walk.
float BAC(const BACCalculator& calculator, fnd::Date date) {
    auto drinks = calculator.drinks();
    if (!drinks || drinks->empty()) return 0.0f;
    const float total = totalBACAbsorption(calculator, date);
    const Drinks sorted = sortedByDate(*drinks);
    if (sorted.empty()) return 0.0f;
    const double dt = date - *sorted.front()->date();
    // Before the first drink dt is negative, and the formula below would add alcohol instead of
    // removing it.
    if (dt < 0.0) return 0.0f;
    return total + static_cast<float>(dt / -3600.0) * 0.016f;
}

float alcholInBodyAtDate(const BACCalculator& calculator, fnd::Date date) { return BAC(calculator, date) * 10.0f; }

// Climbs in steps of one minute until a sample no longer exceeds the one before, and returns that
// last sample: 0.2, 0.5, 0.4 gives 0.4.
float maximumAlcholInBodyFromDate(const BACCalculator& calculator, fnd::Date date) {
    const float start = alcholInBodyAtDate(calculator, date);
    const float probe = static_cast<float>(static_cast<double>(start) + 0.1);
    // Adding 0.1 changes nothing once the float is in the millions, infinite or not a number. A
    // climb could not be told from a standstill there, so the value is returned at once.
    if (!(probe > start)) return probe;
    int k = 0;
    float current = 0.0f;
    float next = 0.0f;
    long samples = 0;
    do {
        if (samples++ >= PerMilleCurve::kSampleBound) return 0.0f;
        current = alcholInBodyAtDate(calculator, date + static_cast<double>(k));
        k += 60;
        next = alcholInBodyAtDate(calculator, date + static_cast<double>(k));
    } while (next > current);
    return next;
}

// A climb stops at its first fall, so one is started at each dated drink and the highest result
// wins. A climb that hit the sample bound returned 0 and cannot win.
float maximumAlcholInBodyTheOldWay(const BACCalculator& calculator) {
    float best = 0.0f;
    auto drinks = calculator.drinks();
    if (!drinks) return best;
    for (const auto& drink : *drinks) {
        if (!drink || !PerMilleCurve::dateOf(*drink)) continue;
        const float peak = maximumAlcholInBodyFromDate(calculator, *drink->date());
        if (peak > best) best = peak;
    }
    return best;
}

// Returns null when no drink follows the date, otherwise a run of at least one drink. The loop
// counts on the calculator seeing each drink pushed into the shared vector.
BACCalculator::DrinksPtr firstSessionAfterUser(fnd::Date date, const std::shared_ptr<User>& user) {
    auto drinks = store::findAllSortedBy<Drink>("date", true, "user == %@ AND date >%@", {argument(user), date});
    if (drinks.empty()) return nullptr;
    BACCalculator calculator;
    calculator.setUser(user);
    auto run = std::make_shared<Drinks>();
    calculator.setDrinks(run);
    for (const auto& drink : drinks) {
        // The level at the next drink comes from the earlier drinks of the run alone; at zero or
        // below, that drink belongs to the next run.
        if (!run->empty() && !(alcholInBodyAtDate(calculator, *drink->date()) > 0.0f)) return run;
        run->push_back(drink);
    }
    return run;
}

// Rebuilds from the start of the session that covers the date, since a changed drink can alter
// where that session ends and so move all later ones.
void updateSessionsUsingDrinkAlterationDate(const std::shared_ptr<User>& user, fnd::Date date) {
    auto latest = store::findFirstWithPredicateSortedBy<Session>("user == %@ AND startDate <= %@", "startDate", false,
                                                                 {argument(user), date});
    const fnd::Date point = latest ? latest->startDate().value_or(date) : date;
    for (const auto& session : store::findAllWithPredicate<Session>("user == %@ AND startDate >= %@", {argument(user), point}))
        store::deleteObject(session);
    // The fetch takes only dates after its argument, so one second is taken off to include the
    // drink at the point itself.
    auto run = firstSessionAfterUser(point - 1.0, user);
    while (run && !run->empty()) {
        auto session = store::createEntity<Session>();
        session->setUser(user);
        for (const auto& drink : *run) session->addDrinksObject(drink);
        session->setStartDate(run->front()->date());
        for (const auto& drink : *run) drink->setHasImportantChanges(false);
        run = firstSessionAfterUser(*run->back()->date(), user);
    }
}

void updateSessions(const std::shared_ptr<User>& user) {
    for (const auto& session : store::findAll<Session>()) {
        if (session->drinks().empty()) store::deleteObject(session);
    }
    // The earliest marked drink is enough, because the rebuild from there runs on to the last
    // drink.
    auto marked = store::findFirstWithPredicateSortedBy<Drink>("user == %@ AND hasImportantChanges == YES", "date",
                                                               true, {argument(user)});
    if (marked && marked->date()) updateSessionsUsingDrinkAlterationDate(user, *marked->date());
}

std::optional<fnd::Date> sessionAbsorbedDate(const Session& session, double step) {
    BACCalculator calculator;
    calculator.setUser(session.user());
    calculator.setDrinks(session.drinks());
    const Drinks sorted = sortedByDate(*calculator.drinks());
    if (sorted.empty()) return std::nullopt;
    const fnd::Date latest = *sorted.back()->date();
    float k = 0.0f;
    float value = 0.0f;
    long samples = 0;
    do {
        if (samples++ >= PerMilleCurve::kSampleBound) return std::nullopt;
        value = alcholInBodyAtDate(calculator, latest + static_cast<double>(k));
        k += static_cast<float>(step);
    } while (value >= 0.0f);
    // k has already moved past the first negative sample, so the result lies half a step after
    // that sample. With step 900 and a first negative sample at 7200 s, k is 8100 and the result
    // 7650 s.
    return latest + static_cast<double>(k - static_cast<float>(step) * 0.5f);
}

std::optional<std::vector<std::shared_ptr<Maxima>>> localMaximas(const Session& session) {
    auto user = session.user();
    if (!user) return std::nullopt;
    const Drinks sorted = sortedByDate(session.drinksSortedByDate());
    if (sorted.empty()) return std::nullopt;
    const fnd::Date latest = *sorted.back()->date();
    BACCalculator calculator;
    calculator.setUser(user);
    calculator.setDrinks(sorted);
    const float r = calculator.watson();
    const float w = user->weight().value_or(0.0f);
    const double d = std::log(static_cast<double>(((r * 0.016f) * w) / 5.0f));
    double sum = 0.0;
    std::vector<std::shared_ptr<Maxima>> maximas;
    for (const auto& drink : sorted) {
        const float alcohol = PerMilleCurve::alcoholOf(*drink);
        // Hours are counted from the latest drink, so the exponent is not positive: the latest
        // drink counts in full, one taken an hour earlier by exp(-5), about 0.0067.
        const float x = (static_cast<float>(*drink->date() - latest) / 3600.0f) * 5.0f;
        sum = sum + static_cast<double>(alcohol) * std::exp(static_cast<double>(x));
        if (std::isinf(sum)) return std::nullopt;
        // The double made from 0.2f differs slightly from 0.2, and a plain 0.2 would change the
        // last bits of the result.
        const double fifth = static_cast<double>(0.2f);
        const float m = static_cast<float>((-fifth * d) + (fifth * std::log(sum)));
        if (!std::isfinite(m)) return std::nullopt;
        const fnd::Date date = latest + static_cast<double>(m * 3600.0f);
        maximas.push_back(Maxima::maximaWithDateValue(date, alcholInBodyAtDate(calculator, date)));
    }
    return maximas;
}

// Without a closed form the walked maximum is returned, with no date and without regard to the
// after limit. Otherwise the earlier of equal peaks wins, and the result is null when no peak lies
// after the limit.
std::shared_ptr<Maxima> globalMaxima(const Session& session, std::optional<fnd::Date> after) {
    auto maximas = localMaximas(session);
    if (!maximas) {
        BACCalculator calculator;
        calculator.setUser(session.user());
        calculator.setDrinks(session.drinksSortedByDate());
        return Maxima::maximaWithDateValue(std::nullopt, maximumAlcholInBodyTheOldWay(calculator));
    }
    std::shared_ptr<Maxima> best;
    for (const auto& maxima : *maximas) {
        if (!best || maxima->value() > best->value()) {
            if (!after || *maxima->date() > *after) best = maxima;
        }
    }
    return best;
}

// The cheap reasons to keep the period come first. With one drink at 0 absorbed at 7650 s, the
// period is kept at 29250 s, exactly six hours later, and ends at 29251 s.
std::shared_ptr<User> updateActiveUser(fnd::Date now) {
    auto user = store::findFirstByAttribute<User>("active", true);
    if (!user) return User::newActiveUser(now);
    for (const auto& drink : user->drinks()) {
        if (drink->date() && *drink->date() - now > 0.0) return user;
    }
    const double elapsed = now - user->creationDate().value_or(fnd::Date());
    if (elapsed < 21600.0) return user;
    if (elapsed > 21600.0 && user->drinks().empty()) {
        store::deleteObject(user);
        return User::newActiveUser(now);
    }
    updateSessions(user);
    auto session = Session::lastSessionUser(now, user);
    if (!session) return user;
    auto absorbed = sessionAbsorbedDate(*session, 900.0);
    if (!absorbed) return user;
    if (now - *absorbed > 21600.0) {
        user->setActive(false);
        return User::newActiveUser(now);
    }
    return user;
}

}  // namespace literal
