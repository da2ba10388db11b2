/*
 * Checks the analytics log by reading the file back: reports are appended as one JSON object a
 * line, whatever the text or exception in them. The later tests follow uncaught exceptions from
 * the installed handler through logError to that file, then to an abort. Those run in a child
 * process that dies, and the parent reads the file it left behind. The file, the home folder and
 * the handler are shared by the whole process, so tests clear or restore them.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/foundation/AppFolders.h"
#include "platform/foundation/Log.h"
#include "platform/services/Analytics.h"
#include "platform/services/UncaughtException.h"
#include "tests/support/TestEnv.h"

namespace {

using nlohmann::json;
using services::Analytics;

// A missing file gives an empty list, because the first read fails at once.
std::vector<json> reports() {
    std::vector<json> out;
    std::ifstream file(Analytics::logFile());
    std::string line;
    while (std::getline(file, line)) out.push_back(json::parse(line));  // throws on a bad line
    return out;
}

class AnalyticsFile : public ::testing::Test {
protected:
    // Starts each test without lines left by an earlier one; removing a file that is not there is
    // no error.
    void SetUp() override { std::filesystem::remove(Analytics::logFile()); }
};

TEST_F(AnalyticsFile, SessionAndErrorAreOneJsonObjectALineInTheLibraryFolder) {
    EXPECT_EQ(Analytics::logFile().parent_path(), fnd::AppFolders::library());
    Analytics::startSession(std::nullopt);
    // make_exception_ptr gives a stored exception without throwing, so the type and reason can be
    // checked outside a catch block.
    Analytics::logError("Uncaught", "Crash!", std::make_exception_ptr(std::out_of_range("index 7")));
    Analytics::startSession("nyckel");
    Analytics::logError("Sync", "no exception", nullptr);

    auto r = reports();
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(r[0]["event"], "sessionStart");
    EXPECT_TRUE(r[0]["applicationKey"].is_null());
    // Comparing the whole object also catches extra or missing fields. The time is copied from the
    // report itself so that it cannot fail here, and is checked on its own below.
    EXPECT_EQ(r[1], (json{{"event", "error"},
                          {"time", r[1]["time"]},
                          {"identifier", "Uncaught"},
                          {"message", "Crash!"},
                          {"exception", {{"type", "std::out_of_range"}, {"reason", "index 7"}}}}));
    // The test clock has not moved, so the report carries the start time exactly.
    EXPECT_EQ(r[1]["time"], test::kStart.description());
    EXPECT_EQ(r[2]["applicationKey"], "nyckel");
    EXPECT_TRUE(r[3]["exception"].is_null());
    EXPECT_TRUE(Analytics::sessionStarted());
}

// The earlier line is written through a temporary stream, which is flushed and closed before
// logError opens the same file.
TEST_F(AnalyticsFile, ReportsAreAppendedToWhatIsThere) {
    { std::ofstream(Analytics::logFile()) << json{{"event", "earlier"}}.dump() << "\n"; }
    Analytics::logError("A", "a", nullptr);
    auto r = reports();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0]["event"], "earlier");
    EXPECT_EQ(r[1]["identifier"], "A");
}

TEST_F(AnalyticsFile, MessagesThatAreNotUtf8OrNotStdExceptionsStillMakeAValidLine) {
    // The bytes ff and fe never occur in UTF-8, and c3 opens a two-byte character that is cut off
    // here. A strict JSON writer throws on such text, yet the report must still parse.
    Analytics::logError("Bad\xff", "half \xc3", std::make_exception_ptr(std::runtime_error("\xfe")));
    // An int has no what() to ask, so the type is still named but the reason is null.
    Analytics::logError("Int", "thrown int", std::make_exception_ptr(42));
    auto r = reports();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0]["event"], "error");
    EXPECT_EQ(r[1]["exception"]["type"], "int");
    EXPECT_TRUE(r[1]["exception"]["reason"].is_null());
}

TEST_F(AnalyticsFile, UnwritableLibraryIsLoggedAndTheCallerGoesOn) {
    auto home = test::home() / "blocked";
    std::filesystem::create_directories(home);
    // A plain file with the folder's name means that the folder cannot be made and the log cannot
    // be opened.
    std::ofstream(home / "Library") << "a file where the folder should be";
    fnd::AppFolders::setHome(home);
    fnd::LogCapture log;
    Analytics::logError("Lost", "nowhere to go", nullptr);
    // Put back before the check, so that later tests in this process do not use the blocked home.
    fnd::AppFolders::setHome(test::home());
    EXPECT_EQ(log.matching("analytics").size(), 1u);
}

// The app's own handler, as the application delegate installs it.
void reportUncaught(std::exception_ptr exception) { Analytics::logError("Uncaught", "Crash!", exception); }

// Leaves out the sessionStart lines, so that a count of one means one error report.
std::vector<json> errorReports() {
    std::vector<json> out;
    for (auto& r : reports())
        if (r["event"] == "error") out.push_back(r);
    return out;
}

using UncaughtDeathTest = AnalyticsFile;

// googletest runs suites whose names end in DeathTest before the others. The handler is set inside
// the child process only. The exception leaves the thread's function, which calls std::terminate,
// so the join never returns; the message must also reach standard error.
TEST_F(UncaughtDeathTest, ExceptionEscapingAThreadIsReportedOnceThenAborts) {
    EXPECT_EXIT(
        {
            services::setUncaughtExceptionHandler(&reportUncaught);
            Analytics::startSession(std::nullopt);
            std::thread([] { throw std::runtime_error("timer blew up"); }).join();
        },
        ::testing::KilledBySignal(SIGABRT), "timer blew up");
    auto errors = errorReports();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0]["identifier"], "Uncaught");
    EXPECT_EQ(errors[0]["message"], "Crash!");
    EXPECT_EQ(errors[0]["exception"]["reason"], "timer blew up");
    EXPECT_EQ(errors[0]["exception"]["type"], "std::runtime_error");
}

// No thread is involved here: the wrapper around the outermost call passes the exception to the
// handler, and the outcome must be the same as for one that escapes.
TEST_F(UncaughtDeathTest, ExceptionHandedOverByTheOutermostFrameIsReportedOnceThenAborts) {
    EXPECT_EXIT(
        {
            services::setUncaughtExceptionHandler(&reportUncaught);
            services::runReportingUncaughtExceptions([] { throw std::logic_error("from the run loop"); });
        },
        ::testing::KilledBySignal(SIGABRT), "from the run loop");
    auto errors = errorReports();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0]["message"], "Crash!");
    EXPECT_EQ(errors[0]["exception"]["reason"], "from the run loop");
}

// Writes its report before it throws, so the file already holds the first exception when the
// handler fails.
void throwingHandler(std::exception_ptr exception) {
    reportUncaught(exception);
    throw std::runtime_error("the handler itself failed");
}

TEST_F(UncaughtDeathTest, HandlerThatThrowsStillGivesOneReport) {
    EXPECT_EXIT(
        {
            services::setUncaughtExceptionHandler(&throwingHandler);
            services::runReportingUncaughtExceptions([] { throw std::runtime_error("first"); });
        },
        ::testing::KilledBySignal(SIGABRT), "");
    auto errors = errorReports();
    // The handler's own failure must neither add a second report nor replace the reason of the
    // first.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0]["exception"]["reason"], "first");
}

TEST(Uncaught, CaughtExceptionsAndNormalReturnsReportNothing) {
    // This test does not use the fixture, so it clears the file itself.
    std::filesystem::remove(Analytics::logFile());
    services::setUncaughtExceptionHandler(&reportUncaught);
    // The exception is caught inside, so the wrapper sees a normal return and the handler stays
    // unused.
    services::runReportingUncaughtExceptions([] {
        try {
            throw std::runtime_error("handled");
        } catch (const std::exception&) {
        }
    });
    EXPECT_EQ(services::uncaughtExceptionHandler(), &reportUncaught);
    // The handler belongs to the whole process, so it is taken out again for the tests that
    // follow.
    services::setUncaughtExceptionHandler(nullptr);
    // The file is not even created when there is nothing to report.
    EXPECT_FALSE(std::filesystem::exists(Analytics::logFile()));
}

}  // namespace
