/*
 * Checks how BACCalculator groups a user's drinks into sessions and which sessions an update
 * replaces. Setting a drink's date, amount or content marks it; an update then starts from a
 * marked drink, deletes the session at that point and regroups the drinks from there, clearing the
 * marks of those it places. The tests put drinks at offsets from kStart, run an update and query
 * the sessions again. Pointer equality shows that a session was kept, and a different object that
 * it was rebuilt.
 */
#include <algorithm>

#include "model/BACCalculator.h"
#include "tests/model/ModelFixture.h"
#include "tests/model/literal/LiteralBAC.h"

namespace modeltest {
namespace {

using Drinks = BACCalculator::Drinks;

class SessionRebuildTest : public ModelTest {
protected:
    // The base class must run first, because makeMan needs an open store.
    void SetUp() override {
        ModelTest::SetUp();
        man = makeMan();
    }
    std::shared_ptr<User> man;

    // Sorted by start, so index 0 is the earliest session. The list comes from a query, so deleted
    // sessions drop out of it.
    std::vector<std::shared_ptr<Session>> sessionsOf(const std::shared_ptr<User>& user) {
        return store::findAllSortedBy<Session>("startDate", true, "user == %@",
                                               {std::static_pointer_cast<store::ManagedObject>(user)});
    }
    // A missing mark counts as unmarked.
    static bool marked(const std::shared_ptr<Drink>& drink) { return drink->hasImportantChanges().value_or(false); }
    // The drinks of a session, whatever their order.
    static Drinks drinksOf(const std::shared_ptr<Session>& session) {
        // Sorts by pointer. That order means nothing in itself, but set() uses the same one, so
        // comparing the two checks membership only.
        auto drinks = session->drinks();
        std::sort(drinks.begin(), drinks.end());
        return drinks;
    }
    static Drinks set(Drinks drinks) {
        std::sort(drinks.begin(), drinks.end());
        return drinks;
    }
};

TEST_F(SessionRebuildTest, OneDrinkMakesOneSessionAndClearsItsMark) {
    auto drink = addDrink(man, at(0));
    ASSERT_TRUE(marked(drink));
    BACCalculator::updateSessions(man);
    auto sessions = sessionsOf(man);
    ASSERT_EQ(sessions.size(), 1u);
    EXPECT_EQ(sessions[0]->startDate(), at(0));
    EXPECT_EQ(sessions[0]->drinks(), Drinks{drink});
    EXPECT_EQ(drink->session(), sessions[0]);
    EXPECT_FALSE(marked(drink));

    reopen();
    auto users = store::findAll<User>();
    ASSERT_EQ(users.size(), 1u);
    auto stored = sessionsOf(users[0]);
    ASSERT_EQ(stored.size(), 1u);
    ASSERT_EQ(stored[0]->drinks().size(), 1u);
    EXPECT_EQ(stored[0]->drinks()[0]->date(), at(0));
    // value_or(true) makes a missing mark fail too: the cleared mark has to be stored as false.
    EXPECT_FALSE(stored[0]->drinks()[0]->hasImportantChanges().value_or(true));
}

// A drink joins if the run before it still has alcohol left; otherwise it opens a new session.
// Each session starts at the date of its first drink.
TEST_F(SessionRebuildTest, DrinksJoinWhileTheRunIsAboveZero) {
    auto first = addDrink(man, at(0));
    auto second = addDrink(man, at(kHour));      // 0.1287 ‰ left: joins
    auto third = addDrink(man, at(5 * kHour));   // long gone: a new session
    auto fourth = addDrink(man, at(5 * kHour + 600));
    BACCalculator::updateSessions(man);
    auto sessions = sessionsOf(man);
    ASSERT_EQ(sessions.size(), 2u);
    EXPECT_EQ(drinksOf(sessions[0]), set({first, second}));
    EXPECT_EQ(sessions[0]->startDate(), at(0));
    EXPECT_EQ(drinksOf(sessions[1]), set({third, fourth}));
    EXPECT_EQ(sessions[1]->startDate(), at(5 * kHour));
    for (auto& d : {first, second, third, fourth}) EXPECT_FALSE(marked(d));
}

// With no body data there is no absorption to keep a run open, so even drinks 60 s apart get a
// session each.
TEST_F(SessionRebuildTest, RunWithoutAbsorptionHoldsOneDrinkEach) {
    auto nobody = makeUser(std::nullopt, std::nullopt, std::nullopt, std::nullopt);
    auto a = addDrink(nobody, at(0));
    auto b = addDrink(nobody, at(60));
    BACCalculator::updateSessions(nobody);
    auto sessions = sessionsOf(nobody);
    ASSERT_EQ(sessions.size(), 2u);
    EXPECT_EQ(sessions[0]->drinks(), Drinks{a});
    EXPECT_EQ(sessions[1]->drinks(), Drinks{b});
}

// The twin neither joins the run nor opens one, so it ends up without a session and keeps its
// mark.
TEST_F(SessionRebuildTest, SecondDrinkOfTheSameInstantAtARunsStartStaysOut) {
    auto first = addDrink(man, at(0));
    auto twin = addDrink(man, at(0));
    auto later = addDrink(man, at(600));
    BACCalculator::updateSessions(man);
    auto sessions = sessionsOf(man);
    ASSERT_EQ(sessions.size(), 2u);
    EXPECT_EQ(sessions[0]->drinks(), Drinks{first});
    EXPECT_EQ(twin->session(), nullptr);
    EXPECT_TRUE(marked(twin));
    // The next run begins strictly after that instant, so the later drink starts a
    // session of its own.
    EXPECT_EQ(sessions[1]->drinks(), Drinks{later});
}

// After the move a1 is the only marked drink, dated 10 h + 600 s. The latest session starting at
// or before that is the one at 10 h, so the rebuild begins there and the early session only loses
// a drink.
TEST_F(SessionRebuildTest, MovedDrinkRebuildsFromTheLaterSession) {
    auto a1 = addDrink(man, at(0));
    auto a2 = addDrink(man, at(1800));
    auto b1 = addDrink(man, at(10 * kHour));
    BACCalculator::updateSessions(man);
    auto before = sessionsOf(man);
    ASSERT_EQ(before.size(), 2u);
    auto early = before[0];

    a1->setDate(at(10 * kHour + 600));  // moved into the later session's time
    BACCalculator::updateSessions(man);
    auto after = sessionsOf(man);
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[0], early);  // kept, not rebuilt
    EXPECT_EQ(early->startDate(), at(0));  // and its start is not corrected
    EXPECT_EQ(early->drinks(), Drinks{a2});
    // The start is still 10 h, yet the session is a new object.
    EXPECT_NE(after[1], before[1]);
    EXPECT_EQ(drinksOf(after[1]), set({b1, a1}));
    EXPECT_EQ(after[1]->startDate(), at(10 * kHour));
}

TEST_F(SessionRebuildTest, ChangeInTheLatestSessionRebuildsOnlyThatOne) {
    addDrink(man, at(0));
    auto b1 = addDrink(man, at(10 * kHour));
    auto b2 = addDrink(man, at(10 * kHour + 900));
    BACCalculator::updateSessions(man);
    auto before = sessionsOf(man);
    ASSERT_EQ(before.size(), 2u);

    b2->setAmount(50.0f);
    BACCalculator::updateSessions(man);
    auto after = sessionsOf(man);
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[0], before[0]);
    EXPECT_NE(after[1], before[1]);
    // The old session is deleted, not edited; the pointer in before keeps it available for this
    // check.
    EXPECT_TRUE(before[1]->isDeleted());
    EXPECT_EQ(drinksOf(after[1]), set({b1, b2}));
}

