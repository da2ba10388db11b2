// The fetches that walk an inverse set or a kept order against testing every object of the
// entity in insertion order and sorting stably: a seeded mix of inserts, deletes,
// relationship changes and date edits, unsaved, saved and reopened, on the bundle's model,
// with the predicates the app asks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/store/CoreData.h"
#include "platform/store/Predicate.h"
#include "tests/support/TestEnv.h"

namespace {

using store::ManagedObjectPtr;
using store::Value;

// One row of the query table. The args kind names the values for the format's %@ marks in their
// written order, so User_Date supplies the user first and Date_User the date first.
struct Query {
    const char* entity;
    const char* format;  // "" for every object
    enum class Arg { None, User, Session, Date, User_Date, Date_User, Bool } args;
    const char* sortKey;  // "" for insertion order
    bool ascending;
    bool firstOnly;
};

// The app's fetches, and the plain sorted and ranged ones a kept order answers.
const Query kQueries[] = {
    {"Drink", "user == %@ AND date >%@", Query::Arg::User_Date, "date", true, false},
    {"Session", "user == %@ AND startDate <= %@", Query::Arg::User_Date, "startDate", false, true},
    {"Session", "user == %@ AND startDate >= %@", Query::Arg::User_Date, "", true, false},
    {"Session", "startDate <= %@", Query::Arg::Date, "startDate", false, true},
    {"Session", "startDate >= %@", Query::Arg::Date, "", true, false},
    {"Drink", "user == %@ AND hasImportantChanges == YES", Query::Arg::User, "date", true, true},
    {"Drink", "date > %@", Query::Arg::Date, "", true, false},
    {"Drink", "date <= %@", Query::Arg::Date, "date", false, false},
    {"Drink", "%@ < date", Query::Arg::Date, "date", true, true},
    {"Drink", "date == %@", Query::Arg::Date, "", true, false},
    {"Drink", "user == %@", Query::Arg::User, "", true, false},
    {"Drink", "session == %@", Query::Arg::Session, "date", false, false},
    {"Session", "user == %@", Query::Arg::User, "", true, false},
    {"User", "active == %@", Query::Arg::Bool, "", true, true},
    {"User", "active == %@", Query::Arg::Bool, "", true, false},
    {"User", "active == YES", Query::Arg::None, "creationDate", false, false},
    {"Drink", "", Query::Arg::None, "date", true, false},
    {"Drink", "", Query::Arg::None, "date", false, true},
    {"Session", "", Query::Arg::None, "startDate", false, false},
    {"Drink", "date > %@ AND user == %@", Query::Arg::Date_User, "date", true, false},
};

// Comparing ids rather than pointers lets a failed assertion print two readable lists of numbers.
std::vector<std::int64_t> ids(const std::vector<ManagedObjectPtr>& objects) {
    std::vector<std::int64_t> out;
    for (const auto& o : objects) out.push_back(o->objectID());
    return out;
}

// The answer by testing every object of the entity, in insertion order, then a stable sort.
std::vector<ManagedObjectPtr> scanAndSort(const store::FetchRequest& r) {
    auto& context = store::defaultContext();
    const store::EntityDescription& entity = *context.model().entityNamed(r.entity);
    std::vector<ManagedObjectPtr> out;
    // Stays empty for a request without a format, and then the loop below lets every object
    // through.
    std::optional<store::Predicate::Matcher> matcher;
    if (!r.format.empty()) matcher = store::Predicate::withFormat(r.format)->bind(context.model(), entity, r.arguments);
    for (const auto& o : context.registeredObjects(entity))
        if (!matcher || matcher->matches(*o)) out.push_back(o);
    if (!r.sortKey.empty()) {
        const auto key = store::KeyPath::resolve(context.model(), entity, r.sortKey);
        std::stable_sort(out.begin(), out.end(), [&](const ManagedObjectPtr& a, const ManagedObjectPtr& b) {
            // The comparison is flipped for descending order instead of reversing the sorted list,
            // so ties keep insertion order both ways: drinks A then B with equal dates come out A,
            // B whether up or down. Keys can be absent or NaN, and std::stable_sort needs
            // compareScalars to place those consistently too.
            const int c = store::compareScalars(key.evaluate(*a), key.evaluate(*b));
            return r.ascending ? c < 0 : c > 0;
        });
    }
    // Cut after the sort, so among equal keys the object inserted first is the one that stays.
    if (r.firstOnly && out.size() > 1) out.resize(1);
    return out;
}

class FetchEquivalence : public ::testing::Test {
protected:
    void SetUp() override {
        store::closeDefaultStore();
        test::makeFreshHome();
        ASSERT_TRUE(store::setupDefaultStore());
    }
    void TearDown() override { store::closeDefaultStore(); }

    // The fixed seed repeats the same mix on every run with one standard library. Any added,
    // removed or reordered draw changes everything after it.
    std::mt19937 rng{20270101u};
    // Everything ever made, deleted ones included: a deleted object is a valid argument.
    std::vector<ManagedObjectPtr> users, drinks, sessions;

