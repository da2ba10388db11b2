#include <gtest/gtest.h>

#include <iostream>

#include "tests/kill/KillHarness.h"
#include "tests/support/TestEnv.h"

namespace {

// A few dozen kills of a process that saves drink after drink: every save that returned
// survives, and the store opens after each kill. The long form is the nykter_kill program.
TEST(Kill, EverySaveThatReturnedSurvivesASigkillAndTheStoreOpensAfterEach) {
    killtest::Options options;
    options.child = NYKTER_KILL_CHILD;
    options.home = test::makeFreshHome() / "killed";
    options.kills = 40;
    options.seed = 18;
    const killtest::Report report = killtest::run(options);
    std::cout << killtest::summary(report);
    EXPECT_TRUE(report.failures.empty());
    EXPECT_EQ(report.kills, 40);
    // The kills came while the child was saving, so there was something to lose.
    EXPECT_GT(report.savesReported, 40);
    EXPECT_GT(report.drinksChecked, 0);
}

}  // namespace
