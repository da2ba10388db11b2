// Session lookups, the absorbed date and the peaks of a session.
#include <algorithm>
#include <cmath>

#include "model/BACCalculator.h"
#include "model/Drink.h"
#include "model/Maxima.h"
#include "model/PerMilleCurve.h"
#include "model/Session.h"
#include "model/User.h"
#include "platform/store/CoreData.h"

namespace {

// 0.2 as a 32-bit constant, widened.
constexpr double kFifth = static_cast<double>(0.2f);

// The drinks sorted by date that can take part in a per mille.
std::vector<std::shared_ptr<Drink>> datedDrinks(const Session& session) {
    auto drinks = session.drinksSortedByDate();
    std::erase_if(drinks, [](const auto& drink) { return !drink || !PerMilleCurve::dateOf(*drink); });
    return drinks;
}

}  // namespace

std::shared_ptr<Session> Session::lastSessionUser(fnd::Date date, const std::shared_ptr<User>& user) {
    if (user) {
        return store::findFirstWithPredicateSortedBy<Session>(
            "user == %@ AND startDate <= %@", "startDate", false,
            {std::static_pointer_cast<store::ManagedObject>(user), date});
    }
    return store::findFirstWithPredicateSortedBy<Session>("startDate <= %@", "startDate", false, {date});
}

std::shared_ptr<Session> Session::currentSessionUser(fnd::Date date, const std::shared_ptr<User>& user) {
    auto session = lastSessionUser(date, user);
    if (!session) return nullptr;
    if (auto start = session->startDate(); start && date - *start < 10.0) return session;
    BACCalculator calculator;
    calculator.setUser(user);
    calculator.setDrinks(session->drinks());
    return calculator.alcholInBodyAtDate(date) > 0.0f ? session : nullptr;
}

std::shared_ptr<Session> Session::currentSession(fnd::Date date) { return currentSessionUser(date, nullptr); }

std::optional<fnd::Date> Session::sessionAbsorbedDate(double step) const {
    const auto drinks = this->drinks();
    const PerMilleCurve curve(user().get(), &drinks);
    std::optional<double> latest;
    for (const auto& drink : drinks) {
        if (!drink) continue;
        if (auto date = PerMilleCurve::dateOf(*drink); date && (!latest || *date > *latest)) latest = date;
    }
    if (!latest) return std::nullopt;

    const float q = static_cast<float>(step);
    float k = 0.0f;
    for (long samples = 0;; ++samples) {
        // A value that never falls below zero would keep this walk going forever; past
        // the bound the session counts as having no absorbed date. An infinite value can
        // only stay infinite, so it gives up at once.
        if (samples >= PerMilleCurve::kSampleBound) return std::nullopt;
        const float value = curve.at(*latest + static_cast<double>(k));
        k += q;
        if (!(value >= 0.0f)) break;
        if (std::isinf(value)) return std::nullopt;
    }
    return fnd::Date(*latest + static_cast<double>(k - q * 0.5f));
}

std::optional<std::vector<std::shared_ptr<Maxima>>> Session::localMaximas() const {
    const auto user = this->user();
    if (!user) return std::nullopt;
    const auto drinks = datedDrinks(*this);
    if (drinks.empty()) return std::nullopt;

    const double latest = *PerMilleCurve::dateOf(*drinks.back());
    const PerMilleCurve curve(user.get(), &drinks);
    const float r = curve.factor();
    const float w = curve.weight();
    const double d = std::log(static_cast<double>(((r * 0.016f) * w) / 5.0f));

    std::vector<std::shared_ptr<Maxima>> maximas;
    maximas.reserve(drinks.size());
    double sum = 0.0;
    for (const auto& drink : drinks) {
        const float alcohol = PerMilleCurve::alcoholOf(*drink);
        const float since = static_cast<float>(*PerMilleCurve::dateOf(*drink) - latest);
        const float x = (since / 3600.0f) * 5.0f;
        sum = sum + static_cast<double>(alcohol) * std::exp(static_cast<double>(x));
        if (std::isinf(sum)) return std::nullopt;
        const float hours = static_cast<float>((-kFifth * d) + (kFifth * std::log(sum)));
        // Infinite when the user has no factor; not a number when, in addition, the
        // drinks so far hold no alcohol: either way there is no peak to compute here.
        if (!std::isfinite(hours)) return std::nullopt;
        const fnd::Date date(latest + static_cast<double>(hours * 3600.0f));
        maximas.push_back(Maxima::maximaWithDateValue(date, curve.at(date)));
    }
    return maximas;
}

std::shared_ptr<Maxima> Session::globalMaxima(std::optional<fnd::Date> after) const {
    const auto maximas = localMaximas();
    if (!maximas) {
        BACCalculator calculator;
        calculator.setUser(user());
        calculator.setDrinks(drinksSortedByDate());
        return Maxima::maximaWithDateValue(std::nullopt, calculator.maximumAlcholInBodyTheOldWay());
    }
    std::shared_ptr<Maxima> best;
    for (const auto& maxima : *maximas) {
        if (best && !(maxima->value() > best->value())) continue;
        if (!after || (maxima->date() && *maxima->date() > *after)) best = maxima;
    }
    return best;
}

std::shared_ptr<Maxima> Session::globalMaxima() const { return globalMaxima(std::nullopt); }
