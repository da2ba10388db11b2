#include "model/BACCalculator.h"
#include "tests/model/ModelFixture.h"
#include "tests/model/literal/LiteralBAC.h"

namespace modeltest {
namespace {

class UserPeriodTest : public ModelTest {
protected:
    static void storeProfile(bool male, float weight, float height, float age) {
        auto& defaults = fnd::UserDefaults::standard();
        defaults.setObject("kMaleKey", fnd::Value(male));
        defaults.setObject("KWeightKey", fnd::Value(weight));
        defaults.setObject("kLengthKey", fnd::Value(height));
        defaults.setObject("KAgeKey", fnd::Value(age));
    }
    static std::vector<std::shared_ptr<User>> activeUsers() {
        return store::findByAttribute<User>("active", true);
    }
};

TEST_F(UserPeriodTest, FirstRequestStartsAPeriodWithTheStoredProfile) {
    storeProfile(false, 70.0f, 1.7f, 25.0f);
    auto user = User::updateActiveUser(at(0));
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->active(), true);
    EXPECT_EQ(user->creationDate(), at(0));
    EXPECT_EQ(user->male(), false);
    EXPECT_EQ(user->weight(), 70.0f);
    EXPECT_EQ(user->height(), 1.7f);
    EXPECT_EQ(user->age(), 25.0f);
    EXPECT_EQ(User::updateActiveUser(at(60)), user);

    reopen();
    auto stored = activeUsers();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0]->height(), 1.7f);
    EXPECT_EQ(stored[0]->creationDate(), at(0));
}

TEST_F(UserPeriodTest, AbsentOrUnusableProfileKeysLeaveTheValuesEmpty) {
    fnd::UserDefaults::standard().setObject("KWeightKey", fnd::Value("seventy"));
    fnd::UserDefaults::standard().setObject("KAgeKey", fnd::Value(40));
    auto user = User::newActiveUser(at(0));
    EXPECT_FALSE(user->male());
    EXPECT_FALSE(user->weight());
    EXPECT_FALSE(user->height());
    EXPECT_EQ(user->age(), 40.0f);
    EXPECT_EQ(user->active(), true);
}

TEST_F(UserPeriodTest, EmptyPeriodEndsAfterSixHours) {
    auto user = User::updateActiveUser(at(0));
    EXPECT_EQ(User::updateActiveUser(at(5 * kHour + 59 * 60)), user);
    // Exactly six hours without drinks: no session, so the period is kept.
    EXPECT_EQ(User::updateActiveUser(at(6 * kHour)), user);

    storeProfile(true, 80.0f, 1.8f, 30.0f);
    auto next = User::updateActiveUser(at(6 * kHour + 60));
    EXPECT_NE(next, user);
    EXPECT_TRUE(user->isDeleted());  // it leaves no trace in the history
    EXPECT_EQ(store::findAll<User>(), std::vector<std::shared_ptr<User>>{next});
    EXPECT_EQ(next->creationDate(), at(6 * kHour + 60));
    EXPECT_EQ(next->weight(), 80.0f);
}

// A store may come with several active periods; the drinks of all but the one found first
// would show nowhere. The one begun last stays; the others become history (with sessions,
// as a rollover leaves them) or, without drinks, go.
TEST_F(UserPeriodTest, OfSeveralActivePeriodsTheNewestStaysAndTheOthersAreArchived) {
    EXPECT_EQ(User::keepNewestActiveUser(), 0u);
    auto older = makeMan(at(-30 * kHour));
    auto olderDrink = addDrink(older, at(-29 * kHour));
    auto empty = makeMan(at(-20 * kHour));
    auto newest = makeMan(at(-2 * kHour));
    auto oldest = makeMan(at(-40 * kHour));
    addDrink(newest, at(-1 * kHour));
    addDrink(oldest, at(-39 * kHour));
    reopen();

    EXPECT_EQ(User::keepNewestActiveUser(), 3u);
    auto active = activeUsers();
    ASSERT_EQ(active.size(), 1u);
    EXPECT_EQ(active[0]->objectID(), newest->objectID());
    EXPECT_EQ(User::updateActiveUser(at(0))->objectID(), newest->objectID());
    auto archived = store::findByAttribute<User>("active", false);
    ASSERT_EQ(archived.size(), 2u);
    EXPECT_EQ(archived[0]->objectID(), older->objectID());
    ASSERT_EQ(archived[0]->sessions().size(), 1u);
    ASSERT_EQ(archived[0]->drinks().size(), 1u);
    EXPECT_EQ(archived[0]->drinks()[0]->objectID(), olderDrink->objectID());
    EXPECT_EQ(archived[0]->drinks()[0]->session(), archived[0]->sessions()[0]);
    EXPECT_EQ(archived[1]->objectID(), oldest->objectID());
    EXPECT_EQ(store::findAll<User>().size(), 3u);  // the empty one is gone
    EXPECT_EQ(User::keepNewestActiveUser(), 0u);
}

