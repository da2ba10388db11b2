#pragma once

#include <memory>

#include "model/Drink.h"
#include "model/User.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/store/CoreData.h"

// The benchmarks' drinking periods: always the same man, so that figures of one program
// compare with another's.
namespace bench {

inline std::shared_ptr<User> makeMan(fnd::Date created) {
    auto user = store::createEntity<User>();
    user->setMale(true);
    user->setWeight(80.0f);
    user->setHeight(1.8f);
    user->setAge(30.0f);
    user->setCreationDate(created);
    return user;
}

// The same man's profile in the standard defaults, as the first start's profile entry
// stores it.
inline void storeMansProfile() {
    auto& defaults = fnd::UserDefaults::standard();
    defaults.setBool("kMaleKey", true);
    defaults.setFloat("KWeightKey", 80.0f);
    defaults.setFloat("kLengthKey", 1.8f);
    defaults.setFloat("KAgeKey", 30.0f);
}

inline std::shared_ptr<Drink> addDrink(const std::shared_ptr<User>& user, fnd::Date date, int type = 1,
                                       float amount = 40.0f, float content = 0.05f) {
    auto drink = store::createEntity<Drink>();
    drink->setType(type);
    drink->setAmount(amount);
    drink->setAlcoholContent(content);
    drink->setDate(date);
    drink->setUser(user);
    return drink;
}

}  // namespace bench
