#include <gtest/gtest.h>

#include <cairo.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "tests/support/TestEnv.h"

namespace {

namespace fs = std::filesystem;
using test::fileBytes;
using test::runCommand;

#ifdef NYKTER_PROGRAM
const char* const kProgram = NYKTER_PROGRAM;
#else
const char* const kProgram = "";
#endif

bool haveXvfb() { return std::system("command -v xvfb-run >/dev/null 2>&1") == 0; }

// Each test process starts its search for a free display number at its own place, so
// that test programs running side by side do not race for the same one.
// `screen` is the Xvfb screen's size, as its -screen option takes it ("" for its own);
// standard error goes to `err`.
std::string underXvfb(const std::string& arguments, const std::string& screen = "",
                      const std::string& err = "/dev/null") {
    std::string server = screen.empty() ? "" : " -s '-screen 0 " + screen + "'";
    return "timeout 120 xvfb-run -a -n " + std::to_string(100 + getpid() % 20000) + server +
           " env SDL_VIDEODRIVER=x11 " + test::programLeakSuppressions() + " '" + std::string(kProgram) +
           "' --home '" + test::home().string() + "' " + arguments + " >/dev/null 2>'" + err + "'";
}

// What the program wrote to the terminal, and how it ended.
struct Ended {
    int status;
    std::string err;
};

// Runs the program with its own home folder, the environment changed as `env` says
// (arguments to env(1)); standard output is dropped and standard error kept.
Ended runWith(const std::string& env, const std::string& arguments) {
    fs::path err = test::home() / "stderr.txt";
    int status = runCommand("timeout 120 env " + env + " " + test::programLeakSuppressions() + " '" +
                            std::string(kProgram) + "' --home '" + test::home().string() + "' " + arguments +
                            " >/dev/null 2>'" + err.string() + "'");
    return {status, fileBytes(err)};
}

constexpr const char* kNoDisplay = "-u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER";

TEST(DesktopProgram, WithoutAWindowToOpenItSaysSoInOneLineWithHowToRunItAndEnds) {
    ASSERT_TRUE(fs::exists(kProgram)) << kProgram;
    struct Case {
        const char* what;
        std::string env;
        const char* reason;
    } cases[] = {
        {"no display", kNoDisplay, "there is no display (neither DISPLAY nor WAYLAND_DISPLAY is set)"},
        {"a display that does not answer", "-u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY=:65000",
         "no display answers (DISPLAY=:65000, "},
        {"a video driver that fails", "SDL_VIDEODRIVER=no-such-driver",
         "the video driver failed (no-such-driver not available)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Ended ended = runWith(c.env, "");
        EXPECT_EQ(ended.status, 1);
        ASSERT_FALSE(ended.err.empty());
        EXPECT_EQ(std::count(ended.err.begin(), ended.err.end(), '\n'), 1) << ended.err;
        EXPECT_EQ(ended.err.back(), '\n');
        EXPECT_TRUE(ended.err.starts_with(std::string("nykter: cannot open a window: ") + c.reason)) << ended.err;
        EXPECT_NE(ended.err.find("run " + std::string(kProgram) + " in a desktop session, over ssh -X or under Xvfb "
                                 "(xvfb-run -a " + kProgram + "), or add --quit-after SECONDS to run it off screen"),
                  std::string::npos)
            << ended.err;
    }
}

TEST(DesktopProgram, AScriptedRunWithoutADisplayRunsOffScreenAndTheSoundLibrariesKeepQuiet) {
    ASSERT_TRUE(fs::exists(kProgram)) << kProgram;
    fs::path shot = test::home() / "offscreen.png";
    // The ALSA back end is the one that talks: without a sound card it writes nine lines.
    Ended ended = runWith(std::string(kNoDisplay) + " ALSOFT_DRIVERS=alsa",
                          "--quit-after 0.5 --screenshot '" + shot.string() + "'");
    EXPECT_EQ(ended.status, 0) << ended.err;
    // A machine with a sound card opens it and says nothing.
    EXPECT_TRUE(ended.err.empty() || ended.err == "nykter: sound: no audio device; sound effects are silent\n")
        << ended.err;
    cairo_surface_t* png = cairo_image_surface_create_from_png(shot.c_str());
    ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(cairo_image_surface_get_width(png), 640);
    EXPECT_EQ(cairo_image_surface_get_height(png), 960);
    cairo_surface_destroy(png);
}

TEST(DesktopProgram, RefusesABadCommandLineAndExplainsItself) {
    ASSERT_TRUE(fs::exists(kProgram)) << kProgram;
    fs::path out = test::home() / "help.txt";
    EXPECT_EQ(runCommand("'" + std::string(kProgram) + "' --help >'" + out.string() + "' 2>&1"), 0);
    // What the window's scale is when none is asked for.
    EXPECT_NE(fileBytes(out).find("--scale 1|2          pixels per point (default 2, or 1 where the window would not\n"
                                  "                       fit the screen at 2 both upright and turned)"),
              std::string::npos)
        << fileBytes(out);
    EXPECT_EQ(runCommand("'" + std::string(kProgram) + "' --scale 3 >/dev/null 2>&1"), 2);
}

TEST(DesktopProgram, DrawsItsWindowUnderXvfbAndSavesAScreenshotThatIsNotBlank) {
    if (!haveXvfb()) GTEST_SKIP() << "xvfb-run is not installed; the desktop smoke test needs it";
    fs::path shot = test::home() / "smoke.png";
    ASSERT_EQ(runCommand(underXvfb("--screenshot '" + shot.string() + "' --quit-after 1")), 0);
    cairo_surface_t* png = cairo_image_surface_create_from_png(shot.c_str());
    ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS);
    int w = cairo_image_surface_get_width(png), h = cairo_image_surface_get_height(png);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 960);
    std::set<std::uint32_t> colours;
    for (int y = 0; y < h; y += 4)
        for (int x = 0; x < w; x += 4)
            colours.insert(reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(png) +
                                                                  y * cairo_image_surface_get_stride(png))[x]);
    // The window's white under the black status bar, with the clock's grey edges.
    EXPECT_GE(colours.size(), 3u);
    EXPECT_TRUE(colours.count(0xffffffffu));
    EXPECT_TRUE(colours.count(0xff000000u));
    cairo_surface_destroy(png);
}

