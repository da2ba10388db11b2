// Opening stores that are damaged, unreadable or unwritable, as a person's phone may hold
// them: what the app then shows, what it keeps, and what reaches the file later.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "platform/foundation/Log.h"
#include "platform/store/CoreData.h"
#include "tests/platform/store/StoreFiles.h"
#include "tests/support/TestEnv.h"

namespace fs = std::filesystem;
using store::ManagedObjectPtr;
using test::execSql;
using test::readFile;
using test::writeFile;

namespace {

struct DrinkValues {
    double date = 0;
    float amount = 0;
    std::int64_t user = 0;
    bool operator==(const DrinkValues&) const = default;
    friend void PrintTo(const DrinkValues& v, std::ostream* os) {
        *os << "{date " << v.date << ", " << v.amount << " cl, user " << v.user << "}";
    }
};

bool contains(const std::string& line, const std::string& text) { return line.find(text) != std::string::npos; }

class StoreFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        store::closeDefaultStore();
        home = test::makeFreshHome();
        library = home / "Library" / "CoreDataStore.sqlite";
        documents = home / "Documents" / "CoreDataStore.sqlite";
    }
    void TearDown() override { store::closeDefaultStore(); }

    static std::vector<ManagedObjectPtr> all(const char* entity) {
        store::FetchRequest r;
        r.entity = entity;
        return store::defaultContext().executeFetchRequest(r);
    }
    static ManagedObjectPtr addDrink(const ManagedObjectPtr& user, double date, float amount) {
        auto drink = store::defaultContext().insertNewObject("Drink");
        drink->setValueForKey("date", fnd::Date(date));
        drink->setValueForKey("amount", amount);
        if (user) drink->setValueForKey("user", user);
        return drink;
    }
    // Saves one user with `drinks` drinks into the store at `file` and closes it, or leaves
    // it open when asked. The drinks' values by pk.
    std::map<std::int64_t, DrinkValues> saveStore(const fs::path& file, int drinks, bool close = true) {
        EXPECT_TRUE(store::setupDefaultStore(store::Model::mergedModelsOfBundle(), file));
        auto user = store::defaultContext().insertNewObject("User");
        user->setValueForKey("weight", 70.0f);
        for (int i = 0; i < drinks; ++i) addDrink(user, 1000.0 * i, 4.0f + static_cast<float>(i % 7));
        EXPECT_TRUE(store::saveDefaultContext());
        auto values = drinkValues();
        if (close) store::closeDefaultStore();
        return values;
    }
    // Every drink of the open store.
    static std::map<std::int64_t, DrinkValues> drinkValues() {
        std::map<std::int64_t, DrinkValues> out;
        for (const auto& d : all("Drink")) {
            DrinkValues v;
            v.date = std::get<fnd::Date>(d->valueForKey("date")).timeIntervalSinceReferenceDate();
            const auto amount = d->valueForKey("amount"), user = d->valueForKey("user");
            if (auto* a = std::get_if<float>(&amount)) v.amount = *a;
            if (auto* u = std::get_if<ManagedObjectPtr>(&user); u && *u) v.user = (*u)->objectID();
            out[d->objectID()] = v;
        }
        return out;
    }
    static fs::path aside(const fs::path& file) { return file.string() + ".damaged"; }

    fs::path home, library, documents;
};

// --- A store the app may not read ---------------------------------------------------------

