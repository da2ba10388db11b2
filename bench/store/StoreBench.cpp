// The object store against plain SQLite doing the same work: saving new drinks, opening a
// full store into the context, and the session rebuild's most frequent fetch.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bench/support/TimesReporter.h"
#include "model/Drink.h"
#include "model/Session.h"
#include "model/User.h"
#include "platform/foundation/AppFolders.h"
#include "platform/foundation/Bundle.h"
#include "platform/store/CoreData.h"

namespace fs = std::filesystem;

namespace {

// The counts set the proportions of the full store: ten drinks per user, three drinks per session,
// and three or four sessions per user. kNewDrinks is the batch that one iteration of the save
// benchmarks writes.
constexpr int kUsers = 300, kDrinks = 3000, kSessions = 1000, kNewDrinks = 1000;
constexpr double kStart = 820497600.0;

// Holds the temporary folder. main sets it before any benchmark runs, and every store file lies
// below it.
fs::path& folder() {
    static fs::path f;
    return f;
}

std::shared_ptr<const store::Model> model() {
    // Merged once and then shared. The benchmarks reach it before their timed loops, directly or
    // through fullStore, so the open figure does not include loading the model.
    static auto m = store::Model::mergedModelsOfBundle();
    return m;
}

void removeStore(const fs::path& file) {
    // In WAL mode SQLite keeps recent commits in the -wal file and its index in -shm. Both must go
    // with the main file, or a leftover log could meet a new database of the same name. A file
    // that does not exist is no error for fs::remove.
    for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(file.string() + suffix);
}

void check(int rc, sqlite3* db, const char* what) {
    // SQLITE_ROW and SQLITE_DONE are the normal results of sqlite3_step, so they pass as well as
    // SQLITE_OK. Anything else ends the program, because a baseline with failed statements would
    // give a meaningless ratio.
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "%s: %s\n", what, sqlite3_errmsg(db));
        std::abort();
    }
}

// The store used by the open and fetch benchmarks: 300 periods, 3 000 drinks, 1 000 sessions.
fs::path fullStore() {
    static fs::path file;
    // Later calls return the finished file at once. The store is closed on return in either case
    // of a first build, so callers open the file themselves.
    if (!file.empty()) return file;
    file = folder() / "full" / "CoreDataStore.sqlite";
    removeStore(file);
    store::closeDefaultStore();
    store::setupDefaultStore(model(), file);
    std::vector<std::shared_ptr<User>> users;
    for (int u = 0; u < kUsers; ++u) {
        auto user = store::createEntity<User>();
        user->setWeight(60.0f + static_cast<float>(u % 40));
        user->setHeight(1.6f + static_cast<float>(u % 30) / 100.0f);
        user->setAge(20.0f + static_cast<float>(u % 50));
        user->setMale(u % 2 == 0);
        // Only the last user is active; the other 299 are past periods.
        user->setActive(u == kUsers - 1);
        user->setCreationDate(fnd::Date(kStart + u * 86400.0));
        users.push_back(user);
    }
    std::vector<std::shared_ptr<Session>> sessions;
    for (int s = 0; s < kSessions; ++s) {
        auto session = store::createEntity<Session>();
        // Multiplying before dividing spreads the sessions evenly in integer arithmetic: s = 3
        // gives 900 / 1000 = 0, s = 4 gives 1, and s = 999 gives 299, the last user. Dividing
        // first would give 0 for every s.
        session->setUser(users[static_cast<std::size_t>(s * kUsers / kSessions)]);
        session->setGrade(1 + s % 7);
        session->setStartDate(fnd::Date(kStart + s * 25920.0));
        sessions.push_back(session);
    }
    for (int d = 0; d < kDrinks; ++d) {
        auto drink = store::createEntity<Drink>();
        // Drinks are 8 640 s apart, so three of them fill the 25 920 s between session starts, and
        // drink 3 * s comes a quarter of a second after the start of session s. The quarter also
        // gives every stored date a fractional part.
        drink->setDate(fnd::Date(kStart + d * 8640.0 + 0.25));
        drink->setAmount(4.0f + static_cast<float>(d % 5) * 8.0f);
        drink->setAlcoholContent(0.05f + static_cast<float>(d % 4) * 0.1f);
        drink->setType(d % 5);
        drink->setHasImportantChanges(false);
        drink->setUser(users[static_cast<std::size_t>(d * kUsers / kDrinks)]);
        drink->setSession(sessions[static_cast<std::size_t>(d * kSessions / kDrinks)]);
    }
    if (!store::saveDefaultContext()) std::abort();
    store::closeDefaultStore();
    return file;
}

