#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "platform/foundation/Date.h"
#include "platform/store/ManagedObject.h"

class Drink;
class Session;

// One drinking period: a copy of the profile taken when the period began, with the drinks
// logged in it and the sessions derived from them. Exactly one User is active.
class User : public store::ManagedObject {
public:
    std::optional<float> weight() const;
    void setWeight(std::optional<float> value);
    std::optional<float> height() const;
    void setHeight(std::optional<float> value);
    std::optional<float> age() const;
    void setAge(std::optional<float> value);
    std::optional<bool> male() const;
    void setMale(std::optional<bool> value);
    // YES for a new User through the model's default.
    std::optional<bool> active() const;
    void setActive(std::optional<bool> value);
    std::optional<fnd::Date> creationDate() const;
    void setCreationDate(std::optional<fnd::Date> value);

    std::vector<std::shared_ptr<Drink>> drinks() const;
    std::vector<std::shared_ptr<Session>> sessions() const;
    void addDrinksObject(const std::shared_ptr<Drink>& drink);
    void removeDrinksObject(const std::shared_ptr<Drink>& drink);
    void addSessionsObject(const std::shared_ptr<Session>& session);
    void removeSessionsObject(const std::shared_ptr<Session>& session);

    // New arrays sorted by date (startDate for sessions), earliest first.
    std::vector<std::shared_ptr<Drink>> drinksSortedByDate() const;
    std::vector<std::shared_ptr<Session>> sessionsSortedByDate() const;

    // The drinking period rule (model/UserPeriod.cpp).
    static std::shared_ptr<User> updateActiveUser(fnd::Date now);
    static std::shared_ptr<User> newActiveUser(fnd::Date now);
    // Leaves one active period where a store holds several (a damaged or edited file may):
    // the one begun last stays active; each other one is retired as a rollover retires a
    // period, sessions rebuilt, or deleted when it has no drinks. Returns how many were
    // retired or deleted. Saves nothing.
    static std::size_t keepNewestActiveUser();
    // Copies the stored profile onto this period as it stands: a key that is absent or holds
    // no number empties its attribute. Neither rolls the period over nor saves.
    void takeProfileFromDefaults();
};

// The entity classes register themselves with the store before main(), in every program
// that uses one of them, so that objects read from the store are made as their classes.
bool registerEntityClasses();
inline bool kEntityClassesRegistered = registerEntityClasses();
