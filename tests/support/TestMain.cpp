#include <gtest/gtest.h>

#include <cstdlib>
#include <string_view>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/support/TestEnv.h"

#ifdef NYKTER_LSAN_SUPPRESSIONS_HEADER
#include "LsanSuppressions.h"
// LeakSanitizer asks for this at start-up; it adds to any LSAN_OPTIONS suppressions file.
extern "C" __attribute__((used)) const char* __lsan_default_suppressions() { return kLsanSuppressions; }
#endif

namespace {
// Each test starts on a clean loop with the clock at the start date.
class FreshLoop : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override {
        fnd::RunLoop::main().reset();
        fnd::UserDefaults::resetStandardForTesting();
        test::clock().set(test::kStart);
    }
};

// gtest starts a death test's child as this program with an internal flag of its own.
bool isDeathTestChild(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::string_view(argv[i]).starts_with("--gtest_internal_run_death_test")) return true;
    return false;
}
}  // namespace

int main(int argc, char** argv) {
    if (isDeathTestChild(argc, argv))
        test::installDeathTestChildEnvironment();
    else
        test::installEnvironment();
    fnd::Bundle::main().setResourcesPath(NYKTER_SOURCE_RESOURCES);
    // Set before the command line is read, which may still ask for the fast style.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshLoop);
    int rc = RUN_ALL_TESTS();
    fnd::RunLoop::main().reset();
    test::removeHome();
    return rc;
}
