/*
 * Checks the stored entities User, Session and Drink: default values, the change mark on drinks,
 * both sides of the relationships, date-sorted views, persistence and the predicates run against
 * them. SetUp opens an empty store in a fresh home folder, and the tests then create objects
 * through store::createEntity and read them back through relationships or queries. Lists are
 * compared by object id, so their order counts as well as their contents. The default store is
 * shared by the whole process, so it is closed before the home folder changes and again when a
 * test ends.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/Drink.h"
#include "model/Session.h"
#include "model/User.h"
#include "platform/foundation/Date.h"
#include "platform/store/CoreData.h"
#include "tests/support/TestEnv.h"

namespace {

// Keeps order and duplicates, so comparing the result checks the sequence too. The elements must
// not be null.
template <class T>
std::vector<std::int64_t> ids(const std::vector<std::shared_ptr<T>>& objects) {
    std::vector<std::int64_t> out;
    for (const auto& o : objects) out.push_back(o->objectID());
    return out;
}

// Comparing bit patterns catches a change in the last bit of a stored float. An absent value gives
// 0xdeadbeef, whose sign bit is set, so it cannot match the positive values compared here.
std::uint32_t bits(std::optional<float> f) { return f ? std::bit_cast<std::uint32_t>(*f) : 0xdeadbeefu; }

class EntitiesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Closed first, so that no store opened earlier is still in use while the home folder is
        // replaced.
        store::closeDefaultStore();
        test::makeFreshHome();
        ASSERT_TRUE(store::setupDefaultStore());
    }
    void TearDown() override { store::closeDefaultStore(); }

    // Saves, then opens the store again from its file. Tests must fetch their objects anew
    // afterwards, because the pointers they hold belong to the closed store. A failed ASSERT here
    // leaves only this helper, not the calling test.
    static void reopen() {
        ASSERT_TRUE(store::saveDefaultContext());
        store::closeDefaultStore();
        ASSERT_TRUE(store::setupDefaultStore());
    }
    // Both user and date may be missing. setDate runs even for nullopt, and that call marks the
    // drink as changed, so a drink from here starts out marked.
    static std::shared_ptr<Drink> drink(const std::shared_ptr<User>& user, std::optional<fnd::Date> date) {
        auto d = store::createEntity<Drink>();
        d->setDate(date);
        d->setUser(user);
        return d;
    }
};

TEST_F(EntitiesTest, ANewUserIsActiveThroughTheDefaultAndHasNothingElse) {
    auto user = store::createEntity<User>();
    EXPECT_EQ(user->active(), true);
    EXPECT_EQ(user->weight(), std::nullopt);
    EXPECT_EQ(user->male(), std::nullopt);
    EXPECT_EQ(user->creationDate(), std::nullopt);
    EXPECT_TRUE(user->drinks().empty());
    EXPECT_TRUE(user->drinksSortedByDate().empty());
    EXPECT_TRUE(user->sessionsSortedByDate().empty());
    // Nothing has been saved yet, so the query has to see both the pending object and its default
    // value.
    EXPECT_EQ(store::findFirstByAttribute<User>("active", true), user);
    auto fresh = store::createEntity<Drink>();
    // A new drink has no mark at all, which is different from a mark of false.
    EXPECT_EQ(fresh->hasImportantChanges(), std::nullopt);
    EXPECT_EQ(fresh->session(), nullptr);
    EXPECT_EQ(store::createEntity<Session>()->grade(), std::nullopt);
}

TEST_F(EntitiesTest, OnlyDateAmountAndAlcoholContentMarkADrinkEvenWithUnchangedValues) {
    auto user = store::createEntity<User>();
    auto session = store::createEntity<Session>();
    struct Case {
        const char* what;
        std::function<void(Drink&)> change;
        bool marks;
    };
    // The "same" cases show that the setters mark without comparing old and new values. "Cleared
    // date" writes nullopt to a drink that was never given a date, and that marks it too. The last
    // two cases reach the session from either side of the relationship, and neither marks.
    const std::vector<Case> cases = {
        {"same amount", [](Drink& d) { d.setAmount(d.amount()); }, true},
        {"amount", [](Drink& d) { d.setAmount(50.0f); }, true},
        {"same alcohol content", [](Drink& d) { d.setAlcoholContent(d.alcoholContent()); }, true},
        {"date", [](Drink& d) { d.setDate(test::kStart + 60.0); }, true},
        {"cleared date", [](Drink& d) { d.setDate(std::nullopt); }, true},
        {"type", [](Drink& d) { d.setType(3); }, false},
        {"user", [&](Drink& d) { d.setUser(user); }, false},
        {"session", [&](Drink& d) { d.setSession(session); }, false},
        {"added to a session", [&](Drink& d) { session->addDrinksObject(d.sharedAs<Drink>()); }, false},
    };
    for (const auto& c : cases) {
        auto d = store::createEntity<Drink>();
        d->setAmount(40.0f);
        d->setAlcoholContent(0.05f);
        // Has to follow the two setters above, which set the mark themselves; otherwise the cases
        // that expect false would fail.
        d->setHasImportantChanges(false);
        c.change(*d);
        EXPECT_EQ(d->hasImportantChanges(), c.marks) << c.what;
    }
}

// The cut-off is 604800 s, or seven days, before the current time, and a drink must lie strictly
// after it. The user plays no part: drinks of an inactive user or of no user count, while a drink
// without a date does not.
TEST_F(EntitiesTest, LastWeeksDrinksTakesEveryPeriodAfterTheCutOff) {
    // The dates below are laid out around kStart, which relies on the test clock standing there
    // when the first query runs.
    const fnd::Date now = test::kStart;
    auto archived = store::createEntity<User>();
    archived->setActive(false);
    auto active = store::createEntity<User>();
    auto atCutOff = drink(active, now - 604800.0);
    auto justAfter = drink(archived, now - 604799.0);
    auto recent = drink(active, now - 60.0);
    auto undated = drink(active, std::nullopt);
    auto nobody = drink(nullptr, now - 10.0);
    EXPECT_EQ(ids(Drink::lastWeeksDrinks()),
              (std::vector<std::int64_t>{justAfter->objectID(), recent->objectID(), nobody->objectID()}));
    // One second later the cut-off is now - 604799, exactly the date of justAfter, so the strict
    // comparison drops that drink.
    test::runFor(1.0);  // the cut-off follows the clock
    EXPECT_EQ(ids(Drink::lastWeeksDrinks()), (std::vector<std::int64_t>{recent->objectID(), nobody->objectID()}));
    // No save follows, so the query must leave out an object whose deletion is still pending.
    store::deleteObject(recent);
    EXPECT_EQ(ids(Drink::lastWeeksDrinks()), (std::vector<std::int64_t>{nobody->objectID()}));
    (void)atCutOff;
    (void)undated;
}

TEST_F(EntitiesTest, DeletingASessionLeavesItsDrinksWithTheirUser) {
    auto user = store::createEntity<User>();
    auto session = store::createEntity<Session>();
    session->setUser(user);
    auto a = drink(user, test::kStart);
    auto b = drink(user, test::kStart + 60.0);
    // One drink is linked from the session's side and the other from its own side; both must show
    // up in the session.
    session->addDrinksObject(a);
    b->setSession(session);
    EXPECT_EQ(ids(session->drinks()), (std::vector<std::int64_t>{a->objectID(), b->objectID()}));
    EXPECT_EQ(ids(user->sessions()), (std::vector<std::int64_t>{session->objectID()}));
    store::deleteObject(session);
    EXPECT_EQ(a->session(), nullptr);
    EXPECT_EQ(b->session(), nullptr);
    EXPECT_TRUE(user->sessions().empty());
    EXPECT_EQ(ids(user->drinks()), (std::vector<std::int64_t>{a->objectID(), b->objectID()}));
    // The pointer keeps the deleted session readable, and its own ends of the relationships must
    // be cleared as well.
    EXPECT_TRUE(session->drinks().empty());
    EXPECT_EQ(session->user(), nullptr);
    EXPECT_TRUE(store::findAll<Session>().empty());

    // Deleting a drink leaves its user and session in place.
    auto kept = store::createEntity<Session>();
    kept->addDrinksObject(a);
    store::deleteObject(a);
    EXPECT_EQ(store::findAll<Session>().size(), 1u);
    EXPECT_TRUE(kept->drinks().empty());
    EXPECT_EQ(ids(user->drinks()), (std::vector<std::int64_t>{b->objectID()}));
}

TEST_F(EntitiesTest, ADrinkBelongsToOneSessionAtATime) {
    auto user = store::createEntity<User>();
    auto first = store::createEntity<Session>();
    auto second = store::createEntity<Session>();
    auto a = drink(user, test::kStart);
    auto b = drink(user, test::kStart + 1.0);
    first->addDrinksObject(a);
    first->addDrinksObject(b);
    // Adding the drink to a second session moves it: it leaves the first one without an explicit
    // removal, and its back reference follows.
    second->addDrinksObject(a);
    EXPECT_EQ(ids(first->drinks()), (std::vector<std::int64_t>{b->objectID()}));
    EXPECT_EQ(ids(second->drinks()), (std::vector<std::int64_t>{a->objectID()}));
    EXPECT_EQ(a->session(), second);
    b->setSession(nullptr);
    EXPECT_TRUE(first->drinks().empty());
    auto other = store::createEntity<User>();
    a->setUser(other);
    EXPECT_EQ(ids(user->drinks()), (std::vector<std::int64_t>{b->objectID()}));
    // The same move made from the user's side. The drink goes to the end of the new owner's list,
    // hence a before b.
    other->addDrinksObject(b);
    EXPECT_TRUE(user->drinks().empty());
    EXPECT_EQ(ids(other->drinks()), (std::vector<std::int64_t>{a->objectID(), b->objectID()}));
}

// A drink without a date sorts before all dated ones. late and tie share the date kStart + 300, so
// only a stable sort gives the expected order.
TEST_F(EntitiesTest, SortedViewsOrderByDateKeepingTiesInInsertionOrder) {
    auto user = store::createEntity<User>();
    auto session = store::createEntity<Session>();
    auto late = drink(user, test::kStart + 300.0);
    auto early = drink(user, test::kStart - 300.0);
    auto tie = drink(user, test::kStart + 300.0);
    auto undated = drink(user, std::nullopt);
    for (const auto& d : {late, early, tie, undated}) session->addDrinksObject(d);
    const std::vector<std::int64_t> byDate = {undated->objectID(), early->objectID(), late->objectID(),
                                              tie->objectID()};
    EXPECT_EQ(ids(user->drinksSortedByDate()), byDate);
    EXPECT_EQ(ids(session->drinksSortedByDate()), byDate);
    // The plain relationship stays in insertion order, so sorting must not reorder the stored
    // list.
    EXPECT_EQ(ids(user->drinks()), (std::vector<std::int64_t>{late->objectID(), early->objectID(), tie->objectID(),
                                                              undated->objectID()}));
    std::vector<std::shared_ptr<Session>> sessions;
    // Starts are given out of order, at 2 h, 0 h and 1 h, so the sorted view must list indices 1,
    // 2, 0.
    for (double start : {7200.0, 0.0, 3600.0}) {
        auto s = store::createEntity<Session>();
        s->setStartDate(test::kStart + start);
        s->setUser(user);
        sessions.push_back(s);
    }
    EXPECT_EQ(ids(user->sessionsSortedByDate()), (std::vector<std::int64_t>{sessions[1]->objectID(),
                                                                            sessions[2]->objectID(),
                                                                            sessions[0]->objectID()}));
}

TEST_F(EntitiesTest, SaveCloseReopenKeepsEveryAttributeAndRelationship) {
    auto archived = store::createEntity<User>();
    archived->setWeight(81.3f);
    archived->setHeight(1.8f);
    archived->setAge(29.9f);
    archived->setMale(true);
    archived->setActive(false);
    // The fraction goes down to microseconds, so rounding to whole seconds or milliseconds in the
    // store would show.
    archived->setCreationDate(fnd::Date(820497600.123456));
    auto active = store::createEntity<User>();  // made before the profile: no values but active
    auto session = store::createEntity<Session>();
    session->setUser(archived);
    session->setGrade(7);
    session->setStartDate(fnd::Date(820497000.000001));
    auto d1 = drink(archived, fnd::Date(820497000.000001));
    d1->setAmount(4.0f);
    d1->setAlcoholContent(0.4f);
    // Zero is a real value here and must come back as 0, not as absent.
    d1->setType(0);
    session->addDrinksObject(d1);
    auto d2 = drink(active, fnd::Date(820498000.5));
    d2->setAmount(33.0f);
    d2->setAlcoholContent(0.052f);
    d2->setType(1);
    // Undoes the mark left by the setters, so that a stored false can be told from the true that
    // d1 keeps.
    d2->setHasImportantChanges(false);
    reopen();

    auto users = store::findAll<User>();
    ASSERT_EQ(users.size(), 2u);
    // The checks rely on users coming back in creation order: archived first, then active.
    const auto& u = users[0];
    EXPECT_EQ(bits(u->weight()), bits(81.3f));
    EXPECT_EQ(bits(u->height()), bits(1.8f));
    EXPECT_EQ(bits(u->age()), bits(29.9f));
    EXPECT_EQ(u->male(), true);
    EXPECT_EQ(u->active(), false);
    EXPECT_EQ(u->creationDate(), fnd::Date(820497600.123456));
    EXPECT_EQ(users[1]->active(), true);
    EXPECT_EQ(users[1]->weight(), std::nullopt);
    EXPECT_EQ(users[1]->male(), std::nullopt);

    auto sessions = u->sessions();
    ASSERT_EQ(sessions.size(), 1u);
    EXPECT_EQ(sessions[0]->grade(), 7);
    EXPECT_EQ(sessions[0]->startDate(), fnd::Date(820497000.000001));
    // This compares pointers: following the relationship back must give the very object the query
    // returned, not a second copy of it.
    EXPECT_EQ(sessions[0]->user(), u);
    ASSERT_EQ(sessions[0]->drinks().size(), 1u);
    auto r1 = sessions[0]->drinks()[0];
    EXPECT_EQ(r1->user(), u);
    EXPECT_EQ(r1->session(), sessions[0]);
    EXPECT_EQ(r1->date(), fnd::Date(820497000.000001));
    EXPECT_EQ(bits(r1->amount()), bits(4.0f));
    EXPECT_EQ(bits(r1->alcoholContent()), bits(0.4f));
    EXPECT_EQ(r1->type(), 0);
    // The test never sets this mark itself; it comes from d1's date, amount and alcohol content
    // setters and must be saved like any other attribute.
    EXPECT_EQ(r1->hasImportantChanges(), true);
    ASSERT_EQ(users[1]->drinks().size(), 1u);
    auto r2 = users[1]->drinks()[0];
    EXPECT_EQ(r2->session(), nullptr);
    EXPECT_EQ(bits(r2->alcoholContent()), bits(0.052f));
    EXPECT_EQ(r2->type(), 1);
    EXPECT_EQ(r2->hasImportantChanges(), false);
    EXPECT_EQ(r2->date(), fnd::Date(820498000.5));
    // Loading objects and following their relationships must not count as a change.
    EXPECT_FALSE(store::defaultContext().hasChanges());
}

TEST_F(EntitiesTest, TheModelsPredicatesRunOnTheEntities) {
    auto u = store::createEntity<User>();
    auto a = drink(u, test::kStart);
    auto b = drink(u, test::kStart + 60.0);
    auto loose = drink(nullptr, test::kStart + 120.0);
    a->setHasImportantChanges(false);
    auto s = store::createEntity<Session>();
    s->setUser(u);
    s->setStartDate(test::kStart);
    auto orphan = store::createEntity<Session>();
    orphan->setStartDate(test::kStart + 30.0);

    // The comparison is strict, so a, dated exactly kStart, is left out. The format has no space
    // between > and %@ and must parse as written.
    EXPECT_EQ(ids(store::findAllSortedBy<Drink>("date", true, "user == %@ AND date >%@", {u, test::kStart})),
              (std::vector<std::int64_t>{b->objectID()}));
    // A null argument matches drinks that have no user; it does not switch the condition off.
    EXPECT_EQ(ids(store::findAllSortedBy<Drink>("date", true, "user == %@ AND date >%@", {nullptr, test::kStart})),
              (std::vector<std::int64_t>{loose->objectID()}));
    // Only b qualifies: its mark was set when drink() gave it a date, while a had its mark cleared
    // above.
    EXPECT_EQ(store::findFirstWithPredicateSortedBy<Drink>("user == %@ AND hasImportantChanges == YES", "date", true,
                                                           {u}),
              b);
    // Descending order combined with taking the first match gives the latest session at or before
    // the date. The orphan starts later than s but has no user, so it is passed over.
    EXPECT_EQ(store::findFirstWithPredicateSortedBy<Session>("user == %@ AND startDate <= %@", "startDate", false,
                                                             {u, test::kStart + 60.0}),
              s);
    // Without the user condition both sessions qualify, and the one at 30 s beats the one at 0 s.
    EXPECT_EQ(store::findFirstWithPredicateSortedBy<Session>("startDate <= %@", "startDate", false,
                                                             {test::kStart + 60.0}),
              orphan);
    // The bound is inclusive, so a session starting exactly at kStart is found.
    EXPECT_EQ(ids(store::findAllWithPredicate<Session>("user == %@ AND startDate >= %@", {u, test::kStart})),
              (std::vector<std::int64_t>{s->objectID()}));
    EXPECT_EQ(ids(store::findAllWithPredicate<Session>("startDate >= %@", {test::kStart + 1.0})),
              (std::vector<std::int64_t>{orphan->objectID()}));
    EXPECT_EQ(ids(store::findByAttribute<User>("active", false)), std::vector<std::int64_t>{});
    EXPECT_EQ(ids(store::findByAttribute<Drink>("user", u)), (std::vector<std::int64_t>{a->objectID(), b->objectID()}));
}

}  // namespace
