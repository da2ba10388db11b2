// The per-mille screen left alone, each run in a fresh process on OpenAL's null device
// (ALSOFT_DRIVERS=null unless set otherwise): the CPU the whole process takes over 10 s of
// the app's virtual time and over 10 s of real time, after the launch has settled (3 s).
// Goal: 0.05 % of one core. Baseline of the same run: the null device alone, left running
// with nothing to play, which is what the sound player cost while it kept its device open.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/app/BenchHome.h"
#include "bench/app/BenchValues.h"
#include "bench/app/ChildProcess.h"

namespace {

namespace fs = std::filesystem;

constexpr double kGoalPercent = 0.05;
constexpr double kIdleSeconds = 10.0;

void idle(benchmark::State& state, const char* mode, bool needsHome) {
    fs::path home;
    if (needsHome) {
        home = bench::freshFolder("nykter-bench-idle");
        bench::HomeSpec spec;
        spec.periods = 300;
        bench::writeHome(home, spec, fnd::Date::now());
    }
    std::vector<double> percents;
    for (auto _ : state) {
        state.PauseTiming();
        fs::path copy = needsHome ? bench::copyHome(home) : bench::freshFolder("nykter-bench-idle");
        state.ResumeTiming();
        bench::ChildRun run = bench::runChild({"--child", mode, copy.string(), NYKTER_BUILD_RESOURCES});
        long long cpu = bench::valueOf(run.output, "cpu_ns");
        if (!run.ok || cpu < 0) {
            state.SkipWithError("the idle run did not finish");
            break;
        }
        state.SetIterationTime(static_cast<double>(cpu) / 1e9);
        percents.push_back(100.0 * static_cast<double>(cpu) / 1e9 / kIdleSeconds);
        fs::remove_all(copy);
    }
    const double p = bench::median(percents);
    state.counters["cpu_percent"] = p;
    state.counters["of_goal"] = p / kGoalPercent;
    if (needsHome) fs::remove_all(home);
}

void BM_IdlePerMilleScreen_VirtualTime(benchmark::State& state) { idle(state, "idle-virtual", true); }
BENCHMARK(BM_IdlePerMilleScreen_VirtualTime)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_IdlePerMilleScreen_RealTime(benchmark::State& state) { idle(state, "idle-real", true); }
BENCHMARK(BM_IdlePerMilleScreen_RealTime)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_Baseline_SoundDeviceLeftRunning(benchmark::State& state) { idle(state, "device-running", false); }
BENCHMARK(BM_Baseline_SoundDeviceLeftRunning)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
