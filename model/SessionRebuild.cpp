// The session rebuild: sessions are derived from the drinks, deleted from the changed
// point onward and built again, never edited.
#include <cmath>
#include <memory>

#include "model/BACCalculator.h"
#include "model/Drink.h"
#include "model/PerMilleCurve.h"
#include "model/Session.h"
#include "model/User.h"
#include "platform/store/CoreData.h"

namespace {

store::Value argument(const std::shared_ptr<User>& user) {
    if (!user) return std::monostate{};
    return std::static_pointer_cast<store::ManagedObject>(user);
}

using Drinks = BACCalculator::Drinks;

// The user's drinks dated strictly after the date, in date order.
Drinks drinksAfter(fnd::Date date, const std::shared_ptr<User>& user) {
    return store::findAllSortedBy<Drink>("date", true, "user == %@ AND date >%@", {argument(user), date});
}

// Splits off the run that starts at drinks[begin]; returns the index just past its last
// drink. The run's per mille is evaluated on a snapshot that grows with the run, in the
// run's order, so every decision is the one the calculator makes on the run's array.
std::size_t runFrom(const Drinks& drinks, std::size_t begin, const std::shared_ptr<User>& user) {
    PerMilleCurve run(user.get());
    run.append(*drinks[begin]);
    std::size_t end = begin + 1;
    for (; end < drinks.size(); ++end) {
        const double date = drinks[end]->date().value_or(fnd::Date()).timeIntervalSinceReferenceDate();
        if (!(run.at(date) > 0.0f)) break;
        run.append(*drinks[end]);
    }
    return end;
}

void makeSession(const Drinks& drinks, std::size_t begin, std::size_t end, const std::shared_ptr<User>& user) {
    auto session = store::createEntity<Session>();
    session->setUser(user);
    for (std::size_t i = begin; i < end; ++i) session->addDrinksObject(drinks[i]);
    session->setStartDate(drinks[begin]->date());
    for (std::size_t i = begin; i < end; ++i) drinks[i]->setHasImportantChanges(false);
}

void rebuild(const std::shared_ptr<User>& user, fnd::Date date, std::string_view latestFormat,
             std::string_view laterFormat, std::vector<store::Value> userArgs) {
    auto latestArgs = userArgs;
    latestArgs.emplace_back(date);
    auto latest = store::findFirstWithPredicateSortedBy<Session>(latestFormat, "startDate", false, latestArgs);
    fnd::Date point = date;
    if (latest) point = latest->startDate().value_or(date);

    auto laterArgs = userArgs;
    laterArgs.emplace_back(point);
    for (const auto& session : store::findAllWithPredicate<Session>(laterFormat, laterArgs)) store::deleteObject(session);

    // One fetch serves every run: each run after the first begins with the first drink
    // dated strictly after the previous run's last drink, which is the fetch it would
    // make on its own, taken from the same sorted list.
    const Drinks drinks = drinksAfter(point - 1.0, user);
    std::size_t begin = 0;
    while (begin < drinks.size()) {
        const std::size_t end = runFrom(drinks, begin, user);
        makeSession(drinks, begin, end, user);
        const auto last = drinks[end - 1]->date();
        begin = end;
        while (begin < drinks.size() && !(last && drinks[begin]->date() && *drinks[begin]->date() > *last)) ++begin;
    }
}

// The first drink of the fetch "user == %@ AND hasImportantChanges == YES" sorted by
// "date" ascending, found among the user's own drinks rather than the whole store's: a
// drink without a date sorts before every date, a damaged (NaN) one after every date, and
// only the first one's date matters. Nullptr when no drink is marked.
std::shared_ptr<Drink> earliestMarkedDrink(const User& user) {
    std::shared_ptr<Drink> best;
    for (auto& drink : user.drinks()) {
        if (!drink->hasImportantChanges().value_or(false)) continue;
        const auto date = drink->date();
        if (!date) return drink;
        if (!best) {
            best = drink;
            continue;
        }
        const double candidate = date->timeIntervalSinceReferenceDate();
        const double current = best->date()->timeIntervalSinceReferenceDate();
        if (!std::isnan(candidate) && (std::isnan(current) || candidate < current)) best = drink;
    }
    return best;
}

}  // namespace

BACCalculator::DrinksPtr BACCalculator::firstSessionAfterUser(fnd::Date date, const std::shared_ptr<User>& user) {
    const Drinks drinks = drinksAfter(date, user);
    if (drinks.empty()) return nullptr;
    const std::size_t end = runFrom(drinks, 0, user);
    return std::make_shared<Drinks>(drinks.begin(), drinks.begin() + static_cast<std::ptrdiff_t>(end));
}

void BACCalculator::updateSessionsUsingDrinkAlterationDate(const std::shared_ptr<User>& user, fnd::Date date) {
    rebuild(user, date, "user == %@ AND startDate <= %@", "user == %@ AND startDate >= %@", {argument(user)});
}

void BACCalculator::updateSessionsUsingDrinkAlterationDate(fnd::Date date) {
    rebuild(nullptr, date, "startDate <= %@", "startDate >= %@", {});
}

void BACCalculator::updateSessions(const std::shared_ptr<User>& user) {
    for (const auto& session : store::findAllWithEmptyRelationship<Session>("drinks")) store::deleteObject(session);
    auto marked = user ? earliestMarkedDrink(*user)
                       : store::findFirstWithPredicateSortedBy<Drink>("user == %@ AND hasImportantChanges == YES",
                                                                      "date", true, {argument(user)});
    if (marked && marked->date()) updateSessionsUsingDrinkAlterationDate(user, *marked->date());
}

void BACCalculator::deleteAllDrinksAndSessions(const std::shared_ptr<User>& user) {
    for (const auto& drink : store::findByAttribute<Drink>("user", argument(user))) store::deleteObject(drink);
    for (const auto& session : store::findByAttribute<Session>("user", argument(user))) store::deleteObject(session);
}
