/*
 * Checks where the app's data folders lie and when they come into being. A chosen home wins over
 * the environment, the variables are then tried in a fixed order, and folders appear on disk only
 * when asked for. The chosen home is shared by the whole process, so the fixture resets it after
 * each test.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/foundation/AppFolders.h"
#include "platform/foundation/Log.h"
#include "tests/support/TestEnv.h"

namespace {

namespace fs = std::filesystem;
using fnd::AppFolders;

// Sets environment variables for one test and puts them back afterwards.
class Environment : public ::testing::Test {
protected:
    void set(const char* name, const char* value) { env_.set(name, value); }
    void TearDown() override { AppFolders::setHome(test::home()); }

private:
    test::ScopedEnvironment env_;
};

TEST_F(Environment, FoldersAreMadeWhenFirstAskedFor) {
    fs::path home = test::home() / "fresh";
    AppFolders::setHome(home);
    // This must run before documents() and library() are called, since those calls create the
    // folders; naming a home creates nothing.
    EXPECT_FALSE(fs::exists(home));
    EXPECT_EQ(AppFolders::home(), home);
    EXPECT_EQ(AppFolders::documents(), home / "Documents");
    EXPECT_EQ(AppFolders::library(), home / "Library");
    EXPECT_TRUE(fs::is_directory(home / "Documents"));
    EXPECT_TRUE(fs::is_directory(home / "Library"));
}

TEST_F(Environment, HomeComesFromTheOverrideThenNykterHomeThenXdgThenHome) {
    fs::path base = test::home();
    set("NYKTER_HOME", (base / "nh").c_str());
    set("XDG_DATA_HOME", (base / "xdg").c_str());
    set("HOME", (base / "user").c_str());

    AppFolders::setHome(base / "flag");
    EXPECT_EQ(AppFolders::home(), base / "flag");
    // An empty path drops the override, so the variables count again. NYKTER_HOME is used as it
    // stands, while the two fallbacks get a "nykter" folder added.
    AppFolders::setHome({});
    EXPECT_EQ(AppFolders::home(), base / "nh");
    set("NYKTER_HOME", "");
    EXPECT_EQ(AppFolders::home(), base / "xdg" / "nykter");
    set("XDG_DATA_HOME", nullptr);
    EXPECT_EQ(AppFolders::home(), base / "user" / ".local" / "share" / "nykter");
    EXPECT_EQ(AppFolders::library(), base / "user" / ".local" / "share" / "nykter" / "Library");
    EXPECT_TRUE(fs::is_directory(base / "user" / ".local" / "share" / "nykter" / "Library"));
}

TEST_F(Environment, AFolderThatCannotBeMadeIsLogged) {
    fs::path blocker = test::home() / "blocker";
    // The temporary stream closes at the end of this statement, leaving a regular file under which
    // no Documents folder can be made.
    std::ofstream(blocker) << "a file where a folder should be";
    AppFolders::setHome(blocker);
    fnd::LogCapture log;
    AppFolders::documents();
    EXPECT_EQ(log.matching("cannot create folder").size(), 1u);
}

}  // namespace
