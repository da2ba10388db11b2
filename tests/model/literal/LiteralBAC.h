#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "model/BACCalculator.h"
#include "model/Maxima.h"
#include "platform/foundation/Date.h"

class Session;
class User;

// The drinking model's algorithms exactly as first designed: a sort of the drinks inside
// every evaluation, the body factor read again for every drink, a fetch for every run of
// the rebuild. The tests hold the calculator's faster forms to these bit for bit, and the
// benchmarks measure against them.
namespace literal {

float totalBACAbsorption(const BACCalculator& calculator, fnd::Date date);
float BAC(const BACCalculator& calculator, fnd::Date date);
float alcholInBodyAtDate(const BACCalculator& calculator, fnd::Date date);
float maximumAlcholInBodyFromDate(const BACCalculator& calculator, fnd::Date date);
float maximumAlcholInBodyTheOldWay(const BACCalculator& calculator);

BACCalculator::DrinksPtr firstSessionAfterUser(fnd::Date date, const std::shared_ptr<User>& user);
void updateSessionsUsingDrinkAlterationDate(const std::shared_ptr<User>& user, fnd::Date date);
void updateSessions(const std::shared_ptr<User>& user);

std::optional<fnd::Date> sessionAbsorbedDate(const Session& session, double step);
std::optional<std::vector<std::shared_ptr<Maxima>>> localMaximas(const Session& session);
std::shared_ptr<Maxima> globalMaxima(const Session& session, std::optional<fnd::Date> after);

std::shared_ptr<User> updateActiveUser(fnd::Date now);

}  // namespace literal
