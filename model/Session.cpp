/*
 * Typed accessors that pass every read and write to the string-keyed storage of
 * store::ManagedObject, so a session keeps no members of its own, plus a sorted copy of its drinks
 * that leaves the stored relationship untouched.
 */
#include "model/Session.h"

#include <algorithm>

#include "model/Drink.h"

std::optional<std::int32_t> Session::grade() const { return int32ForKey("grade"); }
void Session::setGrade(std::optional<std::int32_t> v) { setValueForKey("grade", store::box(v)); }
std::optional<fnd::Date> Session::startDate() const { return dateForKey("startDate"); }
void Session::setStartDate(std::optional<fnd::Date> v) { setValueForKey("startDate", store::box(v)); }

std::vector<std::shared_ptr<Drink>> Session::drinks() const { return toMany<Drink>("drinks"); }
std::shared_ptr<User> Session::user() const { return toOne<User>("user"); }
void Session::setUser(const std::shared_ptr<User>& u) {
    setValueForKey("user", std::static_pointer_cast<store::ManagedObject>(u));
}
void Session::addDrinksObject(const std::shared_ptr<Drink>& drink) { addObjectForKey("drinks", drink); }
void Session::removeDrinksObject(const std::shared_ptr<Drink>& drink) { removeObjectForKey("drinks", drink); }

std::vector<std::shared_ptr<Drink>> Session::drinksSortedByDate() const {
    auto v = drinks();
    std::stable_sort(v.begin(), v.end(), [](const auto& a, const auto& b) {
        const auto da = a->date(), db = b->date();
        // Only a missing date against a present one ranks first; two missing dates tie. The test
        // also guards the dereferences below: dates none, 5, 3 come out as none, 3, 5.
        if (!da || !db) return !da && db;
        return *da < *db;
    });
    return v;
}
