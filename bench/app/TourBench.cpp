// Peak resident memory of a tour of every screen (the screen gallery's tour: the first
// start, an evening of drinks, the history, a long day on the live graph), in a fresh
// process, on the bundle as the build lays it out. The figure is the kernel's account of
// the process's peak resident set ("peak_MB"), against the goal of 80 MB ("of_goal") and
// against the same run's baseline: the peak of a launch that stops at its first frame.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "bench/app/BenchHome.h"
#include "bench/app/BenchValues.h"
#include "bench/app/ChildProcess.h"

namespace {

namespace fs = std::filesystem;

constexpr double kGoalMb = 80.0;

void peakOf(benchmark::State& state, const char* mode) {
    double peak = 0;
    for (auto _ : state) {
        fs::path work = bench::freshFolder("nykter-bench-tour");
        bench::ChildRun run = bench::runChild({"--child", mode, work.string(), NYKTER_BUILD_RESOURCES});
        fs::remove_all(work);
        if (!run.ok) {
            state.SkipWithError("the tour did not finish");
            break;
        }
        peak = std::max(peak, static_cast<double>(run.peakResidentKb) / 1024.0);
    }
    state.counters["peak_MB"] = peak;
    state.counters["of_goal"] = peak / kGoalMb;
}

void BM_PeakMemory_TourOfEveryScreen(benchmark::State& state) { peakOf(state, "tour"); }
BENCHMARK(BM_PeakMemory_TourOfEveryScreen)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_Baseline_PeakMemory_LaunchToFirstFrame(benchmark::State& state) { peakOf(state, "launch"); }
BENCHMARK(BM_Baseline_PeakMemory_LaunchToFirstFrame)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