// Runs `body` as a user that file permissions bind. Root is not bound by them, so a test
// running as root lends the home folder to "nobody" and runs `body` as that user.
void asUnprivilegedOwnerOf(const fs::path& home, const std::function<void()>& body) {
    if (::geteuid() != 0) return body();
    constexpr uid_t kNobody = 65534;
    ASSERT_EQ(::lchown(home.c_str(), kNobody, kNobody), 0);
    for (const auto& entry : fs::recursive_directory_iterator(home))
        ASSERT_EQ(::lchown(entry.path().c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(::setegid(kNobody), 0);
    ASSERT_EQ(::seteuid(kNobody), 0);
    body();
    ASSERT_EQ(::seteuid(0), 0);
    ASSERT_EQ(::setegid(0), 0);
}

TEST_F(StoreFileTest, AStoreTheAppMayNotReadStaysWhereItIsAndTheRunSavesNothing) {
    const auto drinks = saveStore(library, 3);
    const std::string bytes = readFile(library);
    ASSERT_EQ(::chmod(library.c_str(), 0), 0);
    fnd::LogCapture log;
    asUnprivilegedOwnerOf(home, [&] {
        EXPECT_FALSE(store::setupDefaultStore());
        addDrink(nullptr, 5.0, 33.0f);
        EXPECT_FALSE(store::saveDefaultContext());
        EXPECT_FALSE(store::saveDefaultContext());
    });
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(contains(log.lines()[0], "Permission denied")) << log.lines()[0];
    EXPECT_TRUE(contains(log.lines()[0], "nothing will be saved this run")) << log.lines()[0];
    EXPECT_FALSE(fs::exists(aside(library)));
    store::closeDefaultStore();

    ASSERT_EQ(::chmod(library.c_str(), 0644), 0);
    EXPECT_EQ(readFile(library), bytes);
    ASSERT_TRUE(store::setupDefaultStore());
    EXPECT_EQ(drinkValues(), drinks);
}

// A file the app may read but not write: what it holds is shown, and a new drink waits in
// memory until the file may be written again.
TEST_F(StoreFileTest, AStoreTheAppMayOnlyReadIsShownAndSavedOnceItMayBeWritten) {
    auto drinks = saveStore(library, 3);
    ASSERT_EQ(::chmod(library.c_str(), 0444), 0);
    fnd::LogCapture log;
    asUnprivilegedOwnerOf(home, [&] {
        EXPECT_FALSE(store::setupDefaultStore());
        EXPECT_EQ(drinkValues(), drinks);
        const auto user = all("User").at(0);
        const auto added = addDrink(user, 5.0, 33.0f)->objectID();
        EXPECT_FALSE(store::saveDefaultContext());
        EXPECT_FALSE(store::saveDefaultContext());
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_TRUE(contains(log.lines()[0], "cannot be written (the file may not be written: Permission denied)")) << log.lines()[0];
        ASSERT_EQ(::chmod(library.c_str(), 0644), 0);
        EXPECT_TRUE(store::saveDefaultContext());
        drinks[added] = {5.0, 33.0f, user->objectID()};
    });
    store::closeDefaultStore();
    ASSERT_TRUE(store::setupDefaultStore());
    EXPECT_EQ(drinkValues(), drinks);
}

// --- Damage: what can still be read comes across ------------------------------------------

// A column that is gone would read as absent for every drink and make every save fail, so
// the layout counts as damage; the drinks come across without their amounts.
TEST_F(StoreFileTest, AStoreThatLacksAColumnIsDamageAndItsDrinksComeAcross) {
    auto drinks = saveStore(library, 2);
    execSql(library, "ALTER TABLE \"Drink\" DROP COLUMN \"amount\"");
    fnd::LogCapture log;
    ASSERT_TRUE(store::setupDefaultStore());
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(contains(log.lines()[0], "table Drink has no column amount")) << log.lines()[0];
    EXPECT_TRUE(contains(log.lines()[0], "1 User, 2 Drink and 0 Session rows")) << log.lines()[0];
    EXPECT_TRUE(fs::exists(aside(library)));
    for (auto& [pk, v] : drinks) v.amount = 0;
    EXPECT_EQ(drinkValues(), drinks);

    auto user = all("User").at(0);
    const auto added = addDrink(user, 9000.0, 50.0f)->objectID();
    ASSERT_TRUE(store::saveDefaultContext());
    store::closeDefaultStore();
    ASSERT_TRUE(store::setupDefaultStore());
    drinks[added] = {9000.0, 50.0f, user->objectID()};
    EXPECT_EQ(drinkValues(), drinks);
}

TEST_F(StoreFileTest, AColumnOfAnotherTypeOrARequiredUnknownColumnIsDamageToo) {
    struct Case {
        const char* sql;
        const char* reason;
    };
    const Case cases[] = {
        {"ALTER TABLE \"Drink\" RENAME TO old; CREATE TABLE \"Drink\" (pk INTEGER PRIMARY KEY, date REAL, amount TEXT,"
         " alcoholContent INTEGER, type INTEGER, hasImportantChanges INTEGER, session INTEGER, user INTEGER);"
         "INSERT INTO \"Drink\" SELECT * FROM old; DROP TABLE old",
         "column Drink.amount is TEXT, not INTEGER"},
        {"ALTER TABLE \"Drink\" ADD COLUMN colour TEXT NOT NULL DEFAULT 'red'; ALTER TABLE \"User\" RENAME TO u;"
         "CREATE TABLE \"User\" (pk INTEGER PRIMARY KEY, weight INTEGER, height INTEGER, age INTEGER, male INTEGER,"
         " active INTEGER, creationDate REAL, shoe INTEGER NOT NULL);"
         "INSERT INTO \"User\" SELECT *, 42 FROM u; DROP TABLE u",
         "table User has a required column shoe the model lacks"},
        {"DROP TABLE \"Session\"", "it has no table Session"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        SetUp();
        const auto drinks = saveStore(library, 2);
        execSql(library, c.sql);
        fnd::LogCapture log;
        ASSERT_TRUE(store::setupDefaultStore());
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_TRUE(contains(log.lines()[0], c.reason)) << log.lines()[0];
        EXPECT_EQ(all("User").size(), 1u);
        EXPECT_EQ(all("Drink").size(), 2u);
        addDrink(all("User").at(0), 1.0, 1.0f);
        EXPECT_TRUE(store::saveDefaultContext());
        store::closeDefaultStore();
    }
}

// The pages of a table's rows, from SQLite's own page statistics.
std::vector<std::int64_t> leafPages(const fs::path& file, const char* table) {
    std::vector<std::int64_t> pages;
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "SELECT pageno FROM dbstat WHERE name = ? AND pagetype = 'leaf' ORDER BY pageno", -1, &s,
                       nullptr);
    sqlite3_bind_text(s, 1, table, -1, SQLITE_STATIC);
    while (sqlite3_step(s) == SQLITE_ROW) pages.push_back(sqlite3_column_int64(s, 0));
    sqlite3_finalize(s);
    sqlite3_close(db);
    return pages;
}

TEST_F(StoreFileTest, OneBadPageLosesOnlyTheDrinksOnItAndTheDamagedCopyIsKeptAsItWas) {
    const auto drinks = saveStore(library, 3000);
    const auto pages = leafPages(library, "Drink");
    ASSERT_GT(pages.size(), 10u);
    std::string bytes = readFile(library);
    const std::size_t bad = static_cast<std::size_t>(pages[pages.size() / 2] - 1) * 4096;
    for (std::size_t i = bad; i < bad + 4096; ++i) bytes[i] = static_cast<char>(0x5A ^ (i * 7));
    writeFile(library, bytes);

    fnd::LogCapture log;
    ASSERT_TRUE(store::setupDefaultStore());
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(contains(log.lines()[0], "moved to " + aside(library).string())) << log.lines()[0];
    EXPECT_EQ(readFile(aside(library)), bytes);
    const auto read = drinkValues();
    EXPECT_GE(read.size(), drinks.size() - 200);
    EXPECT_LT(read.size(), drinks.size());
    EXPECT_TRUE(contains(log.lines()[0], "1 User, " + std::to_string(read.size()) + " Drink")) << log.lines()[0];
    for (const auto& [pk, v] : read) {
        ASSERT_TRUE(drinks.count(pk)) << pk;
        EXPECT_EQ(v, drinks.at(pk)) << pk;
    }
    // What was read is the new store's, links and all.
    auto user = all("User").at(0);
    EXPECT_EQ(user->objectsForKey("drinks").size(), read.size());
    addDrink(user, 1.0, 1.0f);
    ASSERT_TRUE(store::saveDefaultContext());
    store::closeDefaultStore();
    ASSERT_TRUE(store::setupDefaultStore());
    EXPECT_EQ(all("Drink").size(), read.size() + 1);
}

// Damage that reading every row passes over: here the users' page lists free space that
// runs past the page's end. Every save would have met it ("database disk image is
// malformed") and lost every drink of the run.
TEST_F(StoreFileTest, DamageThatOnlyASaveWouldMeetIsFoundAtOpenAndEverythingComesAcross) {
    auto drinks = saveStore(library, 5);
    std::int64_t page = 0;
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(library.c_str(), &db), SQLITE_OK);
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, "SELECT rootpage FROM sqlite_master WHERE name = 'User'", -1, &s, nullptr);
        ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
        page = sqlite3_column_int64(s, 0);
        sqlite3_finalize(s);
        sqlite3_close(db);
    }
    std::string bytes = readFile(library);
    const std::size_t header = static_cast<std::size_t>(page - 1) * 4096;
    const std::string freeblock = {0, 0, static_cast<char>(5000 >> 8), static_cast<char>(5000 & 0xff)};
    bytes.replace(header + 1, 2, std::string{0, static_cast<char>(200)});
    bytes.replace(header + 200, 4, freeblock);
    writeFile(library, bytes);

    fnd::LogCapture log;
    ASSERT_TRUE(store::setupDefaultStore());
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(contains(log.lines()[0], "free space corruption")) << log.lines()[0];
    EXPECT_TRUE(contains(log.lines()[0], "1 User, 5 Drink and 0 Session rows")) << log.lines()[0];
    EXPECT_EQ(drinkValues(), drinks);
    auto user = all("User").at(0);
    const auto added = addDrink(user, 9.0, 20.0f)->objectID();
    ASSERT_TRUE(store::saveDefaultContext());
    store::closeDefaultStore();
    ASSERT_TRUE(store::setupDefaultStore());
    drinks[added] = {9.0, 20.0f, user->objectID()};
    EXPECT_EQ(drinkValues(), drinks);
}

