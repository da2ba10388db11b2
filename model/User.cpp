/*
 * Typed access to a drinking period's profile, drinks and sessions, each call going through the
 * string keys of store::ManagedObject rather than through members. The sorted getters fetch a
 * relationship as a vector and order that copy with one shared template, which takes the date to
 * sort by as a function. Registration of the entity classes sits here too and is triggered by the
 * initialiser of a variable in the header.
 */
#include "model/User.h"

#include <algorithm>

#include "model/Drink.h"
#include "model/Session.h"
#include "platform/store/EntityClasses.h"

bool registerEntityClasses() {
    // A function-local static is initialised on the first call, so this works during static
    // initialisation and later calls just return the first result. The && chain stops at the first
    // registration that returns false, leaving those after it undone.
    static const bool done = store::registerEntityClass<User>("User") &&
                             store::registerEntityClass<Drink>("Drink") &&
                             store::registerEntityClass<Session>("Session");
    return done;
}

std::optional<float> User::weight() const { return floatForKey("weight"); }
void User::setWeight(std::optional<float> v) { setValueForKey("weight", store::box(v)); }
std::optional<float> User::height() const { return floatForKey("height"); }
void User::setHeight(std::optional<float> v) { setValueForKey("height", store::box(v)); }
std::optional<float> User::age() const { return floatForKey("age"); }
void User::setAge(std::optional<float> v) { setValueForKey("age", store::box(v)); }
std::optional<bool> User::male() const { return boolForKey("male"); }
void User::setMale(std::optional<bool> v) { setValueForKey("male", store::box(v)); }
std::optional<bool> User::active() const { return boolForKey("active"); }
void User::setActive(std::optional<bool> v) { setValueForKey("active", store::box(v)); }
std::optional<fnd::Date> User::creationDate() const { return dateForKey("creationDate"); }
void User::setCreationDate(std::optional<fnd::Date> v) { setValueForKey("creationDate", store::box(v)); }

std::vector<std::shared_ptr<Drink>> User::drinks() const { return toMany<Drink>("drinks"); }
std::vector<std::shared_ptr<Session>> User::sessions() const { return toMany<Session>("sessions"); }
void User::addDrinksObject(const std::shared_ptr<Drink>& drink) { addObjectForKey("drinks", drink); }
void User::removeDrinksObject(const std::shared_ptr<Drink>& drink) { removeObjectForKey("drinks", drink); }
void User::addSessionsObject(const std::shared_ptr<Session>& session) { addObjectForKey("sessions", session); }
void User::removeSessionsObject(const std::shared_ptr<Session>& session) { removeObjectForKey("sessions", session); }

namespace {
// Stable, so drinks with equal (or no) dates keep their insertion order; absent dates first.
template <class T, class Key>
void sortByDate(std::vector<std::shared_ptr<T>>& v, Key key) {
    std::stable_sort(v.begin(), v.end(), [&](const auto& a, const auto& b) {
        const auto da = key(*a), db = key(*b);
        // Reached when at least one date is missing: a goes first only if it alone lacks one. Two
        // undated items compare as equal, which lets the stable sort keep their order.
        if (!da || !db) return !da && db;
        return *da < *db;
    });
}
}  // namespace

std::vector<std::shared_ptr<Drink>> User::drinksSortedByDate() const {
    auto v = drinks();
    sortByDate(v, [](const Drink& d) { return d.date(); });
    return v;
}

std::vector<std::shared_ptr<Session>> User::sessionsSortedByDate() const {
    auto v = sessions();
    // Sessions are ordered by when they start, so one whose start date is not set yet leads the
    // list.
    sortByDate(v, [](const Session& s) { return s.startDate(); });
    return v;
}
