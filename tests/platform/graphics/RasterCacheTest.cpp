/*
 * Checks that an SVG picture is turned into pixels at its first draw, and that the result is kept
 * in a file which later runs read instead of drawing again. A test writes SVG text through the
 * fixture, gets the image by name, calls surface() to force the pixels, and then looks into the
 * cache folder. entryFor works out which file belongs to a given text and scale, so a test can
 * look for it, replace it or damage it. An entry filled by hand with a colour the source lacks
 * shows whether pixels came from the file or from drawing.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/foundation/AppFolders.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/RasterCache.h"
#include "tests/platform/graphics/Pixels.h"
#include "tests/support/TestEnv.h"

namespace fs = std::filesystem;
using gfx::Image;
using gfx::RasterCache;

namespace {

// Left half red, right half blue.
constexpr const char* kTwoColours =
    "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='6'>"
    "<rect x='0' y='0' width='5' height='6' fill='#ff0000'/>"
    "<rect x='5' y='0' width='5' height='6' fill='#0000ff'/></svg>";
// Same size as the picture above but in a colour it lacks, so one sample tells which of the two is
// shown.
constexpr const char* kAllGreen =
    "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='6'>"
    "<rect x='0' y='0' width='10' height='6' fill='#00ff00'/></svg>";

// A phone of its own for each test: a fresh home (so an empty Library/Caches) and a bundle
// whose pictures the test writes. Image::clearCache stands for a new run of the app: the
// memory is gone, the folders stay.
class PictureCache : public ::testing::Test {
protected:
    void SetUp() override {
        savedBundle_ = fnd::Bundle::main().resourcesPath();
        savedScale_ = gfx::screenScale();
        home_ = test::makeFreshHome();
        // The resources lie one level down in the home, so the folder for entries shipped beside
        // them also falls inside this test's own home.
        resources_ = home_ / "app" / "resources";
        fs::create_directories(resources_ / "images");
        fnd::Bundle::main().setResourcesPath(resources_);
        // At this scale the 10 × 6 point pictures become 20 × 12 pixels, and the two colours meet
        // between pixels 9 and 10.
        gfx::setScreenScale(2);
        Image::clearCache();
    }
    void TearDown() override {
        fnd::Bundle::main().setResourcesPath(savedBundle_);
        gfx::setScreenScale(savedScale_);
        Image::clearCache();
    }

    void picture(const std::string& name, const std::string& svg) {
        std::ofstream(resources_ / "images" / (name + ".svg"), std::ios::binary) << svg;
    }
    static void writeBytes(const fs::path& p, const std::string& bytes) {
        std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
    }
    static std::vector<fs::path> entries(const fs::path& folder) {
        std::vector<fs::path> found;
        // With an error code, a folder that does not exist yet gives an empty list instead of an
        // exception.
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(folder, ec))
            if (e.path().extension() == RasterCache::kEntryExtension) found.push_back(e.path());
        return found;
    }
    // The key comes from the SVG text and the scale, not from the picture's name. The same text at
    // scales 1 and 2 therefore has two entries.
    static fs::path entryFor(const std::string& svg, float scale) {
        return RasterCache::folder() / (RasterCache::keyFor(svg, scale) + RasterCache::kEntryExtension);
    }
    // A surface of one colour, as an entry someone else wrote would hold.
    static cairo_surface_t* filled(int w, int h, const gfx::Color& colour) {
        auto c = gfx::Context::makeBitmap({static_cast<float>(w), static_cast<float>(h)}, 1);
        c->setFillColor(colour);
        c->fillRect(gfx::Rect(0, 0, static_cast<float>(w), static_cast<float>(h)));
        // Takes a further reference before the local context goes away. The caller owns it and has
        // to release it with cairo_surface_destroy.
        return cairo_surface_reference(c->targetSurface());
    }

    fs::path home_, resources_, savedBundle_;
    float savedScale_ = 2;
};

}  // namespace

TEST_F(PictureCache, AnSVGIsDrawnAtItsFirstDrawAndKeptForTheNextRun) {
    picture("star", kTwoColours);
    auto image = Image::named("star");
    ASSERT_TRUE(image);
    // Its size is known at once; its pixels are not made yet, and nothing is kept yet.
    EXPECT_EQ(image->size(), (gfx::Size{10, 6}));
    EXPECT_EQ(image->pixelWidth(), 20);
    EXPECT_EQ(image->pixelHeight(), 12);
    EXPECT_FALSE(image->hasPixels());
    EXPECT_TRUE(entries(RasterCache::folder()).empty());

    // This call is what draws the picture and writes its entry; the size and pixel counts above
    // were answered without it.
    EXPECT_EQ(test::pixelAt(image->surface(), 9, 6), test::kRed);
    EXPECT_EQ(test::pixelAt(image->surface(), 10, 6), test::kBlue);
    EXPECT_TRUE(image->hasPixels());
    // Asserted rather than expected, because the next line reads the first element.
    ASSERT_EQ(entries(RasterCache::folder()).size(), 1u);
    EXPECT_EQ(entries(RasterCache::folder())[0], entryFor(kTwoColours, 2));
}

TEST_F(PictureCache, TheNextRunShowsWhatTheCacheHoldsInsteadOfDrawingAgain) {
    picture("star", kTwoColours);
    Image::named("star")->surface();
    Image::clearCache();
    // What the entry holds shows, not what the source would draw: it is not drawn again.
    cairo_surface_t* green = filled(20, 12, gfx::Color::green());
    // Puts an all-green raster under the key of the two-coloured picture. Its size must be the one
    // that picture has at scale 2, 20 × 12 pixels.
    ASSERT_TRUE(RasterCache::storeIn(RasterCache::folder(), RasterCache::keyFor(kTwoColours, 2), green));
    cairo_surface_destroy(green);

    fnd::LogCapture log;
    auto image = Image::named("star");
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), (gfx::Size{10, 6}));
    // Drawn from the source, x = 3 would be red and x = 15 blue; green at both means that the file
    // was used.
    EXPECT_EQ(test::pixelAt(image->surface(), 3, 3), test::kGreen);
    EXPECT_EQ(test::pixelAt(image->surface(), 15, 3), test::kGreen);
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(PictureCache, AChangedPictureIsDrawnAnewBesideTheOldEntry) {
    picture("star", kTwoColours);
    Image::named("star")->surface();
    // Without this the name would still be answered from memory with the old picture.
    Image::clearCache();
    picture("star", kAllGreen);
    auto image = Image::named("star");
    EXPECT_EQ(test::pixelAt(image->surface(), 3, 3), test::kGreen);
    // New text gives a new key, so the old entry is neither mistaken for the new picture nor
    // removed.
    EXPECT_TRUE(fs::exists(entryFor(kTwoColours, 2)));
    EXPECT_TRUE(fs::exists(entryFor(kAllGreen, 2)));
}

TEST_F(PictureCache, EachScaleHasItsOwnRasterAndGoingBackFindsTheFirstAgain) {
    picture("star", kTwoColours);
    auto atTwo = Image::named("star");
    EXPECT_EQ(atTwo->pixelWidth(), 20);
    gfx::setScreenScale(1);
    auto atOne = Image::named("star");
    EXPECT_EQ(atOne->pixelWidth(), 10);
    EXPECT_EQ(test::pixelAt(atOne->surface(), 4, 3), test::kRed);
    // At scale 1 the colours meet between pixels 4 and 5.
    EXPECT_EQ(test::pixelAt(atOne->surface(), 5, 3), test::kBlue);
    gfx::setScreenScale(2);
    // The same object comes back, so a change of scale does not drop the image made for the other
    // one.
    EXPECT_EQ(Image::named("star"), atTwo);
    // Until now just the size of this image was asked for. Its pixels have to be made before an
    // entry for scale 2 can exist.
    atTwo->surface();
    EXPECT_TRUE(fs::exists(entryFor(kTwoColours, 1)));
    EXPECT_TRUE(fs::exists(entryFor(kTwoColours, 2)));
}

TEST_F(PictureCache, OnePictureUnderTwoNamesIsOneRaster) {
    fs::create_directories(resources_ / "images" / "Graphics");
    writeBytes(resources_ / "images" / "Graphics" / "ViewBackgroundGrain.svg", kTwoColours);
    auto byName = Image::named("Graphics/ViewBackgroundGrain");
    auto byFile = Image::named("Graphics/ViewBackgroundGrain.svg");
    ASSERT_TRUE(byName && byFile);
    EXPECT_EQ(byName, Image::named("Graphics/ViewBackgroundGrain"));
    // Compares surface pointers: both names lead to the same text, so they share one raster and
    // not merely equal pixels.
    EXPECT_EQ(byName->surface(), byFile->surface());
    // A stretchable copy shares the pixels too, made or not.
    picture("badge", kAllGreen);
    auto badge = Image::named("badge");
    auto stretched = badge->stretchableImage(2, 2);
    EXPECT_FALSE(badge->hasPixels());
    // Neither has pixels yet, so whichever is asked first makes them for both.
    EXPECT_EQ(stretched->surface(), badge->surface());
    // Three names and a stretchable copy have been drawn by now, but there are just two different
    // sources, hence two entries.
    EXPECT_EQ(entries(RasterCache::folder()).size(), 2u);
}

TEST_F(PictureCache, ADamagedEntryIsLoggedIgnoredAndWrittenAgain) {
    // Each function takes the bytes of a good entry and returns a damaged version. The flipped bit
    // keeps the length the same, so only a check of the contents can notice it.
    struct Damage {
        const char* what;
        std::string (*damage)(std::string);
    } damages[] = {
        {"cut short", [](std::string b) { return b.substr(0, b.size() / 2); }},
        {"only half a header", [](std::string b) { return b.substr(0, 10); }},
        {"not an entry", [](std::string b) { return std::string(b.size(), 'x'); }},
        {"a pixel flipped", [](std::string b) {
             b[b.size() - 7] = static_cast<char>(b[b.size() - 7] ^ 0x40);
             return b;
         }},
        {"a longer file", [](std::string b) { return b + "more"; }},
        {"empty", [](std::string) { return std::string(); }},
    };
    picture("star", kTwoColours);
    Image::named("star")->surface();
    const fs::path entry = entryFor(kTwoColours, 2);
    // Read once before the loop, so each round damages the original bytes and not what the round
    // before left behind.
    const std::string good = test::fileBytes(entry);
    for (const auto& d : damages) {
        SCOPED_TRACE(d.what);
        writeBytes(entry, d.damage(good));
        // Empties the memory so that the damaged file is really read; otherwise the image drawn
        // earlier would answer.
        Image::clearCache();
        {
            fnd::LogCapture log;
            auto image = Image::named("star");
            ASSERT_TRUE(image);
            EXPECT_EQ(image->size(), (gfx::Size{10, 6}));
            EXPECT_EQ(test::pixelAt(image->surface(), 9, 6), test::kRed);
            EXPECT_EQ(test::pixelAt(image->surface(), 10, 6), test::kBlue);
            // One line per damaged entry, while the picture itself still comes out right because
            // it is drawn from its source.
            EXPECT_EQ(log.matching("image cache").size(), 1u);
        }
        // Equal byte for byte, so the same source at the same scale must give the same file each
        // time it is written.
        EXPECT_EQ(test::fileBytes(entry), good);
        // The entry written again serves the next run without a word.
        Image::clearCache();
        fnd::LogCapture log;
        EXPECT_EQ(test::pixelAt(Image::named("star")->surface(), 10, 6), test::kBlue);
        EXPECT_TRUE(log.lines().empty());
    }
}

TEST_F(PictureCache, ACacheThatCannotBeWrittenStillShowsThePictureAndSaysSoOnce) {
    // A file where the cache's folder would be.
    fs::create_directories(RasterCache::folder().parent_path());
    // A plain file in this place makes it impossible to create the folder or anything in it.
    // Unlike missing write permission, this also stops a test run by a privileged user.
    writeBytes(RasterCache::folder(), "in the way");
    picture("star", kTwoColours);
    // Two pictures make two writes that cannot succeed, while the log below may hold a single line
    // about the cache.
    picture("badge", kAllGreen);
    fnd::LogCapture log;
    EXPECT_EQ(test::pixelAt(Image::named("star")->surface(), 10, 6), test::kBlue);
    EXPECT_EQ(test::pixelAt(Image::named("badge")->surface(), 10, 6), test::kGreen);
    EXPECT_EQ(log.matching("image cache").size(), 1u);
    // The file in the way must still be there: the cache does not delete what it finds to make
    // room for its folder.
    EXPECT_TRUE(fs::is_regular_file(RasterCache::folder()));
}

TEST_F(PictureCache, PicturesRenderedAheadBesideTheResourcesAreReadAndNeverWritten) {
    picture("star", kTwoColours);
    const fs::path shipped = resources_.parent_path() / RasterCache::kShippedFolderName;
    EXPECT_EQ(RasterCache::shippedFolder(), shipped);
    cairo_surface_t* green = filled(20, 12, gfx::Color::green());
    // Green marks the shipped entry, since the source itself would draw red and blue.
    ASSERT_TRUE(RasterCache::storeIn(shipped, RasterCache::keyFor(kTwoColours, 2), green));
    cairo_surface_destroy(green);

    auto image = Image::named("star");
    EXPECT_EQ(test::pixelAt(image->surface(), 15, 3), test::kGreen);
    // A picture found among the shipped entries is not copied into the app's own cache.
    EXPECT_TRUE(entries(RasterCache::folder()).empty());

    // Damaged, it is passed over: the picture is drawn and kept in the app's own cache,
    // which is looked in first from then on.
    const fs::path entry = shipped / (RasterCache::keyFor(kTwoColours, 2) + RasterCache::kEntryExtension);
    std::string damaged = test::fileBytes(entry);
    // Changes the lowest bit of one byte near the end, so the length still fits and only the
    // contents are wrong.
    damaged[damaged.size() - 3] = static_cast<char>(damaged[damaged.size() - 3] ^ 1);
    writeBytes(entry, damaged);
    Image::clearCache();
    {
        fnd::LogCapture log;
        EXPECT_EQ(test::pixelAt(Image::named("star")->surface(), 15, 3), test::kBlue);
        EXPECT_EQ(log.matching("image cache").size(), 1u);
    }
    // The shipped file keeps its damage; the new raster goes to the app's own folder, as the next
    // line checks.
    EXPECT_EQ(test::fileBytes(entry), damaged);
    EXPECT_TRUE(fs::exists(entryFor(kTwoColours, 2)));
    Image::clearCache();
    fnd::LogCapture log;
    EXPECT_EQ(test::pixelAt(Image::named("star")->surface(), 15, 3), test::kBlue);
    // Silence shows that the damaged shipped entry was not read again, as that would have logged
    // another line.
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(PictureCache, ASourceThatCannotBeReadIsNoneEvenWithAnEntryForOtherBytes) {
    picture("star", kTwoColours);
    Image::named("star")->surface();
    Image::clearCache();
    // The name stays the same and an entry for its earlier text is still on disk. The key follows
    // the bytes, so that entry cannot stand in for a source that no longer parses.
    picture("star", "<svg");
    fnd::LogCapture log;
    EXPECT_EQ(Image::named("star"), nullptr);
    EXPECT_EQ(log.lines().size(), 1u);
}
