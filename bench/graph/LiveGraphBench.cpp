// The landscape live graph of a 24-hour curve with a dozen drinks, in the real app on the
// headless host at scale 2, each figure with its baseline measured in the same loop:
// - a frame with nothing changed, turned, against the same tree composited upright;
// - a scroll frame (the curve moved by a point), turned, against the same upright;
// - a now-marker tick and its frame, against a frame with nothing changed, and the tick
//   at which the present reaches a new minute (the dashed part moves on);
// - the turn to landscape and its first frame, and the refresh that follows it, against
//   the turn back to portrait and its frame.
// Counters are milliseconds per frame; "of_goal" is the figure as a share of the 4 ms
// frame goal.
#include <benchmark/benchmark.h>

#include <cairo.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/AppDelegate.h"
#include "app/ApplicationMain.h"
#include "bench/support/BenchEntities.h"
#include "graph/GraphView.h"
#include "graph/MainController.h"
#include "graph/TQGraphController.h"
#include "model/BACCalculator.h"
#include "model/Drink.h"
#include "model/User.h"
#include "platform/foundation/AppFolders.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Context.h"
#include "platform/host/Headless.h"
#include "platform/store/CoreData.h"
#include "platform/ui/Application.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Window.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
constexpr double kGoalMs = 4.0;
constexpr double kHour = 3600.0;
// Friday 1 January 2027, 13:00 in Stockholm.
const fnd::Date kStart(820497600.0);

double msSince(Clock::time_point begin) {
    return std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
}

// The phone with a completed first start, launched, a day of drinks in its period.
struct Phone {
    std::shared_ptr<fnd::VirtualClock> clock = std::make_shared<fnd::VirtualClock>(kStart);
    std::unique_ptr<host::Headless> host;
    std::shared_ptr<AppDelegate> app;
    cairo_surface_t* turned = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 640, 960);
    cairo_surface_t* upright = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 960, 640);

    Phone() {
        setenv("LANG", "sv_SE.UTF-8", 1);
        setenv("LC_ALL", "sv_SE.UTF-8", 1);
        setenv("TZ", "Europe/Stockholm", 1);
        setenv("ALSOFT_DRIVERS", "null", 0);
        setenv("NYKTER_RESOURCES", NYKTER_SOURCE_RESOURCES, 1);
        std::string home = (fs::temp_directory_path() / "nykter-bench-XXXXXX").string();
        if (!mkdtemp(home.data())) std::abort();
        setenv("NYKTER_HOME", home.c_str(), 1);
        fnd::AppFolders::setHome(home);
        fnd::Bundle::main().setResourcesPath(NYKTER_SOURCE_RESOURCES);
        fnd::setCurrentClock(clock);
        fnd::UserDefaults::resetStandardForTesting();
        fnd::UserDefaults::standard().setBool(AppDelegate::kHasSeenWarningKey, true);
        bench::storeMansProfile();
        fnd::UserDefaults::standard().synchronize();

        host = std::make_unique<host::Headless>(2);
        app = std::dynamic_pointer_cast<AppDelegate>(delegateFromMainInterface());
        if (!app) std::abort();
        host->launch(app);
        host->runFor(2.5);

        // Twelve drinks over 20 hours keep the curve up for a day; the present lies in
        // its middle, so part of it is dashed.
        auto period = store::findByAttribute<User>("active", true).at(0);
        const fnd::Date first = clock->now();
        for (int i = 0; i < 12; ++i)
            bench::addDrink(period, first + i * 100.0 * 60.0, i % 5, i % 5 == 0 ? 6.0f : 50.0f,
                            i % 5 == 0 ? 0.4f : 0.06f);
        host->runFor(10 * kHour);
        host->turn(ui::DeviceOrientation::LandscapeLeft);
        host->runFor(1.0);
        if (graphView().graphWidth() < 24 * 60) std::abort();
        frame();
    }

    ui::Window& window() { return *app->window(); }
    TQGraphController& graph() {
        return dynamic_cast<TQGraphController&>(*app->mainController()->graphController());
    }
    GraphView& graphView() { return *graph().graphView(); }
    ui::ScrollView& scroll() { return *graph().scrollView(); }

    // One frame of the turned phone: layout, drawing of what is marked, compositing.
    void frame() {
        gfx::Context context(turned, 2);
        ui::Renderer::render(window(), context);
    }
    // The same tree composited without the quarter turn, into a landscape picture.
    void uprightFrame() {
        auto& root = *app->mainController()->view();
        const gfx::AffineTransform turn = root.transform();
        const gfx::Point centre = root.center();
        root.setTransform(gfx::AffineTransform::identity());
        root.setCenter({240, 160});
        {
            gfx::Context context(upright, 2);
            ui::Renderer::render(window(), context);
        }
        root.setTransform(turn);
        root.setCenter(centre);
    }
};

Phone& phone() {
    static Phone p;
    return p;
}

void report(benchmark::State& state, double figureMs, double baselineMs, const char* baselineName) {
    const double n = static_cast<double>(state.iterations());
    state.counters["ms"] = figureMs / n;
    state.counters[baselineName] = baselineMs / n;
    state.counters["of_goal"] = figureMs / n / kGoalMs;
}

