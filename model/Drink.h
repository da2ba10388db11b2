#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "model/User.h"
#include "platform/foundation/Date.h"
#include "platform/store/ManagedObject.h"

class Session;

// One logged drink.
class Drink : public store::ManagedObject {
public:
    std::optional<fnd::Date> date() const;
    void setDate(std::optional<fnd::Date> value);
    // Centilitres.
    std::optional<float> amount() const;
    void setAmount(std::optional<float> value);
    // Fraction of volume (0.05 for 5 %).
    std::optional<float> alcoholContent() const;
    void setAlcoholContent(std::optional<float> value);
    // The DrinkType code, 0 to 4.
    std::optional<std::int32_t> type() const;
    void setType(std::optional<std::int32_t> value);
    // YES when date, amount or alcohol content was assigned since the drink was last
    // placed in a session.
    std::optional<bool> hasImportantChanges() const;
    void setHasImportantChanges(std::optional<bool> value);

    std::shared_ptr<Session> session() const;
    void setSession(const std::shared_ptr<Session>& session);
    std::shared_ptr<User> user() const;
    void setUser(const std::shared_ptr<User>& user);

    // Every drink in the store, of every period, dated later than seven days ago, in fetch
    // order.
    static std::vector<std::shared_ptr<Drink>> lastWeeksDrinks();

    void didChangeValueForKey(std::string_view key) override;
};