// Of two periods begun at the same moment, the one made last is the newest.
TEST_F(UserPeriodTest, OfActivePeriodsBegunAtOnceTheLastMadeStays) {
    auto first = makeMan(at(0));
    addDrink(first, at(60));
    auto second = makeMan(at(0));
    addDrink(second, at(120));
    EXPECT_EQ(User::keepNewestActiveUser(), 1u);
    EXPECT_EQ(second->active(), true);
    EXPECT_EQ(first->active(), false);
}

TEST_F(UserPeriodTest, DrinkAfterTheRequestKeepsThePeriodWithoutRebuilding) {
    auto user = User::updateActiveUser(at(0));
    auto drink = addDrink(user, at(100 * kHour));
    EXPECT_EQ(User::updateActiveUser(at(50 * kHour)), user);
    EXPECT_EQ(drink->session(), nullptr);
    EXPECT_EQ(drink->hasImportantChanges(), true);
}

TEST_F(UserPeriodTest, PeriodRollsOverSixHoursAfterTheAbsorbedDate) {
    storeProfile(true, 80.0f, 1.8f, 30.0f);
    auto user = User::updateActiveUser(at(0));
    auto drink = addDrink(user, at(0));
    // Absorbed 7650 s after the drink; 21600 s later the period is still kept.
    EXPECT_EQ(User::updateActiveUser(at(29250)), user);
    ASSERT_NE(drink->session(), nullptr);  // the keep came after a rebuild
    EXPECT_EQ(user->active(), true);

    auto next = User::updateActiveUser(at(29251));
    EXPECT_NE(next, user);
    EXPECT_EQ(user->active(), false);
    EXPECT_EQ(next->active(), true);
    EXPECT_EQ(activeUsers(), std::vector<std::shared_ptr<User>>{next});
    EXPECT_EQ(user->drinks(), std::vector<std::shared_ptr<Drink>>{drink});  // archived with its drink
    EXPECT_TRUE(store::defaultContext().hasChanges());

    reopen();
    auto users = store::findAllSortedBy<User>("creationDate", true, "creationDate <= %@", {at(29251)});
    ASSERT_EQ(users.size(), 2u);
    EXPECT_EQ(users[0]->active(), false);
    EXPECT_EQ(users[0]->drinks().size(), 1u);
    EXPECT_EQ(users[1]->active(), true);
}

// A damaged drink whose per mille never falls would keep the absorbed-date walk going
// forever; the period is kept instead.
TEST_F(UserPeriodTest, PeriodWithANeverFallingPerMilleIsKept) {
    storeProfile(true, 80.0f, 1.8f, 30.0f);
    auto user = User::updateActiveUser(at(0));
    addDrink(user, at(0), 3e38f, 1.0f);
    EXPECT_EQ(User::updateActiveUser(at(48 * kHour)), user);
    EXPECT_EQ(user->active(), true);
}

TEST_F(UserPeriodTest, LiteralAndFastRollOverAlike) {
    storeProfile(true, 80.0f, 1.8f, 30.0f);
    auto user = User::updateActiveUser(at(0));
    addDrink(user, at(0));
    EXPECT_EQ(literal::updateActiveUser(at(29250)), user);
    auto next = literal::updateActiveUser(at(29251));
    EXPECT_NE(next, user);
    EXPECT_EQ(User::updateActiveUser(at(29252)), next);
}

}  // namespace
}  // namespace modeltest