// --- Save 1 000 new drinks ----------------------------------------------------------------

void BM_SaveNewDrinks_Store(benchmark::State& state) {
    const fs::path file = folder() / "save-store" / "CoreDataStore.sqlite";
    // The library may call a benchmark function several times while it settles on an iteration
    // count, so each call starts from an empty file.
    removeStore(file);
    store::closeDefaultStore();
    store::setupDefaultStore(model(), file);
    auto user = store::createEntity<User>();
    // Saves the user ahead of the loop, so that the first timed save holds only drinks.
    store::saveDefaultContext();
    double t = kStart;
    for (auto _ : state) {
        for (int i = 0; i < kNewDrinks; ++i) {
            auto drink = store::createEntity<Drink>();
            // t runs on through all iterations, so no two drinks share a date. The plain SQLite
            // side counts in the same way.
            drink->setDate(fnd::Date(t += 60.0));
            drink->setType(i % 5);
            drink->setAmount(33.0f);
            drink->setAlcoholContent(0.052f);
            drink->setUser(user);
        }
        if (!store::saveDefaultContext()) state.SkipWithError("save failed");
    }
    store::closeDefaultStore();
}
BENCHMARK(BM_SaveNewDrinks_Store)->Unit(benchmark::kMillisecond);

void BM_SaveNewDrinks_PlainSqlite(benchmark::State& state) {
    const fs::path file = folder() / "save-plain" / "CoreDataStore.sqlite";
    fs::create_directories(file.parent_path());
    removeStore(file);
    sqlite3* db = nullptr;
    check(sqlite3_open(file.c_str(), &db), db, "open");
    // With synchronous=FULL the write-ahead log is synced at every commit, so each iteration below
    // pays for one durable commit of 1 000 rows.
    check(sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;"
                           "CREATE TABLE Drink (pk INTEGER PRIMARY KEY, date REAL, amount INTEGER, "
                           "alcoholContent INTEGER, type INTEGER, hasImportantChanges INTEGER, session INTEGER, "
                           "user INTEGER)",
                       nullptr, nullptr, nullptr),
          db, "schema");
    sqlite3_stmt* insert = nullptr;
    // One statement is prepared outside the loop and reused, so the baseline pays for parsing the
    // SQL once and not per row.
    check(sqlite3_prepare_v2(db, "INSERT INTO Drink VALUES (?, ?, ?, ?, ?, ?, ?, ?)", -1, &insert, nullptr), db,
          "prepare");
    std::int64_t pk = 1;
    double t = kStart;
    for (auto _ : state) {
        // One transaction holds the whole batch, as one save does on the store side. Without it
        // every insert would commit, and sync, on its own.
        check(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), db, "begin");
        for (int i = 0; i < kNewDrinks; ++i) {
            // The key continues across iterations because the table keeps its rows: the first
            // batch takes 1 to 1000, the second 1001 to 2000. Starting again at 1 would violate
            // the primary key.
            sqlite3_bind_int64(insert, 1, pk++);
            sqlite3_bind_double(insert, 2, t += 60.0);
            // Floats are stored as integers holding their bit pattern, the form floatAt reads
            // back: 0x42040000 is 33.0f, the amount set on the store side.
            sqlite3_bind_int64(insert, 3, 0x42040000);
            sqlite3_bind_int64(insert, 4, 0x3d54fdf4);
            sqlite3_bind_int(insert, 5, i % 5);
            sqlite3_bind_int(insert, 6, 1);
            sqlite3_bind_null(insert, 7);
            sqlite3_bind_int64(insert, 8, 1);
            check(sqlite3_step(insert), db, "insert");
            // A statement that has been stepped must be reset before it takes new bindings. Old
            // bindings survive a reset, but all eight are set again for each row.
            sqlite3_reset(insert);
        }
        check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, "commit");
    }
    // Finalized before the close, since sqlite3_close refuses a connection that still has open
    // statements.
    sqlite3_finalize(insert);
    sqlite3_close(db);
}
BENCHMARK(BM_SaveNewDrinks_PlainSqlite)->Unit(benchmark::kMillisecond);

