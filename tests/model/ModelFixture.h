/*
 * Gives the model tests a shared fixture: a store and defaults that start empty, builders for
 * users and drinks at times counted from a fixed start, and a helper that saves and reopens the
 * store. The builders create objects in the default store that is open at the time, so tests fetch
 * their objects again after a reopen.
 */
#pragma once

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <memory>
#include <optional>

#include "model/Drink.h"
#include "model/Session.h"
#include "model/User.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/store/CoreData.h"
#include "tests/support/TestEnv.h"

namespace modeltest {

inline constexpr double kHour = 3600.0;

// Each test gets an empty store and empty defaults in a fresh home folder.
class ModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        store::closeDefaultStore();
        test::makeFreshHome();
        // The standard defaults are shared by the process, so values from an earlier test would
        // otherwise carry over.
        fnd::UserDefaults::resetStandardForTesting();
        ASSERT_TRUE(store::setupDefaultStore());
    }
    void TearDown() override { store::closeDefaultStore(); }

    static fnd::Date at(double seconds) { return test::kStart + seconds; }

    // Passing nullopt leaves that value absent, which is how tests get a user whose absorption
    // cannot be worked out.
    static std::shared_ptr<User> makeUser(std::optional<bool> male, std::optional<float> weight,
                                          std::optional<float> height, std::optional<float> age,
                                          fnd::Date created = test::kStart) {
        auto user = store::createEntity<User>();
        user->setMale(male);
        user->setWeight(weight);
        user->setHeight(height);
        user->setAge(age);
        user->setCreationDate(created);
        return user;
    }
    // The man of the worked examples: 80 kg, 1.80 m, 30 years.
    static std::shared_ptr<User> makeMan(fnd::Date created = test::kStart) {
        return makeUser(true, 80.0f, 1.8f, 30.0f, created);
    }

    // The amount, content and date setters mark the drink as changed, so it is ready for the next
    // session rebuild.
    static std::shared_ptr<Drink> addDrink(const std::shared_ptr<User>& user, fnd::Date date, float amount = 40.0f,
                                           float content = 0.05f, std::int32_t type = 1) {
        auto drink = store::createEntity<Drink>();
        drink->setType(type);
        drink->setAmount(amount);
        drink->setAlcoholContent(content);
        drink->setDate(date);
        drink->setUser(user);
        return drink;
    }

    // Reopens the store from its file, as the next launch would.
    static void reopen() {
        ASSERT_TRUE(store::saveDefaultContext());
        store::closeDefaultStore();
        ASSERT_TRUE(store::setupDefaultStore());
    }
};

// Unlike ==, comparing bit patterns tells 0.0 from -0.0 and lets a NaN equal itself.
inline std::uint32_t bits(float value) { return std::bit_cast<std::uint32_t>(value); }
inline std::uint64_t bits(double value) { return std::bit_cast<std::uint64_t>(value); }

}  // namespace modeltest
