// Rebuilding the running period as the app does it when a screen asks for the period
// after one of its drinks changed, with 300 and with 3 000 past periods behind it: the
// work must follow the period's own drinks, not the length of the history.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bench/support/BenchEntities.h"
#include "bench/support/TimesReporter.h"
#include "model/BACCalculator.h"
#include "model/Drink.h"
#include "model/Session.h"
#include "model/User.h"
#include "platform/foundation/AppFolders.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/store/CoreData.h"

namespace fs = std::filesystem;

namespace {

constexpr double kHour = 3600.0;
const fnd::Date kStart(820497600.0);

fs::path& folder() {
    static fs::path f;
    return f;
}

struct History {
    fnd::Date now;
    std::shared_ptr<Drink> firstOfRunningPeriod;
};

// `periods` archived periods of ten drinks in two sessions each, two days apart, and a
// running period of twelve drinks in one session that began eight hours before `now`,
// saved once and read back from the file as a launch finds it. The benchmark never saves,
// so every run starts from the same file.
History openHistory(int periods) {
    static std::map<int, fnd::Date> built;
    store::closeDefaultStore();
    fnd::AppFolders::setHome(folder() / std::to_string(periods));
    fnd::UserDefaults::resetStandardForTesting();
    if (auto it = built.find(periods); it != built.end()) {
        if (!store::setupDefaultStore()) std::abort();
        auto user = User::updateActiveUser(it->second);
        return {it->second, user->drinksSortedByDate().front()};
    }
    if (!store::setupDefaultStore()) std::abort();
    fnd::Date t = kStart;
    for (int u = 0; u < periods; ++u) {
        auto user = bench::makeMan(t);
        for (int i = 0; i < 10; ++i) bench::addDrink(user, t + (i < 5 ? 0.0 : 8 * kHour) + i * 900.0);
        BACCalculator::updateSessionsUsingDrinkAlterationDate(user, t);
        user->setActive(false);
        t = t + 48 * kHour;
    }
    auto active = bench::makeMan(t);
    for (int i = 0; i < 12; ++i) bench::addDrink(active, t + 2 * kHour + i * 1200.0);
    BACCalculator::updateSessions(active);
    if (!store::saveDefaultContext()) std::abort();
    built[periods] = t + 8 * kHour;
    return openHistory(periods);
}

void BM_RebuildRunningPeriod(benchmark::State& state) {
    const int periods = static_cast<int>(state.range(0));
    History h = openHistory(periods);
    for (auto _ : state) {
        // The editor's write-back marks the drink; the next request for the period
        // rebuilds its sessions before deciding whether it still runs.
        h.firstOfRunningPeriod->setAmount(h.firstOfRunningPeriod->amount());
        benchmark::DoNotOptimize(User::updateActiveUser(h.now));
    }
    auto user = User::updateActiveUser(h.now);
    if (user != h.firstOfRunningPeriod->user() || user->sessions().size() != 1 ||
        store::findByAttribute<User>("active", false).size() != static_cast<std::size_t>(periods))
        state.SkipWithError("the running period was not rebuilt as one session");
    state.counters["periods"] = periods;
    store::closeDefaultStore();
}
BENCHMARK(BM_RebuildRunningPeriod)->Arg(300)->Arg(3000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    char templ[] = "/tmp/nykter-period-bench-XXXXXX";
    if (!mkdtemp(templ)) return 1;
    folder() = templ;
    fnd::Bundle::main().setResourcesPath(NYKTER_SOURCE_RESOURCES);
    benchmark::Initialize(&argc, argv);
    benchsupport::TimesReporter reporter([](const benchsupport::TimesReporter::Times& times) {
        if (auto t = benchsupport::TimesReporter::pair(times, "BM_RebuildRunningPeriod/3000", "BM_RebuildRunningPeriod/300"))
            std::printf("BM_RebuildRunningPeriod: 3 000 periods / 300 periods = %.2f (goal: at most 1.5)\n",
                        t->first / t->second);
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    store::closeDefaultStore();
    std::error_code ec;
    fs::remove_all(folder(), ec);
    return 0;
}
