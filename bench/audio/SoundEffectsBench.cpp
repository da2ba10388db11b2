// What the launch pays for the preloads, and what a screen pays for each sound it plays.
// Goals: the ten preloads together within 20 ms; a play of a cached effect within 50 µs
// on the calling thread. Run in a Release or RelWithDebInfo build.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "platform/audio/OpenALOutput.h"
#include "platform/audio/SoundEffects.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Log.h"

namespace {

const char* const kSounds[] = {"avbryt.caf", "back.wav.caf", "dryckvyn_intro.caf", "ev_glas_animeras-ner.caf",
                               "glas.caf",   "klar_ok.caf",  "klick.caf",          "menyval.wav.caf",
                               "plus.caf",   "ready.caf"};

std::unique_ptr<audio::AudioOutput> output(bool device) {
    if (!device) return nullptr;
    return audio::OpenALOutput::open();
}

// Arg 1: on OpenAL (the null device unless ALSOFT_DRIVERS says otherwise); 0: no device.
void PreloadTheTenSounds(benchmark::State& state) {
    const bool device = state.range(0) != 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto player = std::make_unique<audio::SoundEffects>(output(device));
        if (device && !player->hasAudioDevice()) {
            state.SkipWithError("no audio device");
            break;
        }
        state.ResumeTiming();
        for (const char* name : kSounds) benchmark::DoNotOptimize(player->preloadEffect(name));
        state.PauseTiming();
        player.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(PreloadTheTenSounds)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void PlayACachedEffect(benchmark::State& state) {
    const bool device = state.range(0) != 0;
    auto clock = std::make_shared<fnd::VirtualClock>(fnd::Date(0.0));
    auto previous = fnd::setCurrentClock(clock);
    audio::SoundEffects player(output(device));
    if (device && !player.hasAudioDevice()) {
        state.SkipWithError("no audio device");
    } else {
        player.preloadEffect("klick.caf");
        for (auto _ : state) {
            benchmark::DoNotOptimize(player.playEffect("klick.caf", 0.01f, 1.0f, 0.0f, false));
            clock->advance(1.0);  // the effect has ended before the next play
        }
    }
    fnd::setCurrentClock(previous);
}
BENCHMARK(PlayACachedEffect)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    setenv("ALSOFT_DRIVERS", "null", 0);
    fnd::Bundle::main().setResourcesPath(NYKTER_SOURCE_RESOURCES);
    fnd::setLogSink([](std::string_view) {});  // each player without a device says so
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
