/*
 * Picks the app's home folder anew at each call and creates the folders inside it on request.
 */
#include "platform/foundation/AppFolders.h"

#include <cstdlib>
#include <system_error>

#include "platform/foundation/Log.h"

namespace fnd {

namespace fs = std::filesystem;

namespace {
// An empty path means that no override is set.
fs::path& overrideHome() {
    static fs::path p;
    return p;
}

// An existing folder is no error. A failure is only logged and the path returned all the same, so
// callers must still expect file operations in it to fail.
fs::path ensure(const fs::path& p) {
    std::error_code ec;
    fs::create_directories(p, ec);
    if (ec) logLine("cannot create folder " + p.string() + ": " + ec.message());
    return p;
}
}  // namespace

// A variable that is set but empty counts as unset.
fs::path AppFolders::home() {
    if (!overrideHome().empty()) return overrideHome();
    if (const char* h = std::getenv("NYKTER_HOME"); h && *h) return fs::path(h);
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return fs::path(x) / "nykter";
    if (const char* h = std::getenv("HOME"); h && *h) return fs::path(h) / ".local" / "share" / "nykter";
    return fs::temp_directory_path() / "nykter";
}

fs::path AppFolders::documents() { return ensure(home() / "Documents"); }

fs::path AppFolders::library() { return ensure(home() / "Library"); }

fs::path AppFolders::caches() { return ensure(home() / "Library" / "Caches"); }

void AppFolders::setHome(const fs::path& home) { overrideHome() = home; }

}  // namespace fnd
