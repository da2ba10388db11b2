/*
 * Makes the home folders that the benchmarks launch the app in. writeHome points the process-wide
 * home, defaults and store at the folder, fills them and lets go of them again, so nothing else
 * may use them meanwhile. copyHome gives a run its own copy, which leaves the written home
 * unchanged.
 */
#include "bench/app/BenchHome.h"

#include <cstdlib>
#include <string>

#include "app/AppDelegate.h"
#include "bench/support/BenchEntities.h"
#include "model/BACCalculator.h"
#include "model/Drink.h"
#include "model/User.h"
#include "platform/foundation/AppFolders.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/store/CoreData.h"

namespace bench {

namespace fs = std::filesystem;

namespace {

constexpr double kHour = 3600.0;

}  // namespace

fs::path freshFolder(const char* prefix) {
    // mkdtemp overwrites the six X in place, hence the writable string.
    std::string templ = (fs::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
    if (!mkdtemp(templ.data())) std::abort();
    return templ;
}

fs::path copyHome(const fs::path& from) {
    fs::path to = freshFolder("nykter-bench-home");
    fs::copy(from, to, fs::copy_options::recursive);
    return to;
}

void writeHome(const fs::path& folder, const HomeSpec& spec, fnd::Date now) {
    fs::remove_all(folder);
    fs::create_directories(folder);
    if (spec.periods == 0 && !spec.firstStartDone) return;

    store::closeDefaultStore();
    fnd::AppFolders::setHome(folder);
    fnd::UserDefaults::resetStandardForTesting();
    if (spec.firstStartDone) {
        fnd::UserDefaults::standard().setBool(AppDelegate::kHasSeenWarningKey, true);
        bench::storeMansProfile();
        fnd::UserDefaults::standard().synchronize();
    }
    if (!store::setupDefaultStore()) std::abort();
    // With 2 periods the first starts 11 days before now and the second 9, and t ends at 7 days
    // before.
    fnd::Date t = now - (7 * 24 * kHour + spec.periods * 48 * kHour);
    for (int p = 0; p < spec.periods; ++p) {
        auto user = bench::makeMan(t);
        // Drinks 0 to 4 fall in the first hour; drink 5 comes at 9 h 15 min and the last at 10 h
        // 15 min.
        for (int i = 0; i < 10; ++i)
            bench::addDrink(user, t + (i < 5 ? 0.0 : 8 * kHour) + i * 900.0, i % 5, i % 2 ? 33.0f : 4.0f, i % 2 ? 0.05f : 0.4f);
        BACCalculator::updateSessions(user);
        // Left active, the period would be archived by the launch, adding work to what is
        // measured.
        user->setActive(false);
        t = t + 48 * kHour;
    }
    auto running = bench::makeMan(now - 2 * kHour);
    for (int i = 0; i < 3; ++i) bench::addDrink(running, now - 2 * kHour + i * 1800.0, 1, 33.0f, 0.05f);
    BACCalculator::updateSessions(running);
    store::saveDefaultContext();
    store::closeDefaultStore();
    fnd::UserDefaults::resetStandardForTesting();
    fnd::AppFolders::setHome({});
}

}  // namespace bench