// A drink read from a damaged store keeps its session only when the session was read too.
TEST_F(StoreFileTest, ALinkComesAcrossOnlyWhereBothEndsWereRead) {
    saveStore(library, 2);
    execSql(library, "INSERT INTO \"Session\" (pk, grade) VALUES (50, 3);"
                     "UPDATE \"Drink\" SET session = 50 WHERE pk = 2; UPDATE \"Drink\" SET session = 51 WHERE pk = 3;"
                     "ALTER TABLE \"Session\" DROP COLUMN startDate");
    fnd::LogCapture log;
    ASSERT_TRUE(store::setupDefaultStore());
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(contains(log.lines()[0], "1 User, 2 Drink and 1 Session rows (1 links to lost rows dropped)"))
        << log.lines()[0];
    auto sessions = all("Session");
    ASSERT_EQ(sessions.size(), 1u);
    EXPECT_EQ(std::get<std::int32_t>(sessions[0]->valueForKey("grade")), 3);
    ASSERT_EQ(sessions[0]->objectsForKey("drinks").size(), 1u);
    EXPECT_EQ(sessions[0]->objectsForKey("drinks")[0]->objectID(), 2);
}

// --- Documents and Library ----------------------------------------------------------------

TEST_F(StoreFileTest, ADamagedStoreInDocumentsGivesWayToTheStoreInLibrary) {
    const auto drinks = saveStore(library, 4);
    writeFile(documents, "not a database at all");
    fnd::LogCapture log;
    ASSERT_TRUE(store::setupDefaultStore());
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(contains(log.lines()[0], "the store " + library.string() + " is used instead")) << log.lines()[0];
    EXPECT_EQ(store::defaultContext().storePath(), library);
    EXPECT_EQ(drinkValues(), drinks);
    EXPECT_FALSE(fs::exists(documents));
    EXPECT_EQ(readFile(aside(documents)), "not a database at all");
}