    // Both ends are inclusive, so the result runs from 0 to n - 1 and n must be at least 1; pick()
    // checks for an empty list before it calls this.
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }
    bool chance(double p) { return std::bernoulli_distribution(p)(rng); }

    // Few distinct moments, so that ties are common; now and then none or NaN.
    Value randomDate() {
        // The draws follow one another: 5% of dates are absent, and 3% of the other 95%, about
        // 2.9% of the total, are NaN. The rest fall on 40 moments ten minutes apart, from kStart
        // to kStart + 23400 seconds.
        if (chance(0.05)) return std::monostate{};
        if (chance(0.03)) return fnd::Date(std::numeric_limits<double>::quiet_NaN());
        return fnd::Date(test::kStart + 600.0 * below(40));
    }
    ManagedObjectPtr pick(const std::vector<ManagedObjectPtr>& from) {
        // Null comes back for an empty list and in one draw of ten. A caller choosing an object to
        // change then skips the change, while one choosing a link's target passes the null through
        // object() and clears the link.
        if (from.empty() || chance(0.1)) return nullptr;
        return from[static_cast<std::size_t>(below(static_cast<int>(from.size())))];
    }
    // A null pointer turns into the absent value, so no Value here holds a null object pointer.
    Value object(const ManagedObjectPtr& o) { return o ? Value(o) : Value(std::monostate{}); }

    ManagedObjectPtr insert(const char* entity) { return store::defaultContext().insertNewObject(entity); }

    void step() {
        switch (below(12)) {
            case 0: {
                auto u = insert("User");
                u->setValueForKey("creationDate", randomDate());
                // In two cases of five the flag is not set at all, so the queries on active also
                // meet users that have just the state insertion gave them.
                if (chance(0.6)) u->setValueForKey("active", chance(0.3));
                users.push_back(u);
                break;
            }
            // Two of the twelve equally likely cases insert a drink, so drinks are made twice as
            // often as users or sessions.
            case 1:
            case 2: {
                auto d = insert("Drink");
                d->setValueForKey("date", randomDate());
                d->setValueForKey("hasImportantChanges", chance(0.5));
                d->setValueForKey("user", object(pick(users)));
                if (chance(0.5)) d->setValueForKey("session", object(pick(sessions)));
                drinks.push_back(d);
                break;
            }
            case 3: {
                auto s = insert("Session");
                s->setValueForKey("startDate", randomDate());
                s->setValueForKey("user", object(pick(users)));
                sessions.push_back(s);
                break;
            }
            case 4: {
                // The second draw happens when the first fails, which gives 60% drinks, 20%
                // sessions and 20% users. The deleted object stays in its list and can be picked
                // again, as a target or as an argument.
                const auto& from = chance(0.6) ? drinks : chance(0.5) ? sessions : users;
                if (auto o = pick(from)) store::deleteObject(o);
                break;
            }
            case 5:
                if (auto d = pick(drinks)) d->setValueForKey("user", object(pick(users)));
                break;
            case 6:
                if (auto d = pick(drinks)) d->setValueForKey("session", object(pick(sessions)));
                break;
            case 7:
                if (auto s = pick(sessions)) s->setValueForKey("user", object(pick(users)));
                break;
            case 8:
                if (auto d = pick(drinks)) d->setValueForKey("date", randomDate());
                break;
            case 9:
                if (auto s = pick(sessions)) s->setValueForKey("startDate", randomDate());
                break;
            case 10:
                if (auto d = pick(drinks)) d->setValueForKey("hasImportantChanges", chance(0.5));
                if (auto u = pick(users)) u->setValueForKey("active", chance(0.5));
                break;
            case 11:
                // Changes the link from the session's side, where case 6 sets it from the drink's.
                // Both ways must leave the inverse set in step.
                if (auto s = pick(sessions))
                    if (auto d = pick(drinks)) s->addObjectForKey("drinks", d);
                break;
        }
    }

    // Saves, closes and opens the store again; the objects held become inert, so the
    // lists are read afresh (the inert ones stay as arguments).
    void reopen() {
        ASSERT_TRUE(store::saveDefaultContext());
        store::closeDefaultStore();
        ASSERT_TRUE(store::setupDefaultStore());
        auto all = [](const char* entity) {
            store::FetchRequest r;
            r.entity = entity;
            return store::defaultContext().executeFetchRequest(r);
        };
        // The first pair spells out its type so that the list's element type can be deduced; the
        // other two are converted to it.
        for (auto [list, entity] : {std::pair{&users, "User"}, {&drinks, "Drink"}, {&sessions, "Session"}}) {
            auto fresh = all(entity);
            list->insert(list->end(), fresh.begin(), fresh.end());
        }
    }

