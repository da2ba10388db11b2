/*
 * Gives a fuzzer process its own temporary home and puts each input there as a file. setUpOnce
 * must come first, because home() is an empty path until then. After that an input goes through
 * inputAsFile, the code under test and settle, while fail ends the process at once.
 */
#include "fuzz/FuzzEnvironment.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <system_error>

#include "platform/foundation/AppFolders.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"

namespace fuzz {

namespace fs = std::filesystem;

namespace {
// A function's static, first used before removeHome is registered, so at exit the folder is
// removed while the path still exists.
fs::path& homeSlot() {
    static fs::path home;
    return home;
}
void removeHome() {
    std::error_code ec;
    fs::remove_all(homeSlot(), ec);
}
}  // namespace

void setUpOnce() {
    static const bool done = [] {
        setenv("LANG", "sv_SE.UTF-8", 1);
        setenv("LC_ALL", "sv_SE.UTF-8", 1);
        setenv("TZ", "Europe/Stockholm", 1);
        setenv("NYKTER_RESOURCES", NYKTER_SOURCE_RESOURCES, 1);
        setenv("ALSOFT_DRIVERS", "null", 1);
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        // In memory where there is such a folder: the store syncs every save to its disk.
        std::error_code ec;
        const fs::path temp = fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
        std::string folder = (temp / "nykter-fuzz-XXXXXX").string();
        // mkdtemp replaces the X's in place, so folder holds the real name from here on.
        if (!mkdtemp(folder.data())) std::abort();
        homeSlot() = folder;
        setenv("NYKTER_HOME", folder.c_str(), 1);
        std::atexit(removeHome);
        fnd::AppFolders::setHome(folder);
        fnd::Bundle::main().setResourcesPath(NYKTER_SOURCE_RESOURCES);
        fnd::setCurrentClock(std::make_shared<fnd::VirtualClock>(fnd::Date(820497600.0)));
        // Millions of inputs each log their one line about what is wrong with them.
        fnd::setLogSink([](std::string_view) {});
        return true;
    }();
    (void)done;
}

const fs::path& home() { return homeSlot(); }

void settle() {
    fnd::RunLoop::main().runFor(1.0);
    fnd::RunLoop::main().reset();
}

void writeFile(const fs::path& file, std::string_view bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The folder must be relative: joining an absolute path would drop the home and empty that folder
// instead.
fs::path inputAsFile(const fs::path& folder, const std::string& name, const std::uint8_t* data, std::size_t size) {
    std::error_code ec;
    fs::remove_all(home() / folder, ec);
    const fs::path file = home() / folder / name;
    writeFile(file, std::string_view(reinterpret_cast<const char*>(data), size));
    return file;
}

void fail(const std::string& what) {
    std::fprintf(stderr, "fuzz: %s\n", what.c_str());
    // abort skips the exit handlers, so the home folder and the input in it stay on disk.
    std::abort();
}

}  // namespace fuzz