TEST_F(SessionRebuildTest, WithoutMarkedDrinksOnlyEmptySessionsGo) {
    auto drink = addDrink(man, at(0));
    BACCalculator::updateSessions(man);
    auto kept = sessionsOf(man);
    ASSERT_EQ(kept.size(), 1u);
    // An empty session of another period goes too.
    auto other = makeMan();
    // This session belongs to another user, yet updating man removes it: the clean-up of empty
    // sessions is not limited to the user passed in.
    auto empty = store::createEntity<Session>();
    empty->setUser(other);
    empty->setStartDate(at(-kHour));
    BACCalculator::updateSessions(man);
    EXPECT_TRUE(empty->isDeleted());
    EXPECT_EQ(sessionsOf(man), kept);
    EXPECT_EQ(drink->session(), kept[0]);
}

// The undated drink sorts ahead of the dated one and gives the rebuild no date to start from, so
// the dated drink gets no session either.
TEST_F(SessionRebuildTest, MarkedDrinkWithoutDateComesFirstAndStopsTheRebuild) {
    auto dated = addDrink(man, at(0));
    auto undated = addDrink(man, at(kHour));
    undated->setDate(std::nullopt);
    // Both implementations must stop in the same way. Neither creates a session, so the second
    // begins where the first did.
    for (auto update : {&literal::updateSessions, &BACCalculator::updateSessions}) {
        update(man);
        EXPECT_EQ(dated->session(), nullptr);
        EXPECT_TRUE(sessionsOf(man).empty());
    }
    // With this mark cleared by hand, the dated drink is the first marked one and the update can
    // go ahead.
    undated->setHasImportantChanges(false);
    BACCalculator::updateSessions(man);
    EXPECT_NE(dated->session(), nullptr);
}

