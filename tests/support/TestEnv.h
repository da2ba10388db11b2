#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Clock.h"
#include "platform/foundation/Date.h"

namespace test {

// Every test program runs with:
// - a fresh temporary home folder (Documents, Library) that is removed at exit,
// - the source tree's resources folder as the bundle,
// - a virtual clock starting at kStart, and a clean main run loop before each test,
// - LANG/LC_ALL sv_SE.UTF-8 and TZ Europe/Stockholm.
inline constexpr fnd::Date kStart{820497600.0};  // 2027-01-01 12:00:00 UTC, a Friday

std::filesystem::path home();
fnd::VirtualClock& clock();
// Advances the virtual clock, running the main run loop as it goes.
void runFor(fnd::TimeInterval seconds);

// A wall-clock moment in the tests' time zone (Europe/Stockholm).
fnd::Date localDate(int year, int month, int day, int hour, int minute, int second = 0);

// A fresh, empty home folder for tests that reopen stores or defaults from scratch.
std::filesystem::path makeFreshHome();

// The environment above, for a program with a main of its own (the test programs get it
// from the support library's main): installed once at the start; removeHome at the end.
void installEnvironment();
void removeHome();

// The same for the child of a death test. The test programs run a death test's statement
// in a new run of the program (gtest's thread-safe style) rather than in a bare fork: a
// fork copies every lock that another thread held at that moment (the audio library's
// threads, the sanitizer's allocator under them), and the child can wait on one for ever.
// The child lives in the home that the test was in when it started the child, so that
// what it writes before it dies is there for the test to read: every fresh home it asks
// for is that one, and it removes none. Whatever the test did before the death test runs
// again in the child, in that same home.
void installDeathTestChildEnvironment();

// For a program that a test starts through the shell: the assignment that gives it the
// leak suppressions when it is a sanitizer build ("LSAN_OPTIONS=…"). The test programs
// carry theirs compiled in; a program only finds them in its environment. Any that the
// caller set already (scripts/test.sh does) stand.
std::string programLeakSuppressions();

// Runs a command through the shell; its exit status, or -1 when it did not exit normally.
int runCommand(const std::string& command);

// A file's bytes as they lie; empty when it cannot be read.
std::string fileBytes(const std::filesystem::path& path);

// Sets environment variables for one test and puts every one back when it goes.
class ScopedEnvironment {
public:
    ScopedEnvironment() = default;
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;
    ~ScopedEnvironment();
    // A null value unsets the variable.
    void set(const char* name, const char* value);

private:
    std::map<std::string, std::optional<std::string>> saved_;
};

}  // namespace test
