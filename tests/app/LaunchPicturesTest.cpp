#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <string>

#include "platform/graphics/Image.h"
#include "platform/graphics/RasterCache.h"
#include "shell/SplashView.h"
#include "tests/app/AppPhone.h"

namespace {

namespace fs = std::filesystem;
using apptest::AppTest;

// The pictures the app shows are drawn from their SVG sources only when first shown, and
// kept in Library/Caches for the next launch. (The tests' bundle is the source tree, which
// comes with no pictures rendered ahead.)
class LaunchPictures : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        setHasSeenWarning(true);
        gfx::Image::clearCache();
    }
    void TearDown() override {
        gfx::Image::clearCache();
        AppTest::TearDown();
    }

    // Each entry of the picture cache with its file's identity: an entry written again is
    // a new file under the same name.
    static std::map<std::string, ino_t> cacheEntries() {
        std::map<std::string, ino_t> found;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(gfx::RasterCache::folder(), ec)) {
            struct stat st {};
            if (stat(e.path().c_str(), &st) == 0) found[e.path().filename().string()] = st.st_ino;
        }
        return found;
    }
};

}  // namespace

TEST_F(LaunchPictures, TheFirstFrameDrawsOnlyWhatTheSplashLetsShow) {
    launch();
    phone.render();
    // The splash's own pictures are drawn; the tab bar's, under its black backdrop, are not.
    EXPECT_TRUE(gfx::Image::named("default_top")->hasPixels());
    EXPECT_TRUE(gfx::Image::named("default_logo")->hasPixels());
    EXPECT_FALSE(gfx::Image::named("glass_selected")->hasPixels());
    EXPECT_FALSE(gfx::Image::named("book")->hasPixels());
    // The other tabs' backgrounds were named when their screens were built, and are never
    // drawn while those tabs stay out of sight.
    EXPECT_FALSE(gfx::Image::named("Graphics/ViewBackgroundGrain")->hasPixels());

    phone.runFor(1.5);
    phone.render();
    ASSERT_EQ(phone.find<SplashView>(), nullptr);
    EXPECT_TRUE(gfx::Image::named("glass_selected")->hasPixels());
    EXPECT_TRUE(gfx::Image::named("book")->hasPixels());
    EXPECT_FALSE(gfx::Image::named("Graphics/ViewBackgroundGrain")->hasPixels());

    phone.tap(120, 455);  // Historik
    phone.runFor(0.5);
    phone.render();
    EXPECT_TRUE(gfx::Image::named("Graphics/ViewBackgroundGrain")->hasPixels());
}

TEST_F(LaunchPictures, ALaunchAfterAnotherReadsEveryPictureItShowsFromTheCache) {
    launch();
    phone.render();
    phone.runFor(1.5);
    phone.render();
    const auto kept = cacheEntries();
    EXPECT_GE(kept.size(), 10u);

    // The next start of the app: nothing in memory, the same home.
    delegate.reset();
    ui::Application::shared().reset();
    store::closeDefaultStore();
    fnd::UserDefaults::resetStandardForTesting();
    WindowOverlay::resetSingleton();
    gfx::Image::clearCache();
    launch();
    phone.render();
    EXPECT_TRUE(gfx::Image::named("default_top")->hasPixels());
    phone.runFor(1.5);
    phone.render();
    EXPECT_TRUE(gfx::Image::named("glass_selected")->hasPixels());
    EXPECT_EQ(cacheEntries(), kept);
}
