#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace monkey {

// A random person with the phone: the real app, launched from its main interface file on
// the headless host, fed a stream of what a person can do, chosen by a seed, on the
// virtual clock. Every `checkEvery` events, after every relaunch and at the end it checks
// what must always hold:
// - no exception escapes the app (the sanitizer builds add: no memory fault, no undefined
//   behaviour);
// - exactly one drinking period is active;
// - in the background nothing changes after the save the app made on its way there;
// - every drink is in at most one session, and that session is of the drink's own period;
// - every confirmed drink whose save returned is found again after a relaunch, with the
//   values it was saved with; a new drink still in its editor is no confirmed drink (it may
//   be thrown away at the end or at the next launch);
// - the sessions of the running period are those a rebuild from scratch makes, unless a
//   rule of the model explains the difference: a drink marked as changed that no rebuild
//   has placed yet, a profile copied onto the period (since its sessions last matched)
//   without a rebuild, a session kept before a later rebuild point (its start is not
//   corrected, it may have lost drinks), or a session emptied by a delete that waits for
//   the next cleanup.
struct Options {
    std::uint64_t seed = 1;
    long events = 2000;
    // A wall-clock limit in minutes for the whole run; 0 for none.
    double minutes = 0;
    long checkEvery = 100;
};

struct Report {
    std::uint64_t seed = 0;
    long events = 0;
    long checks = 0;
    long launches = 0;
    long kills = 0;
    long terminations = 0;
    // Confirmed drinks looked for, and found as saved, after relaunches.
    long savedDrinksChecked = 0;
    double virtualDays = 0;
    // Drinks that became confirmed during the run (added and kept), and the most drinks,
    // periods and sessions the store held at a check.
    long drinksConfirmed = 0;
    // Checks that compared a period's sessions with a fresh rebuild of its drinks.
    long sessionComparisons = 0;
    long mostDrinks = 0, mostPeriods = 0, mostSessions = 0;
    std::map<std::string, long> eventCounts;
    // Differences from a fresh session rebuild, by the rule that explains them.
    std::map<std::string, long> explained;
    // Each broken invariant, one line with the seed, the event and what was seen.
    std::vector<std::string> failures;
};

// Needs the test environment: the virtual clock, the bundle and a home folder of its own
// (each launch starts a fresh home; relaunches keep it).
Report run(const Options& options);

// The report in a few lines.
std::string summary(const Report& report);

}  // namespace monkey
