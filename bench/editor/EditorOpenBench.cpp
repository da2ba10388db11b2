// Opening a logged drink in the drink editor, as the history graph does, up to the first
// frame of the push on screen: for a drink of a period a year old, whose time picker
// reaches back a year, and, as the baseline of the same run, for a drink of the running
// period, whose picker spans an evening.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/ApplicationMain.h"
#include "bench/support/BenchEntities.h"
#include "bench/support/TimesReporter.h"
#include "kit/ViewController.h"
#include "kit/WindowOverlay.h"
#include "model/BACCalculator.h"
#include "model/Drink.h"
#include "model/User.h"
#include "platform/foundation/AppFolders.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/host/Headless.h"
#include "platform/store/CoreData.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "screens/AddDrinkController.h"
#include "shell/NavigationControllerCreator.h"

namespace fs = std::filesystem;

namespace {

constexpr double kHour = 3600.0, kDay = 86400.0;
// In seconds, about 0.0167: the step the host is run by before the timed render, not a limit that
// a figure is checked against.
constexpr double kFrameBudget = 1.0 / 60.0;

struct Phone {
    std::unique_ptr<host::Headless> host;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::NavigationController> nav;
    std::shared_ptr<Drink> yearOld, tonight;
};

// Built on the first call and shared by both benchmarks, so the home folder and resource path must
// be set before it. The benchmarks call it ahead of their timing loops, which keeps this setup out
// of the figures.
Phone& phone() {
    static Phone p = [] {
        Phone p;
        registerApplicationInterfaceClasses();
        p.host = std::make_unique<host::Headless>(2);
        bench::storeMansProfile();
        if (!store::setupDefaultStore()) std::abort();
        const fnd::Date now = fnd::Date::now();
        // Gives a period four drinks half an hour apart, the first an hour after its creation, and
        // returns that first drink with it. For a period created 3 hours ago they lie 2, 1.5, 1
        // and 0.5 hours back, so none is in the future.
        auto period = [](fnd::Date created) {
            auto user = bench::makeMan(created);
            std::shared_ptr<Drink> first;
            for (int i = 0; i < 4; ++i) {
                auto drink = bench::addDrink(user, created + kHour + i * 1800.0);
                if (!first) first = drink;
            }
            BACCalculator::updateSessions(user);
            return std::pair{user, first};
        };
        auto [old, oldDrink] = period(now - 365 * kDay);
        old->setActive(false);
        p.yearOld = oldDrink;
        p.tonight = period(now - 3 * kHour).second;
        store::saveDefaultContext();

        p.window = std::make_shared<ui::Window>();
        p.nav = NavigationControllerCreator::navigationControllerWithCustomNavBar();
        p.nav->setViewControllers({std::make_shared<ViewController>()});
        p.window->setRootViewController(p.nav);
        p.window->makeKeyAndVisible();
        WindowOverlay::setWindow(p.window);
        // The first screen settles and is drawn here, so that the first timed opening does not pay
        // for it.
        p.host->runFor(0.5);
        p.host->render();
        return p;
    }();
    return p;
}

// Times the making of the editor, its push and one rendered frame. The rest of the slide and the
// way back run with the timer paused.
void openDrink(benchmark::State& state, const std::shared_ptr<Drink>& drink) {
    Phone& p = phone();
    for (auto _ : state) {
        auto editor = AddDrinkController::initWithSelectedDrinkBlockAndAbortBlockAndDrink(
            [](const std::shared_ptr<Drink>&) {}, [] {}, drink);
        editor->setIsInHistoryMode(true);
        p.nav->pushViewControllerAnimated(editor, true);
        p.host->runFor(kFrameBudget);
        benchmark::DoNotOptimize(p.host->render());

        state.PauseTiming();
        // The slide gets time to end before the pop, which leaves the root screen on top for the
        // next iteration. The editor's reference is dropped before the second run, so work that
        // follows from its removal stays untimed too.
        p.host->runFor(0.5);
        p.nav->popViewControllerAnimated(false);
        editor.reset();
        p.host->runFor(0.5);
        state.ResumeTiming();
    }
}

void BM_OpenDrink_YearOldPeriod(benchmark::State& state) { openDrink(state, phone().yearOld); }
// The fixed count becomes part of the reported name, as "/iterations:20"; the lookup in main must
// change with it.
BENCHMARK(BM_OpenDrink_YearOldPeriod)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_OpenDrink_RunningPeriod(benchmark::State& state) { openDrink(state, phone().tonight); }
BENCHMARK(BM_OpenDrink_RunningPeriod)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
    // The last argument 0 keeps a value already set in the environment.
    setenv("ALSOFT_DRIVERS", "null", 0);
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    // A writable array, since mkdtemp replaces the X's in place; the result names the home folder
    // and is what gets removed at the end.
    char templ[] = "/tmp/nykter-editor-bench-XXXXXX";
    if (!mkdtemp(templ)) return 1;
    fnd::AppFolders::setHome(templ);
    fnd::Bundle::main().setResourcesPath(NYKTER_SOURCE_RESOURCES);
    benchmark::Initialize(&argc, argv);
    benchsupport::TimesReporter reporter([](const benchsupport::TimesReporter::Times& times) {
        // The summary is printed only if the pair is found. Times of 24 ms and 12 ms would give a
        // ratio of 2.00.
        if (auto t = benchsupport::TimesReporter::pair(times, "BM_OpenDrink_YearOldPeriod/iterations:20",
                                                       "BM_OpenDrink_RunningPeriod/iterations:20"))
            std::printf("BM_OpenDrink: a year-old period %.1f ms (goal: at most 30 ms), %.2f times the running "
                        "period's %.1f ms\n",
                        t->first, t->first / t->second, t->second);
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // The static Phone outlives main, so its window is let go by hand before the store closes.
    phone().window.reset();
    store::closeDefaultStore();
    std::error_code ec;
    // With the error code given, a failed removal does not throw and leaves the exit status at 0.
    fs::remove_all(templ, ec);
    return 0;
}