// Also against the same frame composited layer by layer, each turned on its own.
void BM_LandscapeStillFrame(benchmark::State& state) {
    auto& p = phone();
    double turned = 0, upright = 0, layerByLayer = 0;
    for (auto _ : state) {
        auto begin = Clock::now();
        p.frame();
        turned += msSince(begin);
        begin = Clock::now();
        p.uprightFrame();
        upright += msSince(begin);
        ui::Renderer::setTurnedLayerFastPath(false);
        begin = Clock::now();
        p.frame();
        layerByLayer += msSince(begin);
        ui::Renderer::setTurnedLayerFastPath(true);
    }
    p.frame();
    report(state, turned, upright, "upright_ms");
    state.counters["layer_by_layer_ms"] = layerByLayer / static_cast<double>(state.iterations());
}
BENCHMARK(BM_LandscapeStillFrame)->Unit(benchmark::kMillisecond);


void BM_LandscapeScrollFrame(benchmark::State& state) {
    auto& p = phone();
    auto& scroll = p.scroll();
    const gfx::Point start = scroll.contentOffset();
    double turned = 0, upright = 0;
    float step = 1;
    for (auto _ : state) {
        step = -step;
        auto begin = Clock::now();
        scroll.setContentOffset({scroll.contentOffset().x + step, 0});
        p.frame();
        turned += msSince(begin);
        begin = Clock::now();
        scroll.setContentOffset({scroll.contentOffset().x - step, 0});
        p.uprightFrame();
        upright += msSince(begin);
    }
    scroll.setContentOffset(start);
    p.frame();
    report(state, turned, upright, "upright_ms");
}
BENCHMARK(BM_LandscapeScrollFrame)->Unit(benchmark::kMillisecond);

// A tick within the minute: the marker's level and place are read again.
void BM_LandscapeMarkerTick(benchmark::State& state) {
    auto& p = phone();
    double tick = 0, still = 0;
    for (auto _ : state) {
        p.clock->advance(1.0);
        auto begin = Clock::now();
        p.graphView().drawCurrentPositonMarker(nullptr);
        p.frame();
        tick += msSince(begin);
        p.clock->advance(-1.0);
        begin = Clock::now();
        p.frame();
        still += msSince(begin);
    }
    report(state, tick, still, "still_ms");
}
BENCHMARK(BM_LandscapeMarkerTick)->Unit(benchmark::kMillisecond);

// A tick at which the present reaches the next minute: the dashed part of the curve
// starts a point further on.
void BM_LandscapeMarkerTickAtANewMinute(benchmark::State& state) {
    auto& p = phone();
    double tick = 0, still = 0;
    double minute = 60.0;
    for (auto _ : state) {
        p.clock->advance(minute);
        minute = -minute;
        auto begin = Clock::now();
        p.graphView().drawCurrentPositonMarker(nullptr);
        p.frame();
        tick += msSince(begin);
        begin = Clock::now();
        p.frame();
        still += msSince(begin);
    }
    if (minute < 0) p.clock->advance(minute);
    p.graphView().drawCurrentPositonMarker(nullptr);
    p.frame();
    report(state, tick, still, "still_ms");
}
BENCHMARK(BM_LandscapeMarkerTickAtANewMinute)->Unit(benchmark::kMillisecond);

// The turn to landscape and its first frame, and the refresh 0.3 s later with its frame,
// against the turn back to portrait and its frame. The turns' delayed calls run between
// the measured parts. With the argument 1, a drink's amount changes while the phone is
// upright, so that the refresh finds another curve.
void BM_Turning(benchmark::State& state) {
    auto& p = phone();
    auto period = store::findByAttribute<User>("active", true).at(0);
    auto last = period->drinksSortedByDate().back();
    const float amount = last->amount().value_or(50.0f);
    double toLandscape = 0, refresh = 0, toPortrait = 0;
    bool other = false;
    for (auto _ : state) {
        auto begin = Clock::now();
        p.host->turn(ui::DeviceOrientation::Portrait);
        p.frame();
        toPortrait += msSince(begin);
        p.host->runFor(2.5);
        p.frame();
        if (state.range(0) == 1) {
            other = !other;
            last->setAmount(other ? amount + 1 : amount);
        }

        begin = Clock::now();
        p.host->turn(ui::DeviceOrientation::LandscapeLeft);
        p.frame();
        toLandscape += msSince(begin);
        p.host->runFor(0.29);
        p.frame();
        // The refresh comes 0.3 s after the turn: the run loop's step that runs it, with
        // the frame that shows it.
        begin = Clock::now();
        p.host->runFor(0.02);
        p.frame();
        refresh += msSince(begin);
        p.host->runFor(0.5);
    }
    last->setAmount(amount);
    const double n = static_cast<double>(state.iterations());
    state.counters["ms"] = toLandscape / n;
    state.counters["refresh_ms"] = refresh / n;
    state.counters["portrait_ms"] = toPortrait / n;
    state.counters["of_goal"] = toLandscape / n / kGoalMs;
}
BENCHMARK(BM_Turning)->Unit(benchmark::kMillisecond)->Iterations(20)->Arg(0)->Arg(1);

}  // namespace

BENCHMARK_MAIN();
