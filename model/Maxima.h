#pragma once

#include <memory>
#include <optional>

#include "platform/foundation/Date.h"

// One peak of a session's per-mille curve: when it happens and how high it gets.
// The hill-climb fallback of a session's peak has no date.
class Maxima {
public:
    Maxima() = default;
    Maxima(std::optional<fnd::Date> date, float value) : date_(date), value_(value) {}

    static std::shared_ptr<Maxima> maximaWithDateValue(std::optional<fnd::Date> date, float value);

    std::optional<fnd::Date> date() const { return date_; }
    void setDate(std::optional<fnd::Date> date) { date_ = date; }
    float value() const { return value_; }
    void setValue(float value) { value_ = value; }

private:
    std::optional<fnd::Date> date_;
    float value_ = 0.0f;
};
