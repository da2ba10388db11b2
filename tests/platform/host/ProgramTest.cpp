#include <gtest/gtest.h>

#include <cairo.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "tests/support/TestEnv.h"

namespace {

namespace fs = std::filesystem;

#ifdef NYKTER_PROGRAM
const char* const kProgram = NYKTER_PROGRAM;
#else
const char* const kProgram = "";
#endif

bool haveXvfb() { return std::system("command -v xvfb-run >/dev/null 2>&1") == 0; }

// Runs a shell command; answers its exit status (-1 when it did not exit normally).
int run(const std::string& command) {
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Each test process starts its search for a free display number at its own place, so
// that test programs running side by side do not race for the same one.
std::string underXvfb(const std::string& arguments) {
    return "timeout 120 xvfb-run -a -n " + std::to_string(100 + getpid() % 20000) + " env SDL_VIDEODRIVER=x11 " +
           test::programLeakSuppressions() + " '" + std::string(kProgram) + "' --home '" +
           test::home().string() + "' " + arguments + " >/dev/null 2>&1";
}

TEST(DesktopProgram, RefusesABadCommandLineAndExplainsItself) {
    ASSERT_TRUE(fs::exists(kProgram)) << kProgram;
    EXPECT_EQ(run("'" + std::string(kProgram) + "' --help >/dev/null 2>&1"), 0);
    EXPECT_EQ(run("'" + std::string(kProgram) + "' --scale 3 >/dev/null 2>&1"), 2);
}

TEST(DesktopProgram, DrawsItsWindowUnderXvfbAndSavesAScreenshotThatIsNotBlank) {
    if (!haveXvfb()) GTEST_SKIP() << "xvfb-run is not installed; the desktop smoke test needs it";
    fs::path shot = test::home() / "smoke.png";
    ASSERT_EQ(run(underXvfb("--screenshot '" + shot.string() + "' --quit-after 1")), 0);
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

}  // namespace
