// The whole app, each measured run in a fresh process of its own (the program starts itself
// again): launch to the first frame, the peak memory of a tour of every screen, and the
// CPU the per-mille screen takes while the phone lies idle. Every figure comes with its
// goal as the baseline ("of_goal": the figure as a share of the goal) and, where there is
// one, the same run without the help being measured (a cold cache beside a warm one).
// Run in a Release or RelWithDebInfo build.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/app/AppChild.h"
#include "bench/app/BenchHome.h"
#include "platform/foundation/Bundle.h"
#include "tools/gallery/Tour.h"

int main(int argc, char** argv) {
    fnd::Bundle::main().setResourcesPath(NYKTER_SOURCE_RESOURCES);
    // The measured child runs, and the home writer for timing the desktop program by hand.
    if (argc >= 2 && std::strcmp(argv[1], "--child") == 0) return bench::childMain(argc - 2, argv + 2);
    if (argc == 4 && std::strcmp(argv[1], "--write-home") == 0) {
        bench::HomeSpec spec;
        spec.periods = std::atoi(argv[3]);
        spec.firstStartDone = spec.periods > 0;
        bench::writeHome(argv[2], spec, fnd::Date::now());
        return 0;
    }
    // The children play their sounds on OpenAL's silent device unless told otherwise, and
    // read their dates as the tests do.
    gallery::prepareEnvironment();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