// --- Open a full store into the context ---------------------------------------------------

void BM_OpenStore_Store(benchmark::State& state) {
    const fs::path file = fullStore();
    for (auto _ : state) {
        store::setupDefaultStore(model(), file);
        benchmark::DoNotOptimize(&store::defaultContext());
        // Closing is part of the timed work, as sqlite3_close is in the plain version.
        store::closeDefaultStore();
    }
    // Opens the file once more outside the timing, to show in the counter how many drinks the
    // store really delivers.
    store::setupDefaultStore(model(), file);
    state.counters["drinks"] = static_cast<double>(store::findAll<Drink>().size());
    store::closeDefaultStore();
}
BENCHMARK(BM_OpenStore_Store)->Unit(benchmark::kMillisecond);

// Columns that may be null are optionals, so that a missing value stays distinct from 0 or false.
// The row key needs none.
struct PlainUser {
    std::int64_t pk;
    std::optional<float> weight, height, age;
    std::optional<bool> male, active;
    std::optional<double> creationDate;
};
struct PlainDrink {
    std::int64_t pk;
    std::optional<double> date;
    std::optional<float> amount, alcoholContent;
    std::optional<int> type;
    std::optional<bool> hasImportantChanges;
    std::int64_t session, user;
};
struct PlainSession {
    std::int64_t pk;
    std::optional<int> grade;
    std::optional<double> startDate;
    std::int64_t user;
};

std::optional<float> floatAt(sqlite3_stmt* s, int c) {
    // The type has to be checked first, because SQLite reads a null column as 0. The cast then
    // keeps the low 32 bits, which are the float's pattern: 0x42700000 becomes 60.0f.
    if (sqlite3_column_type(s, c) == SQLITE_NULL) return std::nullopt;
    auto bits = static_cast<std::uint32_t>(sqlite3_column_int64(s, c));
    return std::bit_cast<float>(bits);
}
std::optional<double> realAt(sqlite3_stmt* s, int c) {
    if (sqlite3_column_type(s, c) == SQLITE_NULL) return std::nullopt;
    return sqlite3_column_double(s, c);
}
std::optional<int> intAt(sqlite3_stmt* s, int c) {
    if (sqlite3_column_type(s, c) == SQLITE_NULL) return std::nullopt;
    return sqlite3_column_int(s, c);
}