    std::vector<Value> arguments(Query::Arg kind) {
        switch (kind) {
            case Query::Arg::None: return {};
            case Query::Arg::User: return {object(pick(users))};
            case Query::Arg::Session: return {object(pick(sessions))};
            case Query::Arg::Date: return {randomDate()};
            // A braced list evaluates its elements from left to right, so the user is drawn before
            // the date whatever the compiler, which a plain function call would not promise.
            case Query::Arg::User_Date: return {object(pick(users)), randomDate()};
            case Query::Arg::Date_User: return {randomDate(), object(pick(users))};
            case Query::Arg::Bool: return {chance(0.5)};
        }
        return {};
    }

    std::size_t nonEmptyAnswers = 0;

    void compareEveryQuery(int round) {
        for (const Query& q : kQueries) {
            store::FetchRequest r;
            r.entity = q.entity;
            r.format = q.format;
            // Drawn once and kept in the request, so the scan and the fetch are asked with
            // identical arguments.
            r.arguments = arguments(q.args);
            r.sortKey = q.sortKey;
            r.ascending = q.ascending;
            r.firstOnly = q.firstOnly;
            const auto want = scanAndSort(r);
            const auto got = store::defaultContext().executeFetchRequest(r);
            ASSERT_EQ(ids(got), ids(want)) << "round " << round << ": " << q.entity << " \"" << q.format
                                           << "\" sorted by \"" << q.sortKey << "\"" << (q.ascending ? " up" : " down")
                                           << (q.firstOnly ? ", first only" : "");
            // Equal ids could still belong to separate copies, so the pointers are compared as
            // well. The assertion above has shown the lengths to be equal, which keeps want[i] in
            // range.
            for (std::size_t i = 0; i < got.size(); ++i) ASSERT_EQ(got[i], want[i]) << "the very objects";
            nonEmptyAnswers += !want.empty();
        }
        auto& context = store::defaultContext();
        std::vector<std::int64_t> empty;
        // The expected list is built by counting each session's drinks in insertion order, so the
        // comparison below checks the order as well as the members.
        for (const auto& s : context.registeredObjects(*context.model().entityNamed("Session")))
            if (s->countForKey("drinks") == 0) empty.push_back(s->objectID());
        ASSERT_EQ(ids(context.objectsWithEmptyRelationship("Session", "drinks")), empty) << "round " << round;
    }
};

TEST_F(FetchEquivalence, EveryFetchAnswersAsTestingEveryObjectWould) {
    for (int round = 0; round < 1500; ++round) {
        // One to four changes between comparisons keep the states close together, so a failing
        // round points to a handful of steps.
        const int steps = 1 + below(4);
        for (int i = 0; i < steps; ++i) step();
        if (round % 97 == 96) {
            ASSERT_TRUE(store::saveDefaultContext());
        }
        // Happens after rounds 330, 661, 992 and 1323, so later rounds mix objects read from the
        // file with new ones.
        if (round % 331 == 330) reopen();
        compareEveryQuery(round);
        // A failed ASSERT inside a helper returns from that helper alone, so the loop has to look
        // for it and stop.
        if (HasFatalFailure()) return;
    }
    // The run reached the interesting cases: answers that hold something.
    EXPECT_GT(nonEmptyAnswers, 15000u);
}

TEST_F(FetchEquivalence, AnEmptiedSetIsFoundUntilItFillsAgainOrGoes) {
    auto first = insert("Session"), second = insert("Session");
    auto drink = insert("Drink");
    auto& context = store::defaultContext();
    auto empty = [&] { return ids(context.objectsWithEmptyRelationship("Session", "drinks")); };
    EXPECT_EQ(empty(), (std::vector<std::int64_t>{first->objectID(), second->objectID()})) << "new sessions hold nothing";
    // Links from the drink's side; the session's inverse set must fill, which takes it out of the
    // answer.
    drink->setValueForKey("session", first);
    EXPECT_EQ(empty(), (std::vector<std::int64_t>{second->objectID()}));
    second->addObjectForKey("drinks", drink);  // leaves the first one empty again
    EXPECT_EQ(empty(), (std::vector<std::int64_t>{first->objectID()}));
    // The first session is empty at this point, so deleting it must remove it from the answer, not
    // just from the entity's objects.
    store::deleteObject(first);
    EXPECT_TRUE(empty().empty());
    store::deleteObject(drink);
    EXPECT_EQ(empty(), (std::vector<std::int64_t>{second->objectID()})) << "its only drink was deleted";
    ASSERT_TRUE(store::saveDefaultContext());
    store::closeDefaultStore();
    ASSERT_TRUE(store::setupDefaultStore());
    // The context reference held by the lambda dates from before the store was closed, so the
    // reopened store is asked through defaultContext() instead.
    EXPECT_EQ(ids(store::defaultContext().objectsWithEmptyRelationship("Session", "drinks")),
              (std::vector<std::int64_t>{second->objectID()}))
        << "read back from the file";
    // Neither key names a set: user holds a single object and startDate a plain date. Asking for
    // emptiness there must throw rather than return an empty list.
    EXPECT_THROW(store::defaultContext().objectsWithEmptyRelationship("Drink", "user"), std::logic_error);
    EXPECT_THROW(store::defaultContext().objectsWithEmptyRelationship("Session", "startDate"), std::logic_error);
}

}  // namespace
