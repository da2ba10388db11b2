#pragma once

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "model/Drink.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/Object.h"

// A plain record of one drinking session: its drinks, its grade (1 to 7) and the moment it
// began. It holds the drinks it is given. Nothing in the app makes or reads one yet.
class DrinkSessionModel : public fnd::Object {
public:
    const std::vector<std::shared_ptr<Drink>>& drinks() const { return drinks_; }
    void setDrinks(std::vector<std::shared_ptr<Drink>> drinks) { drinks_ = std::move(drinks); }
    int grade() const { return grade_; }
    void setGrade(int grade) { grade_ = grade; }
    std::optional<fnd::Date> startDate() const { return startDate_; }
    void setStartDate(std::optional<fnd::Date> date) { startDate_ = date; }

private:
    std::vector<std::shared_ptr<Drink>> drinks_;
    int grade_ = 0;
    std::optional<fnd::Date> startDate_;
};
