/*
 * Runs the object store against real SQLite files in a fresh home folder: objects are inserted and
 * linked in the default context, saved, and read back after the store has been closed and opened
 * again. The default context is state shared by the whole process, so the fixtures close it before
 * making a new home and again after each test. Objects held from before a close go inert but still
 * answer their ID, which is how the tests match them with the reloaded ones. One fixture supplies
 * a small model and a path; the other lets the store choose its own file and the bundle's model.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/foundation/AppFolders.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/store/CoreData.h"
#include "platform/store/EntityClasses.h"
#include "platform/store/Predicate.h"
#include "tests/platform/store/StoreFiles.h"
#include "tests/support/TestEnv.h"

namespace fs = std::filesystem;
using store::ManagedObjectPtr;
using store::Value;

namespace {

// An entity class that remembers every change notification it receives.
class Note : public store::ManagedObject {
public:
    // Keys in the order they were reported, repeats included. Tests compare the whole list, so an
    // extra notification fails them just as a lost one does.
    std::vector<std::string> changes;
    // The base class handles the change first, then the key is copied into a string of its own,
    // because a string_view need not outlive the call.
    void didChangeValueForKey(std::string_view key) override {
        ManagedObject::didChangeValueForKey(key);
        changes.emplace_back(key);
    }
};
// Runs while static objects are initialised, before main starts any test. Without it the casts to
// Note in the tests would have no Note objects to find.
const bool kNoteRegistered = store::registerEntityClass<Note>("Note");

// Shelf 1—n Note n—1 Tag; every attribute type, and a default on Note.flag.
std::shared_ptr<const store::Model> testModel() {
    // Each reference returned by addEntity is used up before the next entity is added, so nothing
    // here depends on earlier entities staying at the same address.
    auto m = std::make_shared<store::Model>();
    auto& shelf = m->addEntity("Shelf");
    shelf.attributes = {{"rank", store::AttributeType::Int32, {}}, {"open", store::AttributeType::Bool, {}}};
    // The fields are name, destination entity, to-many and the name of the inverse. Every link in
    // this model is declared from both ends, so a change made at one end can be mirrored at the
    // other.
    shelf.relationships.push_back({"notes", "Note", true, "shelf"});
    auto& note = m->addEntity("Note");
    note.attributes = {{"weight", store::AttributeType::Float32, {}},
                       {"count", store::AttributeType::Int32, {}},
                       {"flag", store::AttributeType::Bool, Value(true)},
                       {"date", store::AttributeType::Date, {}}};
    note.relationships.push_back({"shelf", "Shelf", false, "notes"});
    note.relationships.push_back({"tag", "Tag", false, "notes"});
    auto& tag = m->addEntity("Tag");
    tag.attributes = {{"level", store::AttributeType::Float32, {}}};
    tag.relationships.push_back({"notes", "Note", true, "tag"});
    // Has to come last: Shelf's relationship names Note before Note has been added, so the links
    // between entities are complete only at this point.
    m->finish();
    return m;
}

// Floats are compared by bit pattern because == would reject a NaN that came back intact and would
// accept 0.0f in place of -0.0f.
std::uint32_t bits(float f) { return std::bit_cast<std::uint32_t>(f); }

// Keeps the order of the objects, so comparing two lists checks order as well as membership. IDs
// can also be compared across a reopen, where the pointers differ.
template <class T>
std::vector<std::int64_t> ids(const std::vector<std::shared_ptr<T>>& objects) {
    std::vector<std::int64_t> out;
    for (const auto& o : objects) out.push_back(o->objectID());
    return out;
}

using test::execSql;
using test::readFile;
using test::writeFile;

class StoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        store::closeDefaultStore();
        home = test::makeFreshHome();
        file = home / "Library" / "CoreDataStore.sqlite";
        open();
    }
    void TearDown() override { store::closeDefaultStore(); }

    // A failed ASSERT leaves just this helper. During SetUp that still keeps the test body from
    // running, but when called through reopen() the test carries on after the failure.
    void open() { ASSERT_TRUE(store::setupDefaultStore(model, file)); }
    // Drops the context together with its objects, so that whatever is fetched next must have come
    // from the file and not from memory.
    void reopen() {
        store::closeDefaultStore();
        open();
    }
    // Asks for the context each time, because a reference kept across reopen() would belong to the
    // store that was closed.
    store::Context& ctx() { return store::defaultContext(); }
    ManagedObjectPtr insert(std::string_view entity) { return ctx().insertNewObject(entity); }
    // An empty format means no filter and an empty sort key means insertion order. Many tests
    // below lean on that order when they index into the result or compare ID lists.
    std::vector<ManagedObjectPtr> fetch(std::string_view entity, std::string_view format = {},
                                        std::vector<Value> args = {}, std::string_view sortKey = {},
                                        bool ascending = true, bool firstOnly = false) {
        store::FetchRequest r;
        r.entity = entity;
        r.format = format;
        r.arguments = std::move(args);
        r.sortKey = sortKey;
        r.ascending = ascending;
        r.firstOnly = firstOnly;
        return ctx().executeFetchRequest(r);
    }
    // Weight and count are set even when empty, going through box(), while an empty date or shelf
    // is not touched at all. A Note made here has therefore already recorded changes, which
    // matters to tests that compare the list of changes.
    ManagedObjectPtr note(std::optional<float> weight, std::optional<double> date, const ManagedObjectPtr& shelf = {},
                          std::optional<std::int32_t> count = {}) {
        auto n = insert("Note");
        n->setValueForKey("weight", store::box(weight));
        if (date) n->setValueForKey("date", fnd::Date(*date));
        n->setValueForKey("count", store::box(count));
        if (shelf) n->setValueForKey("shelf", shelf);
        return n;
    }

    // Built with the fixture object, so it is ready before SetUp opens the store. A test that
    // opens a second context on the same file passes this same model.
    std::shared_ptr<const store::Model> model = testModel();
    fs::path home;
    fs::path file;
};

// --- Persistence -------------------------------------------------------------------------

TEST_F(StoreTest, SaveCloseReopenKeepsEveryValueAndRelationshipExactly) {
    // A detour through decimal text could spoil these: 0.05f by rounding, minus zero by its sign,
    // the smallest subnormal by becoming zero, and the NaN by losing its payload.
    const std::vector<float> floats = {0.05f,
                                       -0.0f,
                                       std::numeric_limits<float>::denorm_min(),
                                       std::numeric_limits<float>::max(),
                                       -std::numeric_limits<float>::infinity(),
                                       std::bit_cast<float>(0x7fc01234u)};  // NaN with a payload
    // Fractions of a second on both sides of the reference date. They are compared with == further
    // down, so even a change in the last bit of the double fails.
    const std::vector<double> dates = {820497600.123456, -3.000001, 0.000001, 1e9 + 0.5};
    const std::vector<std::int32_t> counts = {std::numeric_limits<std::int32_t>::min(), -1, 0,
                                              std::numeric_limits<std::int32_t>::max()};
    auto shelfA = insert("Shelf");
    shelfA->setValueForKey("rank", 7);
    shelfA->setValueForKey("open", false);
    auto shelfB = insert("Shelf");  // no values, no notes
    auto tag = insert("Tag");
    tag->setValueForKey("level", 1.5f);
    std::vector<ManagedObjectPtr> notes;
    // Odd indexes go on shelfA, giving notes 1, 3 and 5; multiples of three get the tag, giving
    // notes 0 and 3. Note 3 thus has both links and note 2 has neither. Dates and counts repeat
    // after four, so note 4 uses the first of each again.
    for (std::size_t i = 0; i < floats.size(); ++i) {
        auto n = note(floats[i], dates[i % dates.size()], i % 2 ? shelfA : nullptr, counts[i % counts.size()]);
        if (i % 3 == 0) n->setValueForKey("tag", tag);
        notes.push_back(n);
    }
    auto bare = insert("Note");  // only the default
    // Flag has a default of true, so the nil has to be stored as such. If a missing value were
    // filled in from the model on loading, the flag would return as true.
    bare->setValueForKey("flag", Value());
    ASSERT_TRUE(store::saveDefaultContext());
    reopen();

    auto loaded = fetch("Note");
    ASSERT_EQ(ids(loaded).size(), notes.size() + 1);
    // The note made last must come last, which ties position i in the loaded list to floats[i] in
    // the loop below.
    ASSERT_EQ(ids(loaded).back(), bare->objectID());
    for (std::size_t i = 0; i < floats.size(); ++i) {
        const auto& n = loaded[i];
        // std::get throws when the value holds another type, so a weight that came back as nil or
        // as a double fails the test as well.
        EXPECT_EQ(bits(std::get<float>(n->valueForKey("weight"))), bits(floats[i])) << i;
        EXPECT_EQ(std::get<fnd::Date>(n->valueForKey("date")).timeIntervalSinceReferenceDate(),
                  dates[i % dates.size()]);
        EXPECT_EQ(std::get<std::int32_t>(n->valueForKey("count")), counts[i % counts.size()]);
        EXPECT_EQ(std::get<bool>(n->valueForKey("flag")), true);
        auto shelf = n->valueForKey("shelf");
        if (i % 2)
            EXPECT_EQ(std::get<ManagedObjectPtr>(shelf)->objectID(), shelfA->objectID());
        else
            EXPECT_TRUE(store::isNil(shelf));
        EXPECT_EQ(store::isNil(n->valueForKey("tag")), i % 3 != 0);
    }
    EXPECT_TRUE(store::isNil(loaded.back()->valueForKey("flag")));  // a cleared default stays cleared
    EXPECT_TRUE(store::isNil(loaded.back()->valueForKey("weight")));

    auto shelves = fetch("Shelf");
    ASSERT_EQ(shelves.size(), 2u);
    EXPECT_EQ(std::get<std::int32_t>(shelves[0]->valueForKey("rank")), 7);
    EXPECT_EQ(std::get<bool>(shelves[0]->valueForKey("open")), false);
    // The links were set from the note's side alone. Finding them here, in insertion order, shows
    // that the to-many side is complete after loading.
    EXPECT_EQ(ids(shelves[0]->objectsForKey("notes")), (std::vector<std::int64_t>{notes[1]->objectID(),
                                                                                  notes[3]->objectID(),
                                                                                  notes[5]->objectID()}));
    EXPECT_TRUE(store::isNil(shelves[1]->valueForKey("rank")));
    EXPECT_EQ(shelves[1]->countForKey("notes"), 0u);
    auto tags = fetch("Tag");
    ASSERT_EQ(tags.size(), 1u);
    EXPECT_EQ(ids(tags[0]->objectsForKey("notes")),
              (std::vector<std::int64_t>{notes[0]->objectID(), notes[3]->objectID()}));
    // Loading and reading must not mark anything as changed, or every launch would end in a
    // needless save.
    EXPECT_FALSE(ctx().hasChanges());
}

TEST_F(StoreTest, UpdatesAndDeletesReachTheFileAndNewObjectsComeAfterOldOnes) {
    auto shelf = insert("Shelf");
    auto a = note(1.0f, 10.0, shelf);
    auto b = note(2.0f, 20.0, shelf);
    auto c = note(3.0f, 30.0, shelf);
    ASSERT_TRUE(store::saveDefaultContext());
    // One save carries three kinds of work: a changed attribute, a cleared link and a deleted row.
    // Of the three notes on the shelf, b leaves by the cleared link and a by deletion, so c alone
    // remains there after the reopen.
    b->setValueForKey("weight", 5.0f);
    b->setValueForKey("shelf", Value());
    store::deleteObject(a);
    ASSERT_TRUE(store::saveDefaultContext());
    reopen();
    auto notes = fetch("Note");
    ASSERT_EQ(ids(notes), (std::vector<std::int64_t>{b->objectID(), c->objectID()}));
    EXPECT_EQ(std::get<float>(notes[0]->valueForKey("weight")), 5.0f);
    EXPECT_TRUE(store::isNil(notes[0]->valueForKey("shelf")));
    EXPECT_EQ(ids(fetch("Shelf")[0]->objectsForKey("notes")), (std::vector<std::int64_t>{c->objectID()}));
    auto d = insert("Note");
    // Numbering has to continue above the IDs already in the file. Fetches without a sort key
    // return objects in ID order, so a lower number would put the new note among the old ones.
    EXPECT_GT(d->objectID(), c->objectID());
    EXPECT_EQ(ids(fetch("Note")).back(), d->objectID());
}

TEST_F(StoreTest, SaveIsAllOrNothingAndAFailureIsLoggedAndKeptPending) {
    ASSERT_TRUE(store::saveDefaultContext());
    note(1.0f, 1.0);
    ASSERT_TRUE(store::saveDefaultContext());
    // The file refuses the third of three new rows.
    execSql(file, "CREATE TRIGGER refuse BEFORE INSERT ON \"Note\" WHEN NEW.count = 13 "
                  "BEGIN SELECT RAISE(ABORT, 'refused by test'); END;");
    // The counts 1 and 2 pass the trigger and 13 sets it off. If the two rows before the refused
    // one were kept, the second reader below would find three notes instead of one.
    note(2.0f, 2.0, {}, 1);
    note(3.0f, 3.0, {}, 2);
    note(4.0f, 4.0, {}, 13);
    {
        fnd::LogCapture log;
        EXPECT_FALSE(store::saveDefaultContext());
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_NE(log.lines()[0].find("save failed"), std::string::npos);
        EXPECT_NE(log.lines()[0].find("refused by test"), std::string::npos);
    }
    EXPECT_TRUE(ctx().hasChanges());
    {  // a second reader sees only the first save
        // A separate context has to do the reading, since a fetch in the default context also
        // returns its unsaved inserts and so could not show what the file holds.
        auto other = store::Context::openStore(model, file);
        store::FetchRequest r;
        r.entity = "Note";
        EXPECT_EQ(other->executeFetchRequest(r).size(), 1u);
    }
    execSql(file, "DROP TRIGGER refuse");
    // Nothing is inserted again before this retry: the three pending notes are still in the
    // context and join the one already saved, which makes the four counted after the reopen.
    EXPECT_TRUE(store::saveDefaultContext());
    EXPECT_FALSE(ctx().hasChanges());
    reopen();
    EXPECT_EQ(fetch("Note").size(), 4u);
}

TEST_F(StoreTest, FileIsInWalModeWithFullSync) {
    note(1.0f, 1.0);
    ASSERT_TRUE(store::saveDefaultContext());
    sqlite3* db = nullptr;
    // WAL mode is recorded in the database file itself, so a plain connection of the test's own
    // can ask for it.
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* s = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &s, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)), "wal");
    // The text belongs to the statement, so it is compared before this call. The statement must
    // also go before the connection, because sqlite3_close refuses to close while one is left.
    sqlite3_finalize(s);
    sqlite3_close(db);
}

// --- Change tracking ---------------------------------------------------------------------

TEST_F(StoreTest, HasChangesFollowsInsertsUpdatesDeletesAndSaves) {
    EXPECT_FALSE(ctx().hasChanges());
    EXPECT_TRUE(store::saveDefaultContext());  // nothing to save is not a failure
    auto n = note(1.0f, 1.0);
    EXPECT_TRUE(ctx().hasChanges());
    ASSERT_TRUE(store::saveDefaultContext());
    EXPECT_FALSE(ctx().hasChanges());
    n->setValueForKey("weight", 1.0f);  // the same value still counts
    EXPECT_TRUE(ctx().hasChanges());
    ASSERT_TRUE(store::saveDefaultContext());
    // This note has a row in the file, so deleting it leaves work for the next save. The tag
    // further down never had a row, and its insert and delete cancel out.
    store::deleteObject(n);
    EXPECT_TRUE(ctx().hasChanges());
    ASSERT_TRUE(store::saveDefaultContext());
    auto transient = insert("Tag");
    store::deleteObject(transient);  // inserted and deleted before any save: nothing to write
    EXPECT_FALSE(ctx().hasChanges());
}

TEST_F(StoreTest, ChangeNotificationRunsForEverySetIncludingEqualValuesAndInverses) {
    // Made with insert() and not note(), which would put its own weight and count entries at the
    // head of the list.
    auto n = std::dynamic_pointer_cast<Note>(insert("Note"));
    ASSERT_TRUE(n) << "objects are made as their registered class";
    auto shelf = insert("Shelf");
    n->setValueForKey("weight", 2.0f);
    n->setValueForKey("weight", 2.0f);
    n->setValueForKey("shelf", shelf);
    auto other = std::dynamic_pointer_cast<Note>(insert("Note"));
    shelf->addObjectForKey("notes", other);
    // The list has no entry for flag, so filling in a default is not reported. Nor does putting
    // another note on the shelf notify this one again.
    EXPECT_EQ(n->changes, (std::vector<std::string>{"weight", "weight", "shelf"}));
    EXPECT_EQ(other->changes, (std::vector<std::string>{"shelf"}));
    // Emptied so that the notification caused by the delete stands alone in the next comparison.
    n->changes.clear();
    store::deleteObject(shelf);  // nullify tells the notes
    EXPECT_EQ(n->changes, (std::vector<std::string>{"shelf"}));
}

TEST_F(StoreTest, LoadedObjectsAreTheirRegisteredClass) {
    note(1.0f, 1.0);
    ASSERT_TRUE(store::saveDefaultContext());
    reopen();
    auto notes = store::findAll<Note>();
    ASSERT_EQ(notes.size(), 1u);
    notes[0]->setValueForKey("count", 3);
    // Filling an object from its row is silent: the weight and date read from the file leave no
    // entries, and count is there because it was set after loading.
    EXPECT_EQ(notes[0]->changes, (std::vector<std::string>{"count"}));
}

// --- Relationships -----------------------------------------------------------------------

TEST_F(StoreTest, InversesStayInStepOnBothSides) {
    auto s1 = insert("Shelf");
    auto s2 = insert("Shelf");
    auto a = note(1.0f, 1.0, s1);
    auto b = note(2.0f, 2.0, s1);
    auto c = note(3.0f, 3.0);
    s2->addObjectForKey("notes", c);
    // A note has room for one shelf, so adding it to s2 must also take it off s1. From {a, b} and
    // {c} the shelves go to {b} and {a, c}.
    s2->addObjectForKey("notes", a);  // moves a out of s1
    EXPECT_EQ(ids(s1->objectsForKey("notes")), (std::vector<std::int64_t>{b->objectID()}));
    // Members keep their insertion order, however they were added.
    EXPECT_EQ(ids(s2->objectsForKey("notes")), (std::vector<std::int64_t>{a->objectID(), c->objectID()}));
    EXPECT_EQ(std::get<ManagedObjectPtr>(a->valueForKey("shelf")), s2);
    // The same move made from the to-one side: s1 ends up empty and s2 holds all three.
    b->setValueForKey("shelf", s2);
    EXPECT_EQ(s1->countForKey("notes"), 0u);
    EXPECT_EQ(s2->countForKey("notes"), 3u);
    s2->removeObjectForKey("notes", c);
    EXPECT_TRUE(store::isNil(c->valueForKey("shelf")));
    // By now a is on s2. A removal that cleared the note's shelf without checking membership would
    // pull it off the wrong shelf.
    s1->removeObjectForKey("notes", a);  // not a member there: nothing happens
    EXPECT_EQ(std::get<ManagedObjectPtr>(a->valueForKey("shelf")), s2);
}

TEST_F(StoreTest, DeleteNullifiesBothDirectionsAndLeavesAnInertObject) {
    auto shelf = insert("Shelf");
    auto tag = insert("Tag");
    auto a = note(1.0f, 1.0, shelf);
    auto b = note(2.0f, 2.0, shelf);
    a->setValueForKey("tag", tag);
    store::deleteObject(shelf);
    EXPECT_TRUE(store::isNil(a->valueForKey("shelf")));
    EXPECT_TRUE(store::isNil(b->valueForKey("shelf")));
    // Deleting a shelf empties the link on its notes but does not delete the notes with it.
    EXPECT_EQ(fetch("Note").size(), 2u);

    store::deleteObject(a);
    EXPECT_TRUE(a->isDeleted());
    EXPECT_EQ(tag->countForKey("notes"), 0u);
    EXPECT_TRUE(store::isNil(a->valueForKey("weight")));
    EXPECT_TRUE(store::isNil(a->valueForKey("tag")));
    a->setValueForKey("weight", 9.0f);  // ignored
    a->setValueForKey("tag", tag);      // ignored
    EXPECT_TRUE(store::isNil(a->valueForKey("weight")));
    EXPECT_EQ(tag->countForKey("notes"), 0u);
    // Links to a deleted object are refused from both ends: here by setting the to-one side, and a
    // few lines down by adding the deleted note to a tag.
    b->setValueForKey("shelf", shelf);  // a deleted object is in no relationship
    EXPECT_TRUE(store::isNil(b->valueForKey("shelf")));
    tag->addObjectForKey("notes", a);
    EXPECT_EQ(tag->countForKey("notes"), 0u);
    EXPECT_EQ(ids(fetch("Note")), (std::vector<std::int64_t>{b->objectID()}));
    store::deleteObject(a);  // twice is harmless
    // Both deleted objects were never saved, so this save has no rows to remove for them. It must
    // not bring a deleted object's values back either.
    ASSERT_TRUE(store::saveDefaultContext());
    EXPECT_TRUE(store::isNil(a->valueForKey("weight")));
}

TEST_F(StoreTest, ObjectsOutliveTheirContextInert) {
    auto shelf = insert("Shelf");
    auto n = note(1.0f, 1.0, shelf);
    store::closeDefaultStore();
    // The shared pointers keep the memory of the objects alive, but without a context they answer
    // nil or empty instead of reaching into a closed store.
    EXPECT_EQ(n->managedObjectContext(), nullptr);
    EXPECT_TRUE(store::isNil(n->valueForKey("weight")));
    EXPECT_TRUE(store::isNil(n->valueForKey("shelf")));
    EXPECT_TRUE(shelf->objectsForKey("notes").empty());
    // Must have no effect: the set is neither an error nor something that turns up in the store
    // opened next.
    n->setValueForKey("weight", 2.0f);
    open();
    EXPECT_TRUE(fetch("Note").empty());  // never saved
}

// --- Fetching ----------------------------------------------------------------------------

class FetchTest : public StoreTest {
protected:
    // Builds the data that the fetch tests reckon with, and leaves it unsaved. Dates are 100, 200,
    // none and 300; weights 1, 2, 3 and none; counts 1 to 4. Shelf s1 is open and holds n1 and n3,
    // s2 is closed and holds n2, and n4 has no shelf. Only n2 has its flag off.
    void SetUp() override {
        StoreTest::SetUp();
        s1 = insert("Shelf");
        s1->setValueForKey("open", true);
        s2 = insert("Shelf");
        s2->setValueForKey("open", false);
        n1 = note(1.0f, 100.0, s1, 1);
        n2 = note(2.0f, 200.0, s2, 2);
        n3 = note(3.0f, std::nullopt, s1, 3);
        n4 = note(std::nullopt, 300.0, nullptr, 4);
        n2->setValueForKey("flag", false);
    }

public:
    // Public because the table of predicates forms pointers such as &FetchTest::n4. A test body is
    // a class derived from this one, and C++ does not let it name a protected member of the base
    // that way.
    ManagedObjectPtr s1, s2, n1, n2, n3, n4;
};

TEST_F(FetchTest, PredicatesMatchTheRightObjects) {
    struct Case {
        const char* format;
        std::vector<Value> args;
        std::vector<ManagedObjectPtr FetchTest::*> expected;
    };
    const fnd::Date d200(200.0);
    // An absent value equals nil and satisfies no ordering, so n3 is missing from both "date <
    // 200" and "date > 200". Numbers compare across types: the integer 2 finds the weight 2.0f. A
    // path through an absent link is not false: "shelf.open == NO" does not match n4. In the last
    // row the count leaves n2, n3 and n4, the flag drops n2, and n4 falls out because it has no
    // weight.
    const std::vector<Case> cases = {
        {"date > %@", {d200}, {&FetchTest::n4}},
        {"date >%@", {d200}, {&FetchTest::n4}},
        {"date >= %@", {d200}, {&FetchTest::n2, &FetchTest::n4}},
        {"date < %@", {d200}, {&FetchTest::n1}},
        {"date <= %@", {d200}, {&FetchTest::n1, &FetchTest::n2}},
        {"date == %@", {d200}, {&FetchTest::n2}},
        {"%@ < date", {d200}, {&FetchTest::n4}},
        {"date == %@", {Value()}, {&FetchTest::n3}},  // nil: has none
        {"date > %@", {Value()}, {}},
        {"weight > %@", {1.5}, {&FetchTest::n2, &FetchTest::n3}},
        {"weight == %@", {2}, {&FetchTest::n2}},
        {"count >= %@ AND count < %@", {2, 4}, {&FetchTest::n2, &FetchTest::n3}},
        {"flag == YES", {}, {&FetchTest::n1, &FetchTest::n3, &FetchTest::n4}},
        {"flag == NO", {}, {&FetchTest::n2}},
        {"shelf == %@", {ManagedObjectPtr()}, {&FetchTest::n4}},
        {"shelf == %@ AND date > %@", {Value(), d200}, {&FetchTest::n4}},
        {"shelf.open == YES", {}, {&FetchTest::n1, &FetchTest::n3}},
        {"flag == YES AND shelf.open == NO", {}, {}},
        {"count > %@ AND flag == YES and weight <= %@", {std::int64_t{1}, 3.0f}, {&FetchTest::n3}},
    };
    for (const auto& c : cases) {
        std::vector<std::int64_t> want;
        // The member pointers are resolved against this test's own objects. Each row lists them in
        // insertion order, because the fetch is unsorted and the lists must agree in order too.
        for (auto m : c.expected) want.push_back((this->*m)->objectID());
        EXPECT_EQ(ids(fetch("Note", c.format, c.args)), want) << c.format;
    }
    EXPECT_EQ(ids(fetch("Note", "shelf == %@", {s1})), (std::vector<std::int64_t>{n1->objectID(), n3->objectID()}));
}

TEST_F(FetchTest, FetchesSeeUnsavedInsertsChangesAndDeletes) {
    // The save puts the old values in the file so that memory and file then disagree. A query
    // answered from the file alone would return n4 with its 300 and miss both n1, now at 600, and
    // the new n5.
    ASSERT_TRUE(store::saveDefaultContext());
    auto n5 = note(5.0f, 500.0, s1);
    n1->setValueForKey("date", fnd::Date(600.0));
    store::deleteObject(n4);
    EXPECT_EQ(ids(fetch("Note", "date > %@", {fnd::Date(250.0)})),
              (std::vector<std::int64_t>{n1->objectID(), n5->objectID()}));
    EXPECT_EQ(ids(fetch("Note")), (std::vector<std::int64_t>{n1->objectID(), n2->objectID(), n3->objectID(),
                                                             n5->objectID()}));
}

TEST_F(FetchTest, SortingIsStableWithAbsentValuesFirstAscending) {
    auto n5 = note(9.0f, 200.0);  // ties with n2 on date
    auto order = [&](bool ascending) { return ids(fetch("Note", {}, {}, "date", ascending)); };
    // In date order this is none, 100, 200, 200, 300. The descending list is not simply this one
    // reversed: n2 stays ahead of n5 both ways, since ties keep their insertion order.
    EXPECT_EQ(order(true), (std::vector<std::int64_t>{n3->objectID(), n1->objectID(), n2->objectID(),
                                                      n5->objectID(), n4->objectID()}));
    EXPECT_EQ(order(false), (std::vector<std::int64_t>{n4->objectID(), n2->objectID(), n5->objectID(),
                                                       n1->objectID(), n3->objectID()}));
    // The filter drops n1 at 100 and n3 without a date, which leaves 200, 200 and 300. An empty
    // result gives 0 instead of an index past the end, so a wrong answer shows up as a failed
    // comparison.
    auto first = [&](bool ascending) {
        auto r = fetch("Note", "date >= %@", {fnd::Date(150.0)}, "date", ascending, true);
        return r.empty() ? std::int64_t{0} : r[0]->objectID();
    };
    EXPECT_EQ(first(true), n2->objectID());  // earliest inserted of the tie
    EXPECT_EQ(first(false), n4->objectID());
    // Now all three candidates tie at 200, and even the descending order has to fall back on the
    // one inserted first.
    n4->setValueForKey("date", fnd::Date(200.0));
    EXPECT_EQ(first(false), n2->objectID());
    // Sorting also follows a path. Neither n4 nor n5 has a shelf, so both sort as absent, and n4
    // leads as the older of the two.
    EXPECT_EQ(ids(fetch("Note", {}, {}, "shelf.open", true)).front(), n4->objectID());
    EXPECT_TRUE(fetch("Note", "date > %@", {fnd::Date(1e6)}, "date", true, true).empty());
}

TEST_F(FetchTest, ConvenienceCallsWorkByClass) {
    auto n5 = store::createEntity<Note>();
    ASSERT_TRUE(n5);
    n5->setValueForKey("date", fnd::Date(50.0));
    n5->setValueForKey("shelf", s2);
    // The four notes from SetUp plus the new one, none of them saved.
    EXPECT_EQ(ids(store::findAll<Note>()).size(), 5u);
    EXPECT_EQ(ids(store::findByAttribute<Note>("flag", false)), (std::vector<std::int64_t>{n2->objectID()}));
    EXPECT_EQ(ids(store::findByAttribute<Note>("shelf", s2)),
              (std::vector<std::int64_t>{n2->objectID(), n5->objectID()}));
    EXPECT_EQ(store::findFirstByAttribute<Note>("flag", true)->objectID(), n1->objectID());
    EXPECT_EQ(store::findFirstByAttribute<Note>("count", 77), nullptr);
    EXPECT_EQ(ids(store::findAllWithPredicate<Note>("date < %@", {fnd::Date(150.0)})),
              (std::vector<std::int64_t>{n1->objectID(), n5->objectID()}));
    // The same two matches as just above, but by date: n5 at 50 now comes before n1 at 100.
    EXPECT_EQ(ids(store::findAllSortedBy<Note>("date", true, "date < %@", {fnd::Date(150.0)})),
              (std::vector<std::int64_t>{n5->objectID(), n1->objectID()}));
    // Shelf s2 holds n2 at 200 and n5 at 50, so the latest is n2 and the earliest, asked for next,
    // is n5.
    EXPECT_EQ(store::findFirstWithPredicateSortedBy<Note>("shelf == %@", "date", false, {s2})->objectID(),
              n2->objectID());
    EXPECT_EQ(store::findFirstWithPredicateSortedBy<Note>("shelf == %@", "date", true, {s2})->objectID(),
              n5->objectID());
}

TEST_F(FetchTest, MalformedOrMisusedPredicatesAreProgrammingErrorsNamingTheFormat) {
    // The rows down to "%@ == %@" fail on their wording alone: a missing operand, an unsupported
    // operator or placeholder, or no key at all. Those after it are well formed and fail on an
    // unknown key, the number of arguments or their types.
    const std::vector<std::pair<std::string, std::vector<Value>>> cases = {
        {"date >", {}},
        {"date > %@ AND", {fnd::Date(1.0)}},
        {"AND date > %@", {fnd::Date(1.0)}},
        {"date = %@", {fnd::Date(1.0)}},
        {"date != %@", {fnd::Date(1.0)}},
        {"date > %d", {fnd::Date(1.0)}},
        {"date %@", {fnd::Date(1.0)}},
        {"date > %@ OR count > %@", {fnd::Date(1.0), 1}},
        {"%@ == %@", {1, 1}},
        {"colour == %@", {1}},                      // no such key
        {"shelf.rank.x == %@", {1}},                // an attribute has no keys
        {"date > %@", {}},                          // too few arguments
        {"date > %@", {fnd::Date(1.0), 2}},         // too many
        {"date > %@", {2.0}},                       // a date compared with a number
        {"weight > %@", {fnd::Date(1.0)}},          // and the other way round
        {"shelf > %@", {ManagedObjectPtr()}},       // objects have no order
        {"shelf == YES", {}},
    };
    for (const auto& [format, args] : cases) {
        try {
            // Reaching the next line means nothing was thrown. ADD_FAILURE records that and lets
            // the loop go on to the remaining formats.
            fetch("Note", format, args);
            ADD_FAILURE() << "accepted: " << format;
        } catch (const std::logic_error& e) {
            // The message must quote the format, so that whoever reads the error can search the
            // source for the predicate at fault.
            EXPECT_NE(std::string(e.what()).find("\"" + format + "\""), std::string::npos) << e.what();
        }
    }
    // An empty format is an error when a predicate is asked for directly, whereas a fetch request
    // with an empty format simply has no filter.
    EXPECT_THROW(store::Predicate::withFormat(""), std::logic_error);
    EXPECT_THROW(fetch("Note", {}, {}, "notes"), std::logic_error);  // unknown sort key
    EXPECT_THROW(fetch("Note", {}, {}, "shelf"), std::logic_error);  // sorting by an object
    EXPECT_THROW(fetch("Nothing"), std::logic_error);
    EXPECT_THROW(n1->setValueForKey("date", 3.0f), std::logic_error);
    EXPECT_THROW(n1->setValueForKey("shelf", n2), std::logic_error);  // wrong entity
    // Unknown keys throw even when reading, unlike a deleted object, whose known keys read as nil.
    EXPECT_THROW(n1->valueForKey("colour"), std::logic_error);
}

// --- Where the store lives, and damaged files ----------------------------------------------

class DefaultStoreTest : public ::testing::Test {
protected:
    // Does not open the store, because most of these tests first put a file in its way.
    void SetUp() override {
        store::closeDefaultStore();
        home = test::makeFreshHome();
        library = home / "Library" / "CoreDataStore.sqlite";
    }
    void TearDown() override { store::closeDefaultStore(); }

    // Saves one plain "User" of the bundle's model and closes the store.
    void saveOneUser() {
        ASSERT_TRUE(store::setupDefaultStore());
        store::defaultContext().insertNewObject("User")->setValueForKey("weight", 70.0f);
        ASSERT_TRUE(store::saveDefaultContext());
        store::closeDefaultStore();
    }
    // Stands before users() because a deduced return type must be known where the function is
    // called.
    static auto all(const char* entity) {
        store::FetchRequest r;
        r.entity = entity;
        return store::defaultContext().executeFetchRequest(r);
    }
    std::size_t users() { return all("User").size(); }

    fs::path home;
    fs::path library;
};

TEST_F(DefaultStoreTest, CreatedInLibraryAndPreferredFromDocuments) {
    // The fresh home has no Library folder, so the setup inside saveOneUser() has to create the
    // folder as well as the file.
    ASSERT_FALSE(fs::exists(home / "Library"));
    saveOneUser();
    EXPECT_TRUE(fs::exists(library));
    EXPECT_FALSE(fs::exists(home / "Documents" / "CoreDataStore.sqlite"));

    // A store in Documents wins over the one in Library.
    fs::create_directories(home / "Documents");
    fs::rename(library, home / "Documents" / "CoreDataStore.sqlite");
    // SQLite finds these side files by the name of the database, so they have to move along with
    // it. A clean close may have removed them already, hence the check.
    for (const char* s : {"-wal", "-shm"})
        if (fs::exists(library.string() + s))
            fs::rename(library.string() + s, (home / "Documents" / "CoreDataStore.sqlite").string() + s);
    saveOneUser();
    EXPECT_FALSE(fs::exists(library));
    ASSERT_TRUE(store::setupDefaultStore());
    EXPECT_EQ(store::defaultContext().storePath(), home / "Documents" / "CoreDataStore.sqlite");
    // Two users mean that the second save joined the moved file. A new store in its place would
    // hold one.
    EXPECT_EQ(users(), 2u);
}

TEST_F(DefaultStoreTest, BundleModelDefaultsApplyToNewObjects) {
    ASSERT_TRUE(store::setupDefaultStore());
    auto user = store::defaultContext().insertNewObject("User");
    EXPECT_EQ(std::get<bool>(user->valueForKey("active")), true);
    EXPECT_TRUE(store::isNil(user->valueForKey("weight")));
}

TEST_F(DefaultStoreTest, AFileThatIsNotADatabaseIsMovedAsideAndANewStoreCreated) {
    const std::string garbage = "these are somebody's bytes, not a database\n";
    writeFile(library, garbage);
    // A journal left under the old name would be taken for that of the new database, so it has to
    // be moved aside with the file it belongs to.
    writeFile(library.string() + "-wal", "stale journal");
    fnd::LogCapture log;
    ASSERT_TRUE(store::setupDefaultStore());
    const fs::path aside = library.string() + ".damaged";
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find(aside.string()), std::string::npos) << log.lines()[0];
    EXPECT_EQ(readFile(aside), garbage);
    EXPECT_EQ(readFile(aside.string() + "-wal"), "stale journal");
    EXPECT_EQ(users(), 0u);
    store::closeDefaultStore();
    saveOneUser();
    ASSERT_TRUE(store::setupDefaultStore());
    EXPECT_EQ(users(), 1u);
    store::closeDefaultStore();

    // A second damaged file never overwrites the first one kept aside.
    writeFile(library, "more garbage");
    // Clears away any journal still there, so that the second case is about the main file alone.
    // Removing a file that does not exist is not an error here.
    fs::remove(library.string() + "-wal");
    ASSERT_TRUE(store::setupDefaultStore());
    EXPECT_EQ(readFile(aside), garbage);
    // The plain ".damaged" name is taken, so the second file gets a numbered one.
    EXPECT_EQ(readFile(library.string() + ".damaged-2"), "more garbage");
}

TEST_F(DefaultStoreTest, ACorruptDatabaseIsMovedAsideWithItsBytesKept) {
    ASSERT_TRUE(store::setupDefaultStore());
    // Enough rows to spread the database over several pages; the size check further down makes
    // sure there is something past the first 4096 bytes to overwrite.
    for (int i = 0; i < 2000; ++i)
        store::defaultContext().insertNewObject("Drink")->setValueForKey("date", fnd::Date(i));
    ASSERT_TRUE(store::saveDefaultContext());
    store::closeDefaultStore();
    // Were pages still waiting in the journal, overwriting the main file might not harm the data
    // at all.
    ASSERT_FALSE(fs::exists(library.string() + "-wal")) << "closing checkpoints the journal";
    std::string bytes = readFile(library);
    ASSERT_GT(bytes.size(), 3 * 4096u);
    // The first 4096 bytes, SQLite's file header among them, stay as they were. The file still
    // passes for a database, and the damage lies further in.
    for (std::size_t i = 4096; i < bytes.size(); ++i) bytes[i] = static_cast<char>(0xA5);
    writeFile(library, bytes);
    fnd::LogCapture log;
    ASSERT_TRUE(store::setupDefaultStore());
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("moved to"), std::string::npos) << log.lines()[0];
    EXPECT_EQ(readFile(library.string() + ".damaged"), bytes);
    EXPECT_TRUE(all("Drink").empty());
}

// Its rows come across as far as their columns match by name and type: the text where a
// weight should be reads as no weight.
TEST_F(DefaultStoreTest, ADatabaseOfAnotherLayoutIsMovedAside) {
    // SQLite creates a missing database file but not a missing folder.
    fs::create_directories(library.parent_path());
    execSql(library, "CREATE TABLE User (pk INTEGER PRIMARY KEY, weight TEXT, active INTEGER);"
                     "INSERT INTO User VALUES (1, 'x', 1);");
    fnd::LogCapture log;
    ASSERT_TRUE(store::setupDefaultStore());
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("does not match the data model"), std::string::npos) << log.lines()[0];
    EXPECT_NE(log.lines()[0].find("1 User, 0 Drink and 0 Session rows"), std::string::npos) << log.lines()[0];
    EXPECT_TRUE(fs::exists(library.string() + ".damaged"));
    // The local name hides the member function from this point on, even within its own
    // initialiser, so the call needs this->.
    auto all = this->all("User");
    ASSERT_EQ(all.size(), 1u);
    EXPECT_TRUE(store::isNil(all[0]->valueForKey("weight")));
    EXPECT_EQ(std::get<bool>(all[0]->valueForKey("active")), true);
}

TEST_F(DefaultStoreTest, LinksToMissingRowsReadAsNoneWithOneLogLine) {
    ASSERT_TRUE(store::setupDefaultStore());
    auto user = store::defaultContext().insertNewObject("User");
    auto drink = store::defaultContext().insertNewObject("Drink");
    drink->setValueForKey("user", user);
    ASSERT_TRUE(store::saveDefaultContext());
    store::closeDefaultStore();
    // Written straight into the closed file, since a link can't be set to an object that does not
    // exist. With one user and one drink saved, no row has the number 999.
    execSql(library, "UPDATE \"Drink\" SET \"user\" = 999");
    fnd::LogCapture log;
    ASSERT_TRUE(store::setupDefaultStore());
    EXPECT_EQ(log.matching("missing objects").size(), 1u);
    auto drinks = all("Drink");
    ASSERT_EQ(drinks.size(), 1u);
    EXPECT_TRUE(store::isNil(drinks[0]->valueForKey("user")));
}

// The missing row's number stays written in the untouched drink's row, so a new object must
// never take it: at the next launch the drink would belong to that unrelated object.
TEST_F(DefaultStoreTest, ANewObjectNeverTakesTheNumberOfAMissingLinkedRow) {
    ASSERT_TRUE(store::setupDefaultStore());
    auto user = store::defaultContext().insertNewObject("User");
    auto drink = store::defaultContext().insertNewObject("Drink");
    drink->setValueForKey("user", user);
    ASSERT_TRUE(store::saveDefaultContext());
    store::closeDefaultStore();
    // The drink (pk 2) points at pk 3, one past every row that is left.
    execSql(library, "DELETE FROM \"User\"; UPDATE \"Drink\" SET \"user\" = 3");
    ASSERT_TRUE(store::setupDefaultStore());
    // Two rows were written, so taking the highest number left and adding one would give 3, the
    // very number the drink's row still holds.
    store::defaultContext().insertNewObject("User")->setValueForKey("weight", 70.0f);
    ASSERT_TRUE(store::saveDefaultContext());
    store::closeDefaultStore();
    // The mistake would show only after this second opening. In the run before, the drink's link
    // had already been read as none, and its row was not rewritten.
    ASSERT_TRUE(store::setupDefaultStore());
    ASSERT_EQ(users(), 1u);
    auto drinks = all("Drink");
    ASSERT_EQ(drinks.size(), 1u);
    EXPECT_TRUE(store::isNil(drinks[0]->valueForKey("user")));
}

// A file where the folder should be: nothing can be saved until it is gone, and the run's
// failed saves add no line to the one at launch.
TEST_F(DefaultStoreTest, AnUnmakeableFolderKeepsChangesInMemoryUntilTheStoreCanBeMade) {
    writeFile(home / "Library", "a file where the folder should be");
    fnd::LogCapture log;
    // False means that the store could not be made, yet the default context is usable afterwards:
    // the insert and the fetch below both work on it.
    EXPECT_FALSE(store::setupDefaultStore());
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("changes are kept in memory until it can be saved"), std::string::npos)
        << log.lines()[0];
    store::defaultContext().insertNewObject("User")->setValueForKey("weight", 70.0f);
    EXPECT_EQ(users(), 1u);
    // Drops the line from the launch, so that the check after the loop sees just what the three
    // failed saves add.
    log.clear();
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(store::saveDefaultContext());
    EXPECT_TRUE(log.lines().empty());
    EXPECT_TRUE(store::defaultContext().hasChanges());

    fs::remove(home / "Library");
    // The save itself makes the folder and the store now that the way is clear, without another
    // setup call. The user inserted earlier goes into it.
    EXPECT_TRUE(store::saveDefaultContext());
    EXPECT_EQ(log.matching("again").size(), 1u);
    EXPECT_FALSE(store::defaultContext().hasChanges());
    store::closeDefaultStore();
    ASSERT_TRUE(store::setupDefaultStore());
    ASSERT_EQ(users(), 1u);
    EXPECT_EQ(std::get<float>(all("User")[0]->valueForKey("weight")), 70.0f);
}

// --- Model files ---------------------------------------------------------------------------

TEST(ModelFiles, TheBundlesFilesMergeAndABadOneIsSkippedWithOneLogLine) {
    const fs::path bundle = test::makeFreshHome() / "bundle";
    writeFile(bundle / "model" / "a.json",
              R"({"entities": [{"name": "Box", "attributes": [{"name": "full", "type": "bool", "default": true}],
                  "relationships": [{"name": "lid", "destination": "Lid", "inverse": "box"}]},
                 {"name": "Lid", "relationships": [{"name": "box", "destination": "Box", "inverse": "lid"}]}]})");
    // The attribute has no type, which makes the whole file invalid.
    writeFile(bundle / "model" / "b.json", R"({"entities": [{"name": "Broken", "attributes": [{"name": "x"}]}]})");
    writeFile(bundle / "model" / "c.json", R"({"entities": [{"name": "Cup", "relationships":
                  [{"name": "boxes", "destination": "Box", "toMany": true}]}]})");  // to-many without inverse
    writeFile(bundle / "model" / "d.json", R"({"entities": [{"name": "Dot", "attributes":
                  [{"name": "at", "type": "date"}]}]})");
    writeFile(bundle / "model" / "notes.txt", "not a model");
    // The bundle is shared by the whole process, so its path is put back straight after the merge.
    // No fatal assertion stands between the two calls that could return early and leave later
    // tests with this folder.
    const fs::path previous = fnd::Bundle::main().resourcesPath();
    fnd::Bundle::main().setResourcesPath(bundle);
    fnd::LogCapture log;
    auto model = store::Model::mergedModelsOfBundle();
    fnd::Bundle::main().setResourcesPath(previous);
    // One line for each of the two bad files. The text file in the same folder is passed over
    // without a word.
    EXPECT_EQ(log.lines().size(), 2u);
    EXPECT_EQ(log.matching("b.json").size(), 1u);
    EXPECT_EQ(log.matching("c.json").size(), 1u);
    std::vector<std::string> names;
    for (const auto& e : model->entities()) names.push_back(e.name);
    // Entities come in order of file name, then in their order within the file. Broken and Cup are
    // absent, and d.json is still read after the two failures before it.
    EXPECT_EQ(names, (std::vector<std::string>{"Box", "Lid", "Dot"}));

    // One-to-one relationships keep both sides in step too.
    store::closeDefaultStore();
    ASSERT_TRUE(store::setupDefaultStore(model, test::home() / "Library" / "CoreDataStore.sqlite"));
    auto& c = store::defaultContext();
    auto box1 = c.insertNewObject("Box"), box2 = c.insertNewObject("Box"), lid = c.insertNewObject("Lid");
    EXPECT_EQ(std::get<bool>(box1->valueForKey("full")), true);
    box1->setValueForKey("lid", lid);
    // A lid has room for one box, so giving it to box2 must also clear it on box1, an object that
    // this call does not mention.
    box2->setValueForKey("lid", lid);
    EXPECT_TRUE(store::isNil(box1->valueForKey("lid")));
    EXPECT_EQ(std::get<ManagedObjectPtr>(lid->valueForKey("box")), box2);
    ASSERT_TRUE(store::saveDefaultContext());
    store::closeDefaultStore();
    ASSERT_TRUE(store::setupDefaultStore(model, test::home() / "Library" / "CoreDataStore.sqlite"));
    store::FetchRequest r;
    r.entity = "Lid";
    auto lids = store::defaultContext().executeFetchRequest(r);
    ASSERT_EQ(lids.size(), 1u);
    // The reloaded box is a new object, so the comparison is by ID; the old box2 still answers its
    // own.
    EXPECT_EQ(std::get<ManagedObjectPtr>(lids[0]->valueForKey("box"))->objectID(), box2->objectID());
    // There is no fixture here to close the store afterwards.
    store::closeDefaultStore();
}

}  // namespace