TEST_F(StoreFileTest, ADamagedStoreInDocumentsAloneComesAcrossIntoANewStoreInLibrary) {
    const auto drinks = saveStore(documents, 4);
    execSql(documents, "ALTER TABLE \"User\" DROP COLUMN age");
    fnd::LogCapture log;
    ASSERT_TRUE(store::setupDefaultStore());
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(contains(log.lines()[0], "a new store is created at " + library.string())) << log.lines()[0];
    EXPECT_EQ(store::defaultContext().storePath(), library);
    EXPECT_EQ(drinkValues(), drinks);
    store::closeDefaultStore();
    ASSERT_TRUE(store::setupDefaultStore());
    EXPECT_EQ(store::defaultContext().storePath(), library);
    EXPECT_EQ(drinkValues(), drinks);
}

// --- A first launch ended while the store is being made -----------------------------------

int commitsLeft = 0;
int endAtCommit(void*) {
    if (--commitsLeft == 0) ::_exit(0);
    return 0;
}
int installCommitHook(sqlite3* db, char**, const sqlite3_api_routines*) {
    sqlite3_commit_hook(db, &endAtCommit, nullptr);
    return SQLITE_OK;
}

// Ending the process just before any commit of the store's making leaves a file that the
// next launch takes as a store to make, never as damage to move aside.
TEST_F(StoreFileTest, ALaunchEndedWhileTheStoreIsMadeLeavesAFileTheNextLaunchCompletes) {
    for (int commit = 1; commit <= 3; ++commit) {
        SCOPED_TRACE(commit);
        SetUp();
        std::fflush(nullptr);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            commitsLeft = commit;
            sqlite3_auto_extension(reinterpret_cast<void (*)()>(&installCommitHook));
            store::setupDefaultStore();
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        fnd::LogCapture log;
        ASSERT_TRUE(store::setupDefaultStore());
        EXPECT_TRUE(log.lines().empty()) << log.lines()[0];
        EXPECT_FALSE(fs::exists(aside(library)));
        store::defaultContext().insertNewObject("User");
        ASSERT_TRUE(store::saveDefaultContext());
        store::closeDefaultStore();
        ASSERT_TRUE(store::setupDefaultStore());
        EXPECT_EQ(all("User").size(), 1u);
        store::closeDefaultStore();
    }
}

