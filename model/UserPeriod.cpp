// The drinking period: the one active User, retired after six sober hours.
#include "model/BACCalculator.h"
#include "model/Drink.h"
#include "model/Session.h"
#include "model/User.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/store/CoreData.h"

namespace {

constexpr double kSoberPeriod = 21600.0;  // six hours
constexpr double kAbsorbedStep = 900.0;

// A profile value as stored; a key that is absent, or holds something that is not a
// number, leaves the attribute empty.
std::optional<fnd::Value> profileNumber(std::string_view key) {
    auto value = fnd::UserDefaults::standard().objectForKey(key);
    if (!value || !value->isNumber()) return std::nullopt;
    return value;
}

std::optional<float> profileFloat(std::string_view key) {
    auto value = profileNumber(key);
    if (!value) return std::nullopt;
    return value->floatValue();
}

}  // namespace

std::shared_ptr<User> User::newActiveUser(fnd::Date now) {
    auto user = store::createEntity<User>();
    user->setCreationDate(now);
    if (auto male = profileNumber("kMaleKey")) user->setMale(male->boolValue());
    user->setWeight(profileFloat("KWeightKey"));
    user->setHeight(profileFloat("kLengthKey"));
    user->setAge(profileFloat("KAgeKey"));
    return user;
}

void User::takeProfileFromDefaults() {
    const auto male = profileNumber("kMaleKey");
    setMale(male ? std::optional<bool>(male->boolValue()) : std::nullopt);
    setWeight(profileFloat("KWeightKey"));
    setHeight(profileFloat("kLengthKey"));
    setAge(profileFloat("KAgeKey"));
}

std::shared_ptr<User> User::updateActiveUser(fnd::Date now) {
    auto user = store::findFirstByAttribute<User>("active", true);
    if (!user) return newActiveUser(now);

    const auto drinks = user->drinks();
    for (const auto& drink : drinks) {
        if (auto date = drink->date(); date && *date - now > 0.0) return user;
    }

    // A period without a creation date counts as begun at the reference date, long ago.
    const double elapsed = now - user->creationDate().value_or(fnd::Date());
    if (elapsed < kSoberPeriod) return user;
    if (elapsed > kSoberPeriod && drinks.empty()) {
        store::deleteObject(user);
        return newActiveUser(now);
    }

    BACCalculator::updateSessions(user);
    auto session = Session::lastSessionUser(now, user);
    if (!session) return user;
    // No absorbed date (a damaged session whose per mille never falls) keeps the period,
    // as a period without a session is kept.
    auto absorbed = session->sessionAbsorbedDate(kAbsorbedStep);
    if (!absorbed) return user;
    if (now - *absorbed > kSoberPeriod) {
        user->setActive(false);
        return newActiveUser(now);
    }
    return user;
}

std::size_t User::keepNewestActiveUser() {
    const auto active = store::findByAttribute<User>("active", true);
    if (active.size() < 2) return 0;
    // In the order they were made, so that of periods begun at the same moment the one made
    // last counts as the newest; one without a creation date counts as begun long ago.
    std::shared_ptr<User> newest = active.front();
    for (const auto& user : active)
        if (user->creationDate().value_or(fnd::Date()) >= newest->creationDate().value_or(fnd::Date())) newest = user;
    for (const auto& user : active) {
        if (user == newest) continue;
        if (user->drinks().empty()) {
            store::deleteObject(user);
            continue;
        }
        BACCalculator::updateSessions(user);
        user->setActive(false);
    }
    return active.size() - 1;
}
