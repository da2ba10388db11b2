/*
 * Sets up the surroundings of a test program: a temporary home folder, a virtual clock, locale,
 * time zone and silent audio and video drivers. Installing sets the variables first, then enters a
 * home and starts the clock; removeHome deletes the folder at the end. The current home and clock
 * live in slots shared by the functions here, and a death test's child also keeps its parent's
 * home, which it reuses and never deletes.
 */
#include "tests/support/TestEnv.h"

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/foundation/AppFolders.h"
#include "platform/foundation/Calendar.h"
#include "platform/foundation/RunLoop.h"

namespace test {

namespace fs = std::filesystem;

namespace {
// Static inside the function, so it is constructed on first use, whichever source file asks first.
fs::path& homeSlot() {
    static fs::path p;
    return p;
}
std::shared_ptr<fnd::VirtualClock>& clockSlot() {
    static std::shared_ptr<fnd::VirtualClock> c;
    return c;
}

// Where a test program tells the children of its death tests which home it is in.
constexpr const char* kTestHomeVariable = "NYKTER_TEST_HOME";

// In a death test's child, the home of the test that started it; empty elsewhere.
fs::path& parentHomeSlot() {
    static fs::path p;
    return p;
}

// Keeps three views of the home in step: the slot for this code, the variables for programs
// started from here, and AppFolders for the running program.
void enterHome(const fs::path& p) {
    homeSlot() = p;
    setenv("NYKTER_HOME", p.c_str(), 1);
    setenv(kTestHomeVariable, p.c_str(), 1);
    fnd::AppFolders::setHome(p);
}
}  // namespace

fs::path home() { return homeSlot(); }

// Needs installEnvironment first; until then the slot is null.
fnd::VirtualClock& clock() { return *clockSlot(); }

void runFor(fnd::TimeInterval seconds) { fnd::RunLoop::main().runFor(seconds); }

fs::path makeFreshHome() {
    if (!parentHomeSlot().empty()) {
        enterHome(parentHomeSlot());
        return parentHomeSlot();
    }
    std::string templ = (fs::temp_directory_path() / "nykter-test-XXXXXX").string();
    // Replaces the six X's in the string itself, so the path is read from it only afterwards.
    if (!mkdtemp(templ.data())) std::abort();
    fs::path p(templ);
    // The former home goes once its successor exists. A failed removal is ignored, as the error
    // code keeps it from throwing.
    if (!homeSlot().empty()) {
        std::error_code ec;
        fs::remove_all(homeSlot(), ec);
    }
    enterHome(p);
    return p;
}

std::string programLeakSuppressions() {
    const fs::path file = fs::path(NYKTER_SOURCE_RESOURCES).parent_path() / "tests" / "lsan.supp";
    // The shell resolves this: a non-empty LSAN_OPTIONS is kept, otherwise the text after ":-" is
    // used.
    return "LSAN_OPTIONS=\"${LSAN_OPTIONS:-suppressions=" + file.string() + ":print_suppressions=0}\"";
}

int runCommand(const std::string& command) {
    int status = std::system(command.c_str());
    // system() returns a wait status, not the exit code: exit 3 must be unpacked to give 3.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string fileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return std::move(bytes).str();
}

void ScopedEnvironment::set(const char* name, const char* value) {
    // Saves just the first time, so setting one name twice still restores the value from before
    // both.
    if (!saved_.count(name)) {
        const char* old = std::getenv(name);
        saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    if (value)
        setenv(name, value, 1);
    else
        unsetenv(name);
}

ScopedEnvironment::~ScopedEnvironment() {
    for (auto& [name, value] : saved_) {
        if (value)
            setenv(name.c_str(), value->c_str(), 1);
        else
            unsetenv(name.c_str());
    }
}

void installEnvironment() {
    setenv("LANG", "sv_SE.UTF-8", 1);
    setenv("LC_ALL", "sv_SE.UTF-8", 1);
    setenv("TZ", "Europe/Stockholm", 1);
    setenv("NYKTER_RESOURCES", NYKTER_SOURCE_RESOURCES, 1);
    // The last argument 0 keeps a driver the caller has chosen; the 1 above overwrites.
    setenv("ALSOFT_DRIVERS", "null", 0);
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    makeFreshHome();
    clockSlot() = std::make_shared<fnd::VirtualClock>(kStart);
    fnd::setCurrentClock(clockSlot());
}

void installDeathTestChildEnvironment() {
    // Must come before installEnvironment, which makes a home and overwrites this variable.
    if (const char* parent = std::getenv(kTestHomeVariable); parent && *parent) parentHomeSlot() = parent;
    installEnvironment();
}

void removeHome() {
    if (!parentHomeSlot().empty()) return;  // the test that started this child owns it
    std::error_code ec;
    if (!homeSlot().empty()) fs::remove_all(homeSlot(), ec);
}

fnd::Date localDate(int year, int month, int day, int hour, int minute, int second) {
    fnd::DateComponents c;
    c.year = year;
    c.month = month;
    c.day = day;
    c.hour = hour;
    c.minute = minute;
    c.second = second;
    // The parts must form a real date, as the result is dereferenced unchecked. 2027-01-01 13:00
    // here equals kStart, since Stockholm is an hour ahead of UTC in winter.
    return *fnd::Calendar::gregorian().dateFromComponents(c);
}

}  // namespace test
