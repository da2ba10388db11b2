// The monkey's long form: nykter_monkey [--seed S] [--seeds K] [--events N] [--minutes M]
// [--check-every N]. Runs seeds S to S+K-1, each for N events or M minutes, whichever ends
// first, prints a report per seed and a total, and exits 1 when an invariant broke.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/RunLoop.h"
#include "tests/monkey/Monkey.h"
#include "tests/support/TestEnv.h"

#ifdef NYKTER_LSAN_SUPPRESSIONS_HEADER
#include "LsanSuppressions.h"
extern "C" __attribute__((used)) const char* __lsan_default_suppressions() { return kLsanSuppressions; }
#endif

int main(int argc, char** argv) {
    monkey::Options options;
    options.events = 10000;
    long seeds = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--seed" && hasValue) options.seed = std::strtoull(argv[++i], nullptr, 10);
        else if (arg == "--seeds" && hasValue) seeds = std::atol(argv[++i]);
        else if (arg == "--events" && hasValue) options.events = std::atol(argv[++i]);
        else if (arg == "--minutes" && hasValue) options.minutes = std::atof(argv[++i]);
        else if (arg == "--check-every" && hasValue) options.checkEvery = std::max(1L, std::atol(argv[++i]));
        else {
            std::fprintf(stderr,
                         "usage: %s [--seed S] [--seeds K] [--events N] [--minutes M] [--check-every N]\n", argv[0]);
            return 2;
        }
    }
    test::installEnvironment();
    fnd::Bundle::main().setResourcesPath(NYKTER_SOURCE_RESOURCES);
    long events = 0, failures = 0, kills = 0, saved = 0;
    const std::uint64_t first = options.seed;
    for (long k = 0; k < seeds; ++k) {
        options.seed = first + static_cast<std::uint64_t>(k);
        // Each seed from the same start, so that a seed alone replays its run.
        fnd::RunLoop::main().reset();
        test::clock().set(test::kStart);
        const monkey::Report report = monkey::run(options);
        std::fputs(monkey::summary(report).c_str(), stdout);
        std::fflush(stdout);
        events += report.events;
        failures += static_cast<long>(report.failures.size());
        kills += report.kills;
        saved += report.savedDrinksChecked;
    }
    std::printf("total: %ld seeds, %ld events, %ld kills, %ld saved drinks found again, %ld failures\n", seeds, events,
                kills, saved, failures);
    test::removeHome();
    return failures == 0 ? 0 : 1;
}
