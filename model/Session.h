#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "model/User.h"
#include "platform/foundation/Date.h"
#include "platform/store/ManagedObject.h"

class Drink;
class Maxima;

// A run of one user's drinks whose alcohol overlaps. Derived: deleted and rebuilt from the
// drinks, never edited.
class Session : public store::ManagedObject {
public:
    std::optional<std::int32_t> grade() const;
    void setGrade(std::optional<std::int32_t> value);
    std::optional<fnd::Date> startDate() const;
    void setStartDate(std::optional<fnd::Date> value);

    std::vector<std::shared_ptr<Drink>> drinks() const;
    std::shared_ptr<User> user() const;
    void setUser(const std::shared_ptr<User>& user);
    // The drink leaves the session that held it before.
    void addDrinksObject(const std::shared_ptr<Drink>& drink);
    void removeDrinksObject(const std::shared_ptr<Drink>& drink);

    // A new array of the drinks sorted by date, earliest first.
    std::vector<std::shared_ptr<Drink>> drinksSortedByDate() const;

    // Lookups and peaks (model/SessionPeaks.cpp).
    static std::shared_ptr<Session> lastSessionUser(fnd::Date date, const std::shared_ptr<User>& user);
    static std::shared_ptr<Session> currentSessionUser(fnd::Date date, const std::shared_ptr<User>& user);
    static std::shared_ptr<Session> currentSession(fnd::Date date);
    std::optional<fnd::Date> sessionAbsorbedDate(double step) const;
    std::optional<std::vector<std::shared_ptr<Maxima>>> localMaximas() const;
    std::shared_ptr<Maxima> globalMaxima(std::optional<fnd::Date> after) const;
    std::shared_ptr<Maxima> globalMaxima() const;
};