TEST_F(SessionRebuildTest, DeletedDrinkLeavesAnEmptySessionUntilTheNextRebuild) {
    auto a = addDrink(man, at(0));
    addDrink(man, at(10 * kHour));
    BACCalculator::updateSessions(man);
    auto session = a->session();
    // Deleting the drink only empties its session; removing the session is left to the next
    // update.
    store::deleteObject(a);
    EXPECT_TRUE(session->drinks().empty());
    BACCalculator::updateSessions(man);
    EXPECT_TRUE(session->isDeleted());
    EXPECT_EQ(sessionsOf(man).size(), 1u);
}

// The result is a list of drinks, not a Session, and is null when no drink follows the date. No
// update has run here, so the run is worked out from the drinks alone.
TEST_F(SessionRebuildTest, FirstSessionAfterGivesTheNextRunOrNothing) {
    auto a = addDrink(man, at(0));
    auto b = addDrink(man, at(600));
    addDrink(man, at(10 * kHour));
    auto run = BACCalculator::firstSessionAfterUser(at(-1), man);
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(*run, (Drinks{a, b}));
    // Starting from 0 s leaves out a, so the run is b alone, although a and b form one run when
    // counted from -1 s.
    EXPECT_EQ(*BACCalculator::firstSessionAfterUser(at(0), man), Drinks{b});  // strictly after
    EXPECT_EQ(BACCalculator::firstSessionAfterUser(at(10 * kHour), man), nullptr);
}

TEST_F(SessionRebuildTest, WithoutUserOnlyDrinksWithoutUserFormSessions) {
    auto early = addDrink(man, at(-kHour));
    auto mine = addDrink(man, at(5 * kHour));
    BACCalculator::updateSessions(man);
    auto kept = early->session();
    auto his = mine->session();
    // Dated 6 h, one hour after the man's second drink, so that his session at 5 h is the latest
    // one before it.
    auto loose = addDrink(nullptr, at(6 * kHour));
    // The point is the latest session of any user that starts at or before the date: the
    // man's second one, which goes and is not rebuilt (its drink has a user).
    BACCalculator::updateSessionsUsingDrinkAlterationDate(at(6 * kHour));
    EXPECT_FALSE(kept->isDeleted());
    EXPECT_TRUE(his->isDeleted());
    EXPECT_EQ(mine->session(), nullptr);
    ASSERT_NE(loose->session(), nullptr);
    EXPECT_EQ(loose->session()->user(), nullptr);
    EXPECT_EQ(loose->session()->drinks(), Drinks{loose});
    EXPECT_EQ(loose->session()->startDate(), at(6 * kHour));
}

// The other user has a drink at the same instant, so a deletion chosen by date instead of by user
// would show. The user object itself stays.
TEST_F(SessionRebuildTest, DeleteAllDrinksAndSessionsOfOneUser) {
    auto other = makeMan();
    auto kept = addDrink(other, at(0));
    addDrink(man, at(0));
    addDrink(man, at(kHour));
    BACCalculator::updateSessions(man);
    BACCalculator::updateSessions(other);
    BACCalculator::deleteAllDrinksAndSessions(man);
    EXPECT_TRUE(man->drinks().empty());
    EXPECT_TRUE(sessionsOf(man).empty());
    EXPECT_FALSE(man->isDeleted());
    EXPECT_EQ(other->drinks(), Drinks{kept});
    EXPECT_EQ(sessionsOf(other).size(), 1u);
}

}  // namespace
}  // namespace modeltest