// --- A full disk --------------------------------------------------------------------------

// Runs `body` in a child process in which `folder` is a small file system of its own, in a
// user and mount namespace of the child's. False when the system gives the test no such
// namespaces.
bool inChildWithOwnDisk(const fs::path& folder, const std::function<void()>& body) {
    const uid_t uid = ::getuid();
    const gid_t gid = ::getgid();
    std::fflush(nullptr);  // the child must not write the parent's pending output again
    const pid_t child = ::fork();
    if (child < 0) return false;
    if (child == 0) {
        auto put = [](const char* file, const std::string& text) {
            const int fd = ::open(file, O_WRONLY | O_CLOEXEC);
            const bool ok = fd >= 0 && ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
            if (fd >= 0) ::close(fd);
            return ok;
        };
        fs::create_directories(folder);
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0 || !put("/proc/self/setgroups", "deny") ||
            !put("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
            !put("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1") ||
            ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=256k") != 0)
            ::_exit(77);
        body();
        std::fflush(nullptr);
        ::_exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 77) return false;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child's failures are printed above";
    return true;
}

// Fills the file system that holds `folder`; the filler file, whose removal frees it again.
fs::path fillDisk(const fs::path& folder) {
    const fs::path filler = folder / "filler";
    const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    static const std::string chunk(4096, 'x');
    while (::write(fd, chunk.data(), chunk.size()) > 0) {
    }
    EXPECT_EQ(errno, ENOSPC);
    ::close(fd);
    return filler;
}

void copyStore(const fs::path& from, const fs::path& to) {
    fs::create_directories(to.parent_path());
    for (const char* suffix : {"", "-wal"})
        if (fs::exists(from.string() + suffix)) fs::copy_file(from.string() + suffix, to.string() + suffix);
}

// With the disk full the store cannot make its journal's files: what it holds is shown, the
// new drink waits in memory through every failed save, and the first save after space was
// freed writes it. `journal`: the last drinks were still in the journal (a process killed
// before it closed the store), which the store must read as well.
TEST_F(StoreFileTest, OnAFullDiskTheStoreIsShownAndANewDrinkIsSavedOnceThereIsRoom) {
    for (bool journal : {false, true}) {
        SCOPED_TRACE(journal ? "with the journal" : "without a journal");
        SetUp();
        const fs::path seed = home / "seed" / "CoreDataStore.sqlite";
        auto drinks = saveStore(seed, 5, false);
        if (journal) {
            addDrink(all("User").at(0), 99.0, 12.0f);
            ASSERT_TRUE(store::saveDefaultContext());
            drinks = drinkValues();
            ASSERT_GT(fs::file_size(seed.string() + "-wal"), 0u);
            copyStore(seed, home / "copy" / "CoreDataStore.sqlite");
        }
        store::closeDefaultStore();
        const fs::path from = journal ? home / "copy" / "CoreDataStore.sqlite" : seed;
        const bool ran = inChildWithOwnDisk(library.parent_path(), [&] {
            copyStore(from, library);
            const fs::path filler = fillDisk(library.parent_path());
            fnd::LogCapture log;
            EXPECT_FALSE(store::setupDefaultStore());
            ASSERT_EQ(log.lines().size(), 1u);
            EXPECT_TRUE(contains(log.lines()[0], "cannot be written")) << log.lines()[0];
            EXPECT_EQ(drinkValues(), drinks);

            auto user = all("User").at(0);
            const auto added = addDrink(user, 7000.0, 44.0f)->objectID();
            for (int i = 0; i < 5; ++i) EXPECT_FALSE(store::saveDefaultContext());
            EXPECT_EQ(log.lines().size(), 1u);
            EXPECT_TRUE(store::defaultContext().hasChanges());

            fs::remove(filler);
            EXPECT_TRUE(store::saveDefaultContext());
            EXPECT_EQ(log.matching("again").size(), 1u);
            store::closeDefaultStore();
            ASSERT_TRUE(store::setupDefaultStore());
            auto expected = drinks;
            expected[added] = {7000.0, 44.0f, user->objectID()};
            EXPECT_EQ(drinkValues(), expected);
            store::closeDefaultStore();
        });
        if (!ran) GTEST_SKIP() << "no user and mount namespaces here";
    }
}

TEST_F(StoreFileTest, AFirstLaunchOnAFullDiskMakesTheStoreOnceThereIsRoom) {
    const bool ran = inChildWithOwnDisk(library.parent_path(), [&] {
        const fs::path filler = fillDisk(library.parent_path());
        fnd::LogCapture log;
        EXPECT_FALSE(store::setupDefaultStore());
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_TRUE(contains(log.lines()[0], "cannot create the store")) << log.lines()[0];
        auto user = store::defaultContext().insertNewObject("User");
        addDrink(user, 1.0, 8.0f);
        EXPECT_FALSE(store::saveDefaultContext());
        EXPECT_EQ(log.lines().size(), 1u);

        fs::remove(filler);
        EXPECT_TRUE(store::saveDefaultContext());
        store::closeDefaultStore();
        ASSERT_TRUE(store::setupDefaultStore());
        EXPECT_EQ(all("Drink").size(), 1u);
        store::closeDefaultStore();
    });
    if (!ran) GTEST_SKIP() << "no user and mount namespaces here";
}

}  // namespace
