/*
 * Gives typed access to the values the store keeps under string keys. An absent value reads as an
 * empty optional, and setting an empty optional goes through the same boxing as a real value. The
 * change hook marks the drink when a value that affects its per mille changes, which is how a
 * session rebuild finds where to begin.
 */
#include "model/Drink.h"

#include "model/Session.h"
#include "platform/store/CoreData.h"

std::optional<fnd::Date> Drink::date() const { return dateForKey("date"); }
void Drink::setDate(std::optional<fnd::Date> v) { setValueForKey("date", store::box(v)); }
std::optional<float> Drink::amount() const { return floatForKey("amount"); }
void Drink::setAmount(std::optional<float> v) { setValueForKey("amount", store::box(v)); }
std::optional<float> Drink::alcoholContent() const { return floatForKey("alcoholContent"); }
void Drink::setAlcoholContent(std::optional<float> v) { setValueForKey("alcoholContent", store::box(v)); }
std::optional<std::int32_t> Drink::type() const { return int32ForKey("type"); }
void Drink::setType(std::optional<std::int32_t> v) { setValueForKey("type", store::box(v)); }
std::optional<bool> Drink::hasImportantChanges() const { return boolForKey("hasImportantChanges"); }
void Drink::setHasImportantChanges(std::optional<bool> v) { setValueForKey("hasImportantChanges", store::box(v)); }

std::shared_ptr<Session> Drink::session() const { return toOne<Session>("session"); }
void Drink::setSession(const std::shared_ptr<Session>& s) {
    // The cast to the base class compiles only with the full Session type, which is why its header
    // is included above.
    setValueForKey("session", std::static_pointer_cast<store::ManagedObject>(s));
}
std::shared_ptr<User> Drink::user() const { return toOne<User>("user"); }
void Drink::setUser(const std::shared_ptr<User>& u) {
    setValueForKey("user", std::static_pointer_cast<store::ManagedObject>(u));
}

std::vector<std::shared_ptr<Drink>> Drink::lastWeeksDrinks() {
    // 604800 seconds are 7 × 24 × 3600, counted back from the moment of the call and not from
    // midnight.
    const fnd::Date cutoff = fnd::Date::now() - 604800.0;
    return store::findAllWithPredicate<Drink>("date > %@", {cutoff});
}

void Drink::didChangeValueForKey(std::string_view key) {
    ManagedObject::didChangeValueForKey(key);
    // The mark's own key is not in this list, so setting it here cannot start an endless chain of
    // change reports.
    if (key == "date" || key == "amount" || key == "alcoholContent") setHasImportantChanges(true);
}