void BM_OpenStore_PlainSqlite(benchmark::State& state) {
    const fs::path file = fullStore();
    for (auto _ : state) {
        sqlite3* db = nullptr;
        // Without SQLITE_OPEN_CREATE a missing file is an error and not a new, empty database.
        check(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), db, "open");
        check(sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;", nullptr, nullptr, nullptr), db,
              "pragmas");
        std::vector<PlainUser> users;
        std::vector<PlainDrink> drinks;
        std::vector<PlainSession> sessions;
        // One read transaction around the three queries gives them the same snapshot and spares a
        // lock and unlock for each.
        check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db, "begin");
        sqlite3_stmt* s = nullptr;
        check(sqlite3_prepare_v2(db,
                                 "SELECT pk, weight, height, age, male, active, creationDate FROM User ORDER BY pk",
                                 -1, &s, nullptr),
              db, "users");
        while (sqlite3_step(s) == SQLITE_ROW) {
            // SQLite has no boolean type, so the flags arrive as integers and are turned into
            // bools below, with null kept as null.
            std::optional<int> male = intAt(s, 4), active = intAt(s, 5);
            users.push_back({sqlite3_column_int64(s, 0), floatAt(s, 1), floatAt(s, 2), floatAt(s, 3),
                             male ? std::optional<bool>(*male != 0) : std::nullopt,
                             active ? std::optional<bool>(*active != 0) : std::nullopt, realAt(s, 6)});
        }
        sqlite3_finalize(s);
        check(sqlite3_prepare_v2(db,
                                 "SELECT pk, date, amount, alcoholContent, type, hasImportantChanges, session, user "
                                 "FROM Drink ORDER BY pk",
                                 -1, &s, nullptr),
              db, "drinks");
        while (sqlite3_step(s) == SQLITE_ROW) {
            std::optional<int> flag = intAt(s, 5);
            drinks.push_back({sqlite3_column_int64(s, 0), realAt(s, 1), floatAt(s, 2), floatAt(s, 3), intAt(s, 4),
                              flag ? std::optional<bool>(*flag != 0) : std::nullopt, sqlite3_column_int64(s, 6),
                              sqlite3_column_int64(s, 7)});
        }
        sqlite3_finalize(s);
        check(sqlite3_prepare_v2(db, "SELECT pk, grade, startDate, user FROM Session ORDER BY pk", -1, &s, nullptr),
              db, "sessions");
        while (sqlite3_step(s) == SQLITE_ROW)
            sessions.push_back({sqlite3_column_int64(s, 0), intAt(s, 1), realAt(s, 2), sqlite3_column_int64(s, 3)});
        sqlite3_finalize(s);
        check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, "commit");
        benchmark::DoNotOptimize(drinks.data());
        sqlite3_close(db);
    }
}
BENCHMARK(BM_OpenStore_PlainSqlite)->Unit(benchmark::kMillisecond);

// --- The rebuild's fetch ------------------------------------------------------------------

void BM_FetchUserDrinksAfterDateSorted(benchmark::State& state) {
    store::setupDefaultStore(model(), fullStore());
    auto users = store::findAll<User>();
    auto user = users[users.size() / 2];
    // Takes the fourth of the user's ten drinks. The query asks for strictly later dates, so six
    // should be found. This relies on the user having at least four drinks and on the fourth
    // having a date.
    const fnd::Date after = *user->drinksSortedByDate()[3]->date();
    std::size_t found = 0;
    for (auto _ : state) {
        auto drinks = store::findAllSortedBy<Drink>("date", true, "user == %@ AND date > %@", {user, after});
        found = drinks.size();
        benchmark::DoNotOptimize(drinks.data());
    }
    state.counters["found"] = static_cast<double>(found);
    store::closeDefaultStore();
}
BENCHMARK(BM_FetchUserDrinksAfterDateSorted)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    // A writable array and not a pointer to a literal, because mkdtemp fills in the name in place.
    char templ[] = "/tmp/nykter-store-bench-XXXXXX";
    if (!mkdtemp(templ)) return 1;
    folder() = templ;
    fnd::AppFolders::setHome(folder());
    fnd::Bundle::main().setResourcesPath(NYKTER_SOURCE_RESOURCES);
    benchmark::Initialize(&argc, argv);
    // Each store figure as a ratio to its plain SQLite baseline of the same run.
    benchsupport::TimesReporter reporter([](const benchsupport::TimesReporter::Times& times) {
        // Builds both benchmark names from the common stem. Both sides report in milliseconds, so
        // the quotient has no unit: 6 ms against 3 ms prints 2.00. If a filter left one of them
        // out or it failed, no line is printed.
        for (const char* name : {"BM_SaveNewDrinks", "BM_OpenStore"})
            if (auto t = benchsupport::TimesReporter::pair(times, std::string(name) + "_Store",
                                                           std::string(name) + "_PlainSqlite"))
                std::printf("%s: store / plain SQLite = %.2f (goal: within 3)\n", name, t->first / t->second);
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // The store is closed before its folder is deleted. The error code overload keeps a failed
    // cleanup from throwing.
    store::closeDefaultStore();
    std::error_code ec;
    fs::remove_all(folder(), ec);
    return 0;
}
