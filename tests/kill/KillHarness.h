#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace killtest {

// Starts the kill child again and again on one home folder and ends it with SIGKILL at a
// random moment: mostly while it saves drink after drink, now and then while it opens the
// store. After each kill the store is opened as the app would open it and must hold every
// drink whose save the child reported, with the values it reported; the one change whose
// save was under way may be there or not, whole; nothing else may have come or gone.
struct Options {
    std::filesystem::path child;  // the kill child program
    std::filesystem::path home;   // a folder of its own, empty at the start
    long kills = 50;
    std::uint64_t seed = 1;
    // How long the child saves before the kill, at most, in milliseconds.
    double maxSavingMs = 150;
};

struct Report {
    long kills = 0;
    long killedWhileOpening = 0;
    long savesReported = 0;
    long drinksChecked = 0;
    long drinksAtEnd = 0;
    // Stores that the open after a kill moved aside (renamed to keep them).
    long movedAside = 0;
    // Of those, stores killed while being made, before any save had returned.
    long movedAsideBeforeFirstSave = 0;
    std::vector<std::string> failures;
};

Report run(const Options& options);
std::string summary(const Report& report);

}  // namespace killtest
