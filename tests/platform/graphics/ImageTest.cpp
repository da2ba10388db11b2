/*
 * Checks how pictures are found by name, loaded from PNG or SVG files and given a size in points,
 * with files that each test writes for itself. The fixture points the main bundle at a folder of
 * its own and empties the image cache, then puts the old path and screen scale back afterwards. A
 * test writes its files with png() or file(), sets the scale where it matters and inspects what
 * Image::named returns. Bundle, scale and cache are shared by the whole process, so a change left
 * in place would reach the next test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/Image.h"
#include "tests/platform/graphics/Pixels.h"
#include "tests/support/TestEnv.h"

namespace fs = std::filesystem;
using gfx::Image;

namespace {

// A bundle of its own, with images made for each test.
class ImageBundle : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = fnd::Bundle::main().resourcesPath();
        savedScale_ = gfx::screenScale();
        // The test's name keeps the folders apart, and the next step removes what an earlier run
        // left in this one.
        root_ = test::home() / ("bundle-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(root_);
        fs::create_directories(root_ / "images");
        fnd::Bundle::main().setResourcesPath(root_);
        // Needed after the bundle has moved, since a name seen before could still be answered with
        // an image from the old one.
        Image::clearCache();
    }
    void TearDown() override {
        fnd::Bundle::main().setResourcesPath(saved_);
        gfx::setScreenScale(savedScale_);
        Image::clearCache();
    }

    // A PNG of one colour, w × h pixels.
    void png(const std::string& rel, int w, int h, const gfx::Color& color) {
        fs::path p = root_ / rel;
        fs::create_directories(p.parent_path());
        // At scale 1 points and pixels are the same, so w and h are the exact pixel size of the
        // file.
        auto c = gfx::Context::makeBitmap({static_cast<float>(w), static_cast<float>(h)}, 1);
        c->setFillColor(color);
        c->fillRect(gfx::Rect(0, 0, static_cast<float>(w), static_cast<float>(h)));
        cairo_surface_write_to_png(c->targetSurface(), p.c_str());
    }
    void file(const std::string& rel, const std::string& bytes) {
        fs::path p = root_ / rel;
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
    }

    fs::path root_, saved_;
    float savedScale_ = 2;
};

}  // namespace

TEST_F(ImageBundle, PicksTheFileForTheScreenScale) {
    png("images/glass@2x.png", 40, 20, gfx::Color::red());
    png("images/glass.png", 20, 10, gfx::Color::green());
    png("images/only1x.png", 8, 8, gfx::Color::green());
    png("images/only2x@2x.png", 8, 8, gfx::Color::red());
    // The size in points is the pixel size divided by the scale of the file found, not of the
    // screen: only2x has 8 pixels at scale 2, so it is 4 points wide even on a scale 1 screen.
    // Where the fitting file is missing, the other one serves.
    struct Case {
        float scale;
        const char* name;
        float imageScale;
        gfx::Size size;
        test::RGBA colour;
    } cases[] = {
        {2, "glass", 2, {20, 10}, test::kRed},   {1, "glass", 1, {20, 10}, test::kGreen},
        {2, "only1x", 1, {8, 8}, test::kGreen},  {1, "only2x", 2, {4, 4}, test::kRed},
        {2, "glass.png", 2, {20, 10}, test::kRed},    {1, "glass@2x.png", 2, {20, 10}, test::kRed},
    };
    for (const auto& k : cases) {
        // The cache is not emptied between rows. Asking for glass at scale 2 and then at 1 must
        // still give two different files.
        gfx::setScreenScale(k.scale);
        auto image = Image::named(k.name);
        ASSERT_TRUE(image) << k.name;
        EXPECT_EQ(image->scale(), k.imageScale) << k.name;
        EXPECT_EQ(image->size(), k.size) << k.name;
        EXPECT_EQ(test::pixelAt(image->surface(), 1, 1), k.colour) << k.name;
    }
}

TEST_F(ImageBundle, TheSameNameGivesTheSameImage) {
    png("images/Graphics/ViewBackgroundGrain.png", 4, 4, gfx::Color::red());
    png("images/animA_01.png", 4, 4, gfx::Color::green());
    for (const char* name : {"Graphics/ViewBackgroundGrain", "animA_01.png", "animA_01"}) {
        auto a = Image::named(name);
        ASSERT_TRUE(a) << name;
        // Compares pointers, not pixels, so loading the file a second time would fail here.
        EXPECT_EQ(a, Image::named(name)) << name;
    }
}

TEST_F(ImageBundle, SVGIsRenderedAtScreenScale) {
    file("images/star.svg",
         "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='6'>"
         "<rect x='0' y='0' width='5' height='6' fill='#ff0000'/>"
         "<rect x='5' y='0' width='5' height='6' fill='#0000ff'/></svg>");
    gfx::setScreenScale(2);
    auto image = Image::named("star");
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), (gfx::Size{10, 6}));
    EXPECT_EQ(image->pixelWidth(), 20);
    // The colours meet at 5 points, which at scale 2 is the edge between pixels 9 and 10.
    EXPECT_EQ(test::pixelAt(image->surface(), 9, 6), test::kRed);
    EXPECT_EQ(test::pixelAt(image->surface(), 10, 6), test::kBlue);
}

TEST_F(ImageBundle, MissingOrDamagedImagesAreNoneAndLogOnce) {
    file("images/broken.png", "not a png at all");
    file("images/broken2.svg", "<svg");
    for (const char* name : {"nothing_here", "broken", "broken2"}) {
        fnd::LogCapture log;
        EXPECT_EQ(Image::named(name), nullptr) << name;
        // The failure is remembered too: the second request gives null again without a second line
        // in the log.
        EXPECT_EQ(Image::named(name), nullptr) << name;
        EXPECT_EQ(log.lines().size(), 1u) << name;
    }
}

TEST_F(ImageBundle, NamesCannotLeaveTheBundle) {
    // The file does exist, one level above the folder used as the bundle, so the null below cannot
    // come from a missing picture.
    png("outside.png", 4, 4, gfx::Color::red());
    fnd::Bundle::main().setResourcesPath(root_ / "images");
    fnd::LogCapture log;
    EXPECT_EQ(Image::named("../outside"), nullptr);
}

TEST(Image, SnapshotsKeepTheirScale) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 30, 20);
    auto image = Image::fromSurface(s, 2);
    cairo_surface_destroy(s);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), (gfx::Size{15, 10}));
    EXPECT_FALSE(image->isStretchable());
    // Caps change how the image stretches, not its natural size, which stays 15 × 10 points.
    auto stretchable = image->stretchableImage(5, 0);
    EXPECT_EQ(stretchable->leftCapWidth(), 5);
    EXPECT_EQ(stretchable->size(), image->size());
    EXPECT_EQ(Image::fromSurface(nullptr, 1), nullptr);
}
