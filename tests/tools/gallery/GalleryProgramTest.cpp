/*
 * Checks the gallery program from outside: one shell run draws the pictures into a folder, and the
 * tests read what that run left there. The fixture starts it once and keeps its exit status and
 * output folder in static fields, so the tests that share it depend on the run but not on one
 * another. One test measures the promised pictures through lookAt, another compares the index page
 * with the files beside it. The command-line test needs no tour and starts the program by itself.
 */
#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/TestEnv.h"

namespace {

namespace fs = std::filesystem;
using test::fileBytes;
using test::runCommand;

#ifdef NYKTER_GALLERY_PROGRAM
const char* const kProgram = NYKTER_GALLERY_PROGRAM;
#else
const char* const kProgram = "";
#endif

// The states the gallery promises to show, by the names of their pictures.
const char* const kPromisedStates[] = {
    "first-start-warning", "first-start-second-warning",
    "info-page-0-from-warning", "info-page-1-from-second-warning", "info-page-2-from-editor",
    "info-page-3-from-profile-entry",
    "profile-entry-empty", "profile-entry-filled",
    "per-mille-empty", "per-mille-green", "per-mille-red", "per-mille-over-0-8",
    "add-drink-road-midway",
    "editor-new-spirits", "editor-new-beer", "editor-new-wine", "editor-new-cider", "editor-new-cocktail",
    "editor-edit-spirits", "editor-edit-beer", "editor-edit-wine", "editor-edit-cider", "editor-edit-cocktail",
    "editor-history-spirits", "editor-history-beer", "editor-history-wine", "editor-history-cider",
    "editor-history-cocktail",
    "editor-over-limit-warning", "editor-weekly-count-red",
    "profile-tab", "information-list",
    "history-empty", "history-list", "history-clear-alert", "history-graph",
    "live-graph-turning", "live-graph-landscape",
};

// How a picture looks at a glance: its size and how its pixels share out among colours.
struct Look {
    int width = 0, height = 0;
    size_t colours = 0;
    double commonestShare = 1.0;
};

// Looks at every second pixel in both directions, so a 640 by 960 picture gives 320 times 480 =
// 153600 samples. An unreadable file gives no value, while a picture without pixels gets a share
// of 1.0 and so counts as blank.
std::optional<Look> lookAt(const fs::path& png) {
    cairo_surface_t* s = cairo_image_surface_create_from_png(png.c_str());
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        // Cairo reports a file it can't read through the status of a surface, not through a null
        // pointer, and that surface is released too.
        cairo_surface_destroy(s);
        return std::nullopt;
    }
    Look look;
    look.width = cairo_image_surface_get_width(s);
    look.height = cairo_image_surface_get_height(s);
    std::map<std::uint32_t, size_t> counts;
    size_t total = 0;
    // The stride is in bytes, so the row offset is added before the cast to 32-bit pixels.
    for (int y = 0; y < look.height; y += 2)
        for (int x = 0; x < look.width; x += 2, ++total)
            ++counts[reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(s) +
                                                            y * cairo_image_surface_get_stride(s))[x]];
    size_t commonest = 0;
    for (auto& [colour, n] : counts) commonest = std::max(commonest, n);
    look.colours = counts.size();
    look.commonestShare = total ? static_cast<double>(commonest) / static_cast<double>(total) : 1.0;
    cairo_surface_destroy(s);
    return look;
}

class GalleryProgram : public ::testing::Test {
protected:
    // One run for every test of the program: the tour is the same each time.
    static void SetUpTestSuite() {
        folder_ = new fs::path(test::home() / "gallery");
        // The single quotes keep a path with spaces one argument, and the log takes both output
        // streams for the failure messages.
        status_ = runCommand(test::programLeakSuppressions() + " '" + std::string(kProgram) + "' '" +
                             folder_->string() + "' >'" + (test::home() / "gallery.log").string() + "' 2>&1");
    }
    static void TearDownTestSuite() {
        delete folder_;
        folder_ = nullptr;
    }
    static const fs::path& folder() { return *folder_; }
    static std::string log() { return fileBytes(test::home() / "gallery.log"); }

    static inline fs::path* folder_ = nullptr;
    // Not zero until a run has ended, so a tour that never started can't pass for a success.
    static inline int status_ = -1;
};

TEST_F(GalleryProgram, DrawsEveryPromisedStateAsAPictureThatIsNotBlank) {
    ASSERT_TRUE(fs::exists(kProgram)) << kProgram;
    ASSERT_EQ(status_, 0) << log();
    for (const char* state : kPromisedStates) {
        SCOPED_TRACE(state);
        auto look = lookAt(folder() / (std::string(state) + ".png"));
        ASSERT_TRUE(look.has_value()) << "no picture";
        // Scale 2; a phone held sideways is shown as the desktop shows it, upright.
        const bool sideways = std::string(state).starts_with("live-graph");
        EXPECT_EQ(look->width, sideways ? 960 : 640);
        EXPECT_EQ(look->height, sideways ? 640 : 960);
        // Texts and pictures, not one flat colour.
        EXPECT_GT(look->colours, 16u);
        // Of 153600 samples, at least 1537 must differ from the commonest colour.
        EXPECT_LT(look->commonestShare, 0.99);
    }
}

TEST_F(GalleryProgram, ItsIndexShowsEveryPictureWithItsName) {
    ASSERT_EQ(status_, 0) << log();
    const std::string index = fileBytes(folder() / "index.html");
    // The group leaves out the ending, so history-list.png is collected as history-list and can be
    // compared with the promised names.
    const std::regex picture("<img src=\"([a-z0-9-]+)\\.png\"");
    std::vector<std::string> shown;
    for (auto it = std::sregex_iterator(index.begin(), index.end(), picture); it != std::sregex_iterator(); ++it)
        shown.push_back((*it)[1]);
    for (const char* state : kPromisedStates) {
        EXPECT_NE(std::find(shown.begin(), shown.end(), state), shown.end()) << state;
        EXPECT_NE(index.find("<b>" + std::string(state) + "</b>"), std::string::npos) << state;
    }
    // Whatever else it shows has its picture too.
    for (const std::string& name : shown) EXPECT_TRUE(fs::exists(folder() / (name + ".png"))) << name;
}

// Neither none nor two arguments will do: both runs have to end with status 2, and their output is
// thrown away.
TEST(GalleryCommandLine, AsksForItsOneArgument) {
    ASSERT_TRUE(fs::exists(kProgram)) << kProgram;
    EXPECT_EQ(runCommand("'" + std::string(kProgram) + "' >/dev/null 2>&1"), 2);
    EXPECT_EQ(runCommand("'" + std::string(kProgram) + "' a b >/dev/null 2>&1"), 2);
}

}  // namespace
