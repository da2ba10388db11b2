#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/foundation/Bundle.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/RendererInternal.h"
#include "tests/platform/ui/core/Offscreen.h"
#include "tests/support/TestEnv.h"

namespace {

namespace fs = std::filesystem;
using ui::View;
using uitest::CountingView;
using uitest::near;
using uitest::Offscreen;

// A screen full of things under a cover: an SVG picture (drawn from its source only when
// it is first composited), a view that draws itself, and coloured views.
class Cover : public ::testing::Test {
protected:
    void SetUp() override {
        savedBundle_ = fnd::Bundle::main().resourcesPath();
        fs::path resources = test::makeFreshHome() / "bundle";
        fs::create_directories(resources / "images");
        std::ofstream(resources / "images" / "stripes.svg")
            << "<svg xmlns='http://www.w3.org/2000/svg' width='320' height='480'>"
               "<rect width='160' height='480' fill='#00ff00'/></svg>";
        fnd::Bundle::main().setResourcesPath(resources);
        gfx::Image::clearCache();

        picture = gfx::Image::named("stripes");
        ASSERT_TRUE(picture);
        screen.window->addSubview(std::make_shared<ui::ImageView>(picture));
        drawn = std::make_shared<CountingView>(gfx::Rect{200, 40, 100, 100});
        screen.window->addSubview(drawn);
        auto blue = std::make_shared<View>(gfx::Rect{20, 300, 100, 100});
        blue->setBackgroundColor(gfx::Color::rgb(0, 0, 1));
        screen.window->addSubview(blue);
    }
    void TearDown() override {
        fnd::Bundle::main().setResourcesPath(savedBundle_);
        gfx::Image::clearCache();
    }

    // A view the size of the window, holding an opaque backdrop, as the launch splash is.
    std::shared_ptr<View> addSplash(gfx::Rect backdropFrame, float backdropAlpha = 1.0f) {
        auto splash = std::make_shared<View>(gfx::Rect{0, 0, 320, 480});
        splash->setBackgroundColor(gfx::Color::clear());
        auto backdrop = std::make_shared<View>(backdropFrame);
        backdrop->setBackgroundColor(gfx::Color::black());
        backdrop->setAlpha(backdropAlpha);
        splash->addSubview(backdrop);
        screen.window->addSubview(splash);
        return splash;
    }

    Offscreen screen{2};
    gfx::ImagePtr picture;
    std::shared_ptr<CountingView> drawn;
    fs::path savedBundle_;
};

}  // namespace

TEST_F(Cover, WhatAnOpaqueCoverHidesIsNotCompositedAndThePictureUnderItIsNotDrawn) {
    auto splash = addSplash({0, 0, 320, 480});
    screen.render();
    for (auto [x, y] : {std::pair{0.0f, 0.0f}, {80.0f, 240.0f}, {250.0f, 90.0f}, {60.0f, 350.0f}, {319.5f, 479.5f}})
        EXPECT_TRUE(near(screen.pixel(x, y), 0, 0, 0)) << x << ", " << y;
    EXPECT_FALSE(picture->hasPixels());

    // Gone, everything beneath shows.
    splash->removeFromSuperview();
    screen.render();
    EXPECT_TRUE(near(screen.pixel(80, 240), 0, 1, 0));
    EXPECT_TRUE(near(screen.pixel(250, 90), 1, 0, 0));
    EXPECT_TRUE(near(screen.pixel(60, 350), 0, 0, 1));
    EXPECT_TRUE(picture->hasPixels());
}

