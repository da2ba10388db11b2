#pragma once

#include <string>
#include <vector>

namespace bench {

// One run of this same program in a process of its own (it re-executes itself), so that
// every launch it measures starts cold, as the desktop program does: nothing loaded,
// registered or cached in memory.
struct ChildRun {
    bool ok = false;
    std::string output;         // what the child printed on its standard output
    long long spawnedNs = 0;    // CLOCK_MONOTONIC when the child was started
    long peakResidentKb = 0;    // the kernel's account of the child's peak resident set
    double cpuSeconds = 0;      // user + system time of the child, all its threads
};

ChildRun runChild(const std::vector<std::string>& args);

// CLOCK_MONOTONIC now, in nanoseconds (the child prints it to mark a moment).
long long monotonicNs();

}  // namespace bench