TEST(DesktopProgram, OnAScreenTooSmallForScale2ItOpensAtScale1AndSaysWhyUnlessAScaleWasAskedFor) {
    if (!haveXvfb()) GTEST_SKIP() << "xvfb-run is not installed; the desktop smoke test needs it";
    struct Case {
        const char* screen;
        const char* arguments;
        int width, height;  // of the window's picture
        const char* said;   // on standard error
    } cases[] = {
        {"1366x768x24", "", 320, 480,
         "nykter: the window opens at scale 1: at scale 2 it would need 960 × 960 pixels to fit both upright and "
         "turned, and the screen has 1366 × 768 free (--scale 2 opens it at 2 all the same)\n"},
        {"1366x768x24", "--scale 2", 640, 960, ""},
        {"1920x1080x24", "", 640, 960, ""},
        {"1920x1080x24", "--scale 1", 320, 480, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.screen) + " " + c.arguments);
        fs::path shot = test::home() / "fit.png", err = test::home() / "fit-stderr.txt";
        fs::remove(shot);
        ASSERT_EQ(runCommand(underXvfb(std::string(c.arguments) + " --screenshot '" + shot.string() +
                                           "' --quit-after 0.5",
                                       c.screen, err.string())),
                  0)
            << fileBytes(err);
        EXPECT_EQ(fileBytes(err), c.said);
        cairo_surface_t* png = cairo_image_surface_create_from_png(shot.c_str());
        ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS);
        EXPECT_EQ(cairo_image_surface_get_width(png), c.width);
        EXPECT_EQ(cairo_image_surface_get_height(png), c.height);
        cairo_surface_destroy(png);
    }
}

}  // namespace
