#pragma once

#include <filesystem>

namespace fnd {

// The app's own folders. Home is $NYKTER_HOME when set, else $XDG_DATA_HOME/nykter,
// else ~/.local/share/nykter; Documents and Library lie inside it (Caches inside Library)
// and are created when first asked for.
class AppFolders {
public:
    static std::filesystem::path home();
    static std::filesystem::path documents();
    static std::filesystem::path library();
    // Library/Caches: what the app can make again, kept between runs to save the work.
    static std::filesystem::path caches();
    // Points every folder elsewhere (the command-line flag, tests). An empty path goes
    // back to the environment's choice.
    static void setHome(const std::filesystem::path& home);
};

}  // namespace fnd
