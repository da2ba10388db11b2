#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>

namespace host {

// What the desktop program is asked to do by its command line.
struct DesktopOptions {
    // --scale 1|2: pixels per point; without it, the largest at which the window fits
    // the screen upright and turned (chooseWindowScale).
    std::optional<int> scale;
    std::optional<std::filesystem::path> home;        // --home DIR: the app's folders
    bool silent = false;                              // --silent: silent switch on at start
    std::optional<std::filesystem::path> screenshot;  // --screenshot PATH: picture of the window at exit
    std::optional<double> quitAfter;                  // --quit-after SECONDS: closes the app by itself
};

struct CommandLine {
    DesktopOptions options;
    bool help = false;
    // Set when the arguments cannot be used; the program then prints it with the usage.
    std::optional<std::string> error;
};

// Reads the arguments after the program name.
CommandLine parseCommandLine(std::span<const char* const> args);

std::string usageText(const std::string& program);

}  // namespace host
