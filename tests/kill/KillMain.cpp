// The kill test's long form: nykter_kill [--kills N] [--seed S] [--saving-ms MS] [--home DIR]
// Prints what it did and exits 1 when a save that returned was lost or the store did not
// open after a kill.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/foundation/Bundle.h"
#include "tests/kill/KillHarness.h"

int main(int argc, char** argv) {
    killtest::Options options;
    options.child = std::filesystem::path(argv[0]).parent_path() / "nykter_kill_child";
    options.kills = 1000;
    bool ownHome = true;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (arg == "--kills" && value) options.kills = std::atol(argv[++i]);
        else if (arg == "--seed" && value) options.seed = std::strtoull(argv[++i], nullptr, 10);
        else if (arg == "--saving-ms" && value) options.maxSavingMs = std::atof(argv[++i]);
        else if (arg == "--home" && value) options.home = argv[++i], ownHome = false;
        else {
            std::fprintf(stderr, "usage: %s [--kills N] [--seed S] [--saving-ms MS] [--home DIR]\n", argv[0]);
            return 2;
        }
    }
    if (ownHome) {
        std::string templ = (std::filesystem::temp_directory_path() / "nykter-kill-XXXXXX").string();
        if (!mkdtemp(templ.data())) return 1;
        options.home = templ;
    }
    fnd::Bundle::main().setResourcesPath(NYKTER_SOURCE_RESOURCES);
    const killtest::Report report = killtest::run(options);
    std::fputs(killtest::summary(report).c_str(), stdout);
    if (ownHome) {
        std::error_code ec;
        std::filesystem::remove_all(options.home, ec);
    }
    return report.failures.empty() ? 0 : 1;
}
