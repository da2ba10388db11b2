/*
 * Turns the program's arguments into options, a help flag or a single error message, and supplies
 * the usage text. One pass splits each argument into a name and perhaps a value, fetches a missing
 * value from the next argument, then checks and stores it. The first error ends the pass, but
 * options read before it stay set, so a caller has to look at the error before using them.
 */
#include "platform/host/CommandLine.h"

#include <charconv>
#include <cmath>
#include <string_view>

namespace host {

namespace {

// The whole text must be a number: "2.5" gives 2.5, while "5s" stops at the "s" and is refused, as
// is an empty text. from_chars also reads "inf" and "nan", hence the finiteness check.
std::optional<double> parseSeconds(std::string_view text) {
    double value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value) || value < 0) return std::nullopt;
    return value;
}

}  // namespace

// Starts at index 0, so the program's own name must not be in args; it would be reported as an
// unknown argument.
CommandLine parseCommandLine(std::span<const char* const> args) {
    CommandLine result;
    // Only records the message and keeps the first one; the loop condition or a break does the
    // stopping.
    auto fail = [&](std::string message) {
        if (!result.error) result.error = std::move(message);
    };
    for (std::size_t i = 0; i < args.size() && !result.error; ++i) {
        // A null entry is read as an empty argument, which matches no option and ends as unknown.
        std::string_view arg = args[i] ? args[i] : "";
        std::string_view value;
        bool hasValue = false;
        // Both "--scale 2" and "--scale=2".
        std::string name(arg);
        // Splits at the first "=" only, so "--home=a=b" gives the value "a=b". Arguments with a
        // single dash are never split.
        if (auto eq = arg.find('='); arg.starts_with("--") && eq != std::string_view::npos) {
            name = std::string(arg.substr(0, eq));
            value = arg.substr(eq + 1);
            hasValue = true;
        }
        // Advancing i makes the loop skip the value it took. The next argument is taken as it
        // stands, even if it begins with dashes.
        auto takeValue = [&]() -> bool {
            if (hasValue) return true;
            if (i + 1 >= args.size() || !args[i + 1]) {
                fail(name + " needs a value");
                return false;
            }
            value = args[++i];
            hasValue = true;
            return true;
        };

        // Does not end the pass, so a later bad argument can set an error beside the help flag.
        if (name == "--help" || name == "-h") {
            result.help = true;
        } else if (name == "--silent") {
            if (hasValue) fail("--silent takes no value");
            result.options.silent = true;
        } else if (name == "--scale") {
            if (!takeValue()) break;
            // Compared as text, so "2.0" is refused.
            if (value == "1")
                result.options.scale = 1;
            else if (value == "2")
                result.options.scale = 2;
            else
                fail("--scale must be 1 or 2, not \"" + std::string(value) + "\"");
        } else if (name == "--home") {
            if (!takeValue()) break;
            if (value.empty())
                fail("--home needs a folder");
            else
                result.options.home = std::filesystem::path(value);
        } else if (name == "--screenshot") {
            if (!takeValue()) break;
            if (value.empty())
                fail("--screenshot needs a file name");
            else
                result.options.screenshot = std::filesystem::path(value);
        } else if (name == "--quit-after") {
            if (!takeValue()) break;
            // Tests whether a number was read, not its value, so "0" is accepted and stored as
            // zero seconds.
            if (auto seconds = parseSeconds(value))
                result.options.quitAfter = *seconds;
            else
                fail("--quit-after needs a number of seconds, not \"" + std::string(value) + "\"");
        } else {
            fail("unknown argument \"" + std::string(arg) + "\"");
        }
    }
    return result;
}

// Written by hand, apart from the parser: an option added or changed above has to be changed here
// too.
std::string usageText(const std::string& program) {
    return "usage: " + program +
           " [--scale 1|2] [--home DIR] [--silent] [--screenshot PATH] [--quit-after SECONDS]\n"
           "  --scale 1|2          pixels per point (default 2, or 1 where the window would not\n"
           "                       fit the screen at 2 both upright and turned)\n"
           "  --home DIR           keep the app's data in DIR\n"
           "  --silent             start with the silent switch on\n"
           "  --screenshot PATH    save a PNG of the window when the app closes\n"
           "  --quit-after SECONDS close the app by itself after this long\n"
           "keys: Ctrl+Left/Right turn the device, Ctrl+H home button, Ctrl+M silent switch,\n"
           "      Ctrl+S screenshot\n";
}

}  // namespace host
