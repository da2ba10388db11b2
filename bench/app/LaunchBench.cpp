// Launch to the first frame on the headless host at scale 2, each launch a fresh process:
// a phone out of the box (the first-start flow over the tab interface), and phones with 300
// and 3 000 archived periods. Pictures: 2, as the build lays the program out (with its
// pictures rendered ahead); 1, a bundle without them whose pictures an earlier launch left
// in Library/Caches; 0, neither, so every picture shown is drawn during the launch (the
// baseline). Goal: 150 ms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bench/app/BenchHome.h"
#include "bench/app/BenchValues.h"
#include "bench/app/ChildProcess.h"

namespace {

namespace fs = std::filesystem;

constexpr double kGoalMs = 150.0;

using bench::median;
using bench::valueOf;

enum Pictures { kDrawn = 0, kCachedByEarlierLaunch = 1, kRenderedAhead = 2 };

const char* bundleFor(int pictures) { return pictures == kRenderedAhead ? NYKTER_BUILD_RESOURCES : NYKTER_SOURCE_RESOURCES; }

// The template homes, written once per run of the program and removed at its end.
struct Templates {
    std::map<std::pair<int, int>, fs::path> homes;
    ~Templates() {
        std::error_code ec;
        for (auto& [key, home] : homes) fs::remove_all(home, ec);
    }
};

const fs::path& templateHome(int periods, int pictures) {
    static Templates templates;
    auto& homes = templates.homes;
    auto key = std::make_pair(periods, pictures);
    if (auto it = homes.find(key); it != homes.end()) return it->second;
    fs::path home = bench::freshFolder("nykter-bench-template");
    bench::HomeSpec spec;
    spec.periods = periods;
    spec.firstStartDone = periods > 0;
    bench::writeHome(home, spec, fnd::Date::now());
    if (pictures == kCachedByEarlierLaunch) bench::runChild({"--child", "settle", home.string(), bundleFor(pictures)});
    return homes.emplace(key, home).first->second;
}

void launch(benchmark::State& state, int periods, int pictures) {
    const fs::path& home = templateHome(periods, pictures);
    std::vector<double> ms, toMain, launching, drawing;
    double peakMb = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fs::path copy = bench::copyHome(home);
        state.ResumeTiming();
        bench::ChildRun run = bench::runChild({"--child", "launch", copy.string(), bundleFor(pictures)});
        long long at = valueOf(run.output, "first_frame_ns");
        if (!run.ok || at < 0) {
            state.SkipWithError("the launch did not reach its first frame");
            break;
        }
        double seconds = static_cast<double>(at - run.spawnedNs) / 1e9;
        state.SetIterationTime(seconds);
        ms.push_back(seconds * 1000.0);
        // Where the time went: starting the process (loading its libraries), the launch
        // itself, and drawing the first frame.
        toMain.push_back(static_cast<double>(valueOf(run.output, "main_ns") - run.spawnedNs) / 1e6);
        launching.push_back(static_cast<double>(valueOf(run.output, "launched_ns") - valueOf(run.output, "main_ns")) / 1e6);
        drawing.push_back(static_cast<double>(at - valueOf(run.output, "launched_ns")) / 1e6);
        peakMb = std::max(peakMb, static_cast<double>(run.peakResidentKb) / 1024.0);
        fs::remove_all(copy);
    }
    const double m = median(ms);
    state.counters["first_frame_ms"] = m;
    state.counters["of_goal"] = m / kGoalMs;
    state.counters["peak_MB"] = peakMb;
    state.counters["to_main_ms"] = median(toMain);
    state.counters["launch_ms"] = median(launching);
    state.counters["draw_ms"] = median(drawing);
}

// The first start (pictures 1: started before and left during the first-start flow).
void BM_LaunchOutOfTheBox(benchmark::State& state) { launch(state, 0, static_cast<int>(state.range(0))); }
BENCHMARK(BM_LaunchOutOfTheBox)
    ->ArgName("pictures")
    ->DenseRange(0, 2)
    ->UseManualTime()
    ->Iterations(9)
    ->Unit(benchmark::kMillisecond);

void BM_LaunchWithPeriods(benchmark::State& state) {
    launch(state, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
}
BENCHMARK(BM_LaunchWithPeriods)
    ->ArgNames({"periods", "pictures"})
    ->ArgsProduct({{300, 3000}, {0, 1, 2}})
    ->UseManualTime()
    ->Iterations(9)
    ->Unit(benchmark::kMillisecond);

}  // namespace