TEST_F(Cover, ACoverThatLetsAnyPixelThroughHidesNothing) {
    struct Case {
        const char* what;
        gfx::Rect frame;
        float alpha;
        gfx::Point through;  // a point where what lies beneath shows, or (-1, -1)
    } cases[] = {
        {"a quarter pixel short on the left", {0.25f, 0, 319.75f, 480}, 1.0f, {0, 100}},
        {"half a pixel short at the bottom", {0, 0, 320, 479.75f}, 1.0f, {10, 479.75f}},
        {"at 99 % opacity", {0, 0, 320, 480}, 0.99f, {-1, -1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        gfx::Image::clearCache();
        picture = gfx::Image::named("stripes");
        screen.window->subviews()[0]->removeFromSuperview();
        screen.window->insertSubviewAtIndex(std::make_shared<ui::ImageView>(picture), 0);
        auto splash = addSplash(c.frame, c.alpha);
        screen.render();
        EXPECT_TRUE(picture->hasPixels());
        if (c.through.x >= 0) {
            // The green of the picture mixed into the cover's edge pixel.
            auto p = screen.pixel(c.through.x, c.through.y);
            EXPECT_GT(p.g, 0);
            EXPECT_LT(p.g, 255);
        } else {
            auto p = screen.pixel(80, 240);
            EXPECT_GT(p.g, 0);
        }
        splash->removeFromSuperview();
    }
}

TEST_F(Cover, ATurnedOrTranslucentContainerDoesNotCount) {
    // A splash whose own view is turned a little, and one at half opacity.
    auto turned = addSplash({0, 0, 320, 480});
    turned->setTransform(gfx::AffineTransform::makeRotation(0.01f));
    screen.render();
    EXPECT_TRUE(picture->hasPixels());
    turned->removeFromSuperview();

    gfx::Image::clearCache();
    picture = gfx::Image::named("stripes");
    screen.window->subviews()[0]->removeFromSuperview();
    screen.window->insertSubviewAtIndex(std::make_shared<ui::ImageView>(picture), 0);
    auto faded = addSplash({0, 0, 320, 480});
    faded->setAlpha(0.5f);
    screen.render();
    EXPECT_TRUE(picture->hasPixels());
    EXPECT_TRUE(near(screen.pixel(80, 240), 0, 0.5f, 0, 1, 4));
}

TEST_F(Cover, ACoverInsideAClippingViewOnlyCountsWhereTheClipLetsItShow) {
    // The backdrop reaches over the whole window, but its container clips it to the top half.
    auto splash = std::make_shared<View>(gfx::Rect{0, 0, 320, 240});
    splash->setClipsToBounds(true);
    auto backdrop = std::make_shared<View>(gfx::Rect{0, 0, 320, 480});
    backdrop->setBackgroundColor(gfx::Color::black());
    splash->addSubview(backdrop);
    screen.window->addSubview(splash);
    screen.render();
    EXPECT_TRUE(near(screen.pixel(80, 100), 0, 0, 0));
    EXPECT_TRUE(near(screen.pixel(140, 300), 0, 1, 0));
    EXPECT_TRUE(near(screen.pixel(60, 350), 0, 0, 1));
}

TEST_F(Cover, WhatACoverHidesIsDrawnAfterTheFrameReadyForWhenTheCoverGoes) {
    auto splash = addSplash({0, 0, 320, 480});
    screen.render();
    EXPECT_EQ(drawn->draws, 0);
    // The next turn of the run loop, with nothing new to show: drawn, out of sight.
    test::runFor(0);
    EXPECT_EQ(drawn->draws, 1);
    EXPECT_TRUE(near(screen.renderedPixel(250, 90), 0, 0, 0));

    splash->removeFromSuperview();
    EXPECT_TRUE(near(screen.renderedPixel(250, 90), 1, 0, 0));
    EXPECT_EQ(drawn->draws, 1);
}

TEST_F(Cover, ACoverThatLetsThingsShowBetweenDrawingAndCompositingGetsThemDrawnThere) {
    // The frame's drawing found the view covered...
    auto splash = addSplash({0, 0, 320, 480});
    ui::Renderer::updateWindow(*screen.window, 2);
    EXPECT_EQ(drawn->draws, 0);
    // ...and by the time it is composited the cover has begun to fade.
    splash->subviews()[0]->setAlpha(0.5f);
    gfx::Context ctx(screen.surface(), 2);
    ui::detail::compositeLayer(*screen.window->layer(), ctx, true);
    EXPECT_EQ(drawn->draws, 1);
    EXPECT_TRUE(near(screen.pixel(250, 90), 0.5f, 0, 0, 1, 4));
}
