// The drinking model against its literal algorithms, in the same run: a 24-hour
// minute-by-minute curve of a 30-drink session, the session rebuild of a 1 000-drink
// period after a change to its first drink, and the period rule on a store with 300
// archived periods.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/support/BenchEntities.h"
#include "model/BACCalculator.h"
#include "model/Drink.h"
#include "model/Session.h"
#include "model/User.h"
#include "platform/foundation/AppFolders.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/store/CoreData.h"
#include "tests/model/literal/LiteralBAC.h"

namespace {

namespace fs = std::filesystem;
using Drinks = BACCalculator::Drinks;
constexpr double kHour = 3600.0;
const fnd::Date kStart(820497600.0);

// A fresh home folder and an empty default store.
void freshStore() {
    // Closes the store of any earlier fixture before the home folder moves. The default store is
    // shared by the whole process, so building one fixture replaces the store of the one before.
    // Keep the benchmarks of one fixture together, since its static data is not built again on a
    // later return.
    store::closeDefaultStore();
    std::string templ = (fs::temp_directory_path() / "nykter-bench-XXXXXX").string();
    // mkdtemp writes the chosen name over the six X characters, so it needs the string's own
    // writable buffer.
    if (!mkdtemp(templ.data())) std::abort();
    fnd::AppFolders::setHome(templ);
    fnd::Bundle::main().setResourcesPath(NYKTER_SOURCE_RESOURCES);
    fnd::UserDefaults::resetStandardForTesting();
    if (!store::setupDefaultStore()) std::abort();
}

// 30 drinks over five hours, and the 1 440 minutes from the first one.
struct Curve {
    BACCalculator calculator;
    std::vector<fnd::Date> minutes;
    Curve() {
        // The store has to be open before makeMan and addDrink create their entities in it.
        freshStore();
        auto user = bench::makeMan(kStart);
        Drinks drinks;
        // Every third drink is small and strong, the others large and weak: i = 0 gives 4.0 at
        // 0.4, i = 1 and 2 give 40.0 at 0.05. The last, i = 29, falls 17 400 s after the first, or
        // 4 h 50 min.
        for (int i = 0; i < 30; ++i) drinks.push_back(bench::addDrink(user, kStart + i * 600.0, 1, i % 3 ? 40.0f : 4.0f, i % 3 ? 0.05f : 0.4f));
        calculator.setUser(user);
        calculator.setDrinks(drinks);
        for (int m = 0; m < 1440; ++m) minutes.push_back(kStart + m * 60.0);
    }
};

Curve& curve() {
    // Built on the first call, which the benchmarks make before their timed loops, so the setup
    // stays out of the figures.
    static Curve c;
    return c;
}

void BM_Curve1440_Literal(benchmark::State& state) {
    Curve& c = curve();
    for (auto _ : state) {
        // One iteration is the whole curve, so the time reported is for 1 440 evaluations and
        // compares directly with the one-call variant.
        for (fnd::Date d : c.minutes) benchmark::DoNotOptimize(literal::alcholInBodyAtDate(c.calculator, d));
    }
}
BENCHMARK(BM_Curve1440_Literal)->Unit(benchmark::kMicrosecond);

void BM_Curve1440_PerCall(benchmark::State& state) {
    Curve& c = curve();
    for (auto _ : state) {
        for (fnd::Date d : c.minutes) benchmark::DoNotOptimize(c.calculator.alcholInBodyAtDate(d));
    }
}
BENCHMARK(BM_Curve1440_PerCall)->Unit(benchmark::kMicrosecond);

void BM_Curve1440_OneCall(benchmark::State& state) {
    Curve& c = curve();
    for (auto _ : state) benchmark::DoNotOptimize(c.calculator.alcholInBodyAtDates(c.minutes));
}
BENCHMARK(BM_Curve1440_OneCall)->Unit(benchmark::kMicrosecond);

void BM_OneEvaluation_Literal(benchmark::State& state) {
    Curve& c = curve();
    // At two hours, drinks i = 0 to 12 are dated at or before the moment asked for and the other
    // 17 after it.
    for (auto _ : state) benchmark::DoNotOptimize(literal::alcholInBodyAtDate(c.calculator, kStart + 2 * kHour));
}
BENCHMARK(BM_OneEvaluation_Literal);

void BM_OneEvaluation_Fast(benchmark::State& state) {
    Curve& c = curve();
    for (auto _ : state) benchmark::DoNotOptimize(c.calculator.alcholInBodyAtDate(kStart + 2 * kHour));
}
BENCHMARK(BM_OneEvaluation_Fast);

// 1 000 drinks in 100 sessions of ten, two days apart.
struct Period {
    std::shared_ptr<User> user;
    std::shared_ptr<Drink> first;
};

Period& period() {
    static Period p = [] {
        freshStore();
        Period p;
        p.user = bench::makeMan(kStart);
        for (int s = 0; s < 100; ++s) {
            for (int i = 0; i < 10; ++i) {
                // Ten drinks 20 minutes apart span three hours, which leaves 45 hours until the
                // next session starts.
                auto drink = bench::addDrink(p.user, kStart + s * 48 * kHour + i * 1200.0, 1, 40.0f, 0.05f);
                if (!p.first) p.first = drink;
            }
        }
        BACCalculator::updateSessions(p.user);
        store::saveDefaultContext();
        return p;
    }();
    return p;
}

// The rebuild is a template argument, so both versions go through the same loop and the same final
// check.
template <void (*Update)(const std::shared_ptr<User>&)>
void updateAfterFirstDrinkChanges(benchmark::State& state) {
    Period& p = period();
    for (auto _ : state) {
        // Writing back the same amount marks the drink as changed but leaves its value alone, so
        // each iteration must arrive at the same 100 sessions.
        p.first->setAmount(p.first->amount());
        Update(p.user);
    }
    if (p.user->sessions().size() != 100)
        state.SkipWithError(("the rebuild gave " + std::to_string(p.user->sessions().size()) + " sessions, not 100").c_str());
}

void BM_UpdateSessions1000_Literal(benchmark::State& state) {
    updateAfterFirstDrinkChanges<literal::updateSessions>(state);
}
BENCHMARK(BM_UpdateSessions1000_Literal)->Unit(benchmark::kMillisecond);

void BM_UpdateSessions1000_Fast(benchmark::State& state) {
    updateAfterFirstDrinkChanges<BACCalculator::updateSessions>(state);
}
BENCHMARK(BM_UpdateSessions1000_Fast)->Unit(benchmark::kMillisecond);

// 300 archived periods of ten drinks in two sessions each, and an active period that
// began eight hours ago and is still running: every request goes the whole way through
// the rule (rebuild, latest session, absorbed date) and keeps it.
fnd::Date& activeStore() {
    static fnd::Date now = [] {
        freshStore();
        fnd::Date t = kStart;
        for (int u = 0; u < 300; ++u) {
            auto user = bench::makeMan(t);
            // Drinks 0 to 4 fall within the first hour and drinks 5 to 9 between 9 h 15 min and 10
            // h. The gap of 8 h 15 min is what makes two sessions.
            for (int i = 0; i < 10; ++i) bench::addDrink(user, t + (i < 5 ? 0.0 : 8 * kHour) + i * 900.0, 1, 40.0f, 0.05f);
            BACCalculator::updateSessions(user);
            user->setActive(false);
            t = t + 48 * kHour;
        }
        auto active = bench::makeMan(t);
        for (int i = 0; i < 12; ++i) bench::addDrink(active, t + 2 * kHour + i * 1200.0, 1, 40.0f, 0.05f);
        BACCalculator::updateSessions(active);
        store::saveDefaultContext();
        // The last drink is at t + 5 h 40 min, so the moment asked about comes 2 h 20 min after
        // it.
        return t + 8 * kHour;
    }();
    return now;
}

template <std::shared_ptr<User> (*Update)(fnd::Date)>
void updateRunningPeriod(benchmark::State& state) {
    const fnd::Date now = activeStore();
    auto before = Update(now);
    for (auto _ : state) benchmark::DoNotOptimize(Update(now));
    // Compares pointers: the rule must hand back the very same user object after the loop as
    // before it, still active. A period that ended on the way would have been timed on a different
    // path.
    if (Update(now) != before || !before->active().value_or(false)) state.SkipWithError("the period did not keep running");
}

void BM_UpdateActiveUser300_Literal(benchmark::State& state) { updateRunningPeriod<literal::updateActiveUser>(state); }
BENCHMARK(BM_UpdateActiveUser300_Literal)->Unit(benchmark::kMicrosecond);

void BM_UpdateActiveUser300_Fast(benchmark::State& state) { updateRunningPeriod<User::updateActiveUser>(state); }
BENCHMARK(BM_UpdateActiveUser300_Fast)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
