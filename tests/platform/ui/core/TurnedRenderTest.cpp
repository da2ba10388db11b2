/*
 * Draws the same view tree twice, once with the renderer's shortcut for turned layers and once
 * without it, and requires the two surfaces to match byte for byte. A helper builds a tree with
 * many kinds of layer at whole and fractional places, another renders it both ways, and a third
 * counts the differences. The renderer's own counter tells whether the shortcut was really taken,
 * since equal pixels alone would not show that. The switch and the counter are shared by the whole
 * process, so the rendering helper restores the one and measures the other as a difference. A
 * separate test checks that rotations by whole quarter turns give exact matrices.
 */
#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "platform/graphics/Context.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/ScrollView.h"
#include "tests/platform/ui/core/Offscreen.h"
#include "tests/support/TestEnv.h"

namespace {

using ui::View;
using uitest::Offscreen;

// A float cannot hold this angle exactly, so its plain cosine is a tiny number and not 0. The
// first test below requires makeRotation to return exact zeros and ones for it.
constexpr float kQuarter = std::numbers::pi_v<float> / 2;

// The colour may be translucent; callers use that to get layers that blend with what lies beneath
// them.
std::shared_ptr<View> coloured(gfx::Rect frame, gfx::Color c) {
    auto v = std::make_shared<View>(frame);
    v->setBackgroundColor(c);
    return v;
}

// A diagonal stroke and a dot, antialiased.
class Scribble : public View {
public:
    using View::View;
    // Leaves the rest of the view unpainted, and the slanted line and fractional circle give
    // partly covered edge pixels. Those are the pixels most likely to differ between two ways of
    // drawing.
    void drawRect(gfx::Context& ctx, const gfx::Rect&) override {
        ctx.setStrokeColor(gfx::Color::whiteColor());
        ctx.setLineWidth(2);
        ctx.moveToPoint(0, bounds().height());
        ctx.addLineToPoint(bounds().width(), 3.3f);
        ctx.strokePath();
        ctx.setFillColor(gfx::Color::rgb(0.988f, 0.239f, 0.259f));
        ctx.fillEllipseInRect(gfx::Rect(12.3f, 7.7f, 10, 10));
    }
};

// A root view as a turned phone holds it: black, the screen's size, turned about the
// window's centre, with layers of every kind at whole and fractional places inside.
std::shared_ptr<View> turnedRoot(Offscreen& screen, float angle, gfx::Point centre, gfx::Color background,
                                 bool mirrored = false) {
    // The sine is near 1 or -1 for a quarter turn and near 0 for none or a half. A quarter turn
    // therefore gets 480 by 320 bounds, which cover the 320 by 480 window once turned.
    const bool sideways = std::fabs(std::sin(angle)) > 0.5f;
    auto root = std::make_shared<View>(gfx::Rect(0, 0, sideways ? 480 : 320, sideways ? 320 : 480));
    root->setBackgroundColor(background);
    root->setCenter(centre);
    // Mirroring flips one axis and leaves the matrix entries at 0, 1 and -1, so whole pixels still
    // map to whole pixels.
    root->setTransform(mirrored ? gfx::AffineTransform::makeRotation(angle).scaled(-1, 1)
                                : gfx::AffineTransform::makeRotation(angle));
    screen.window->addSubview(root);

    root->addSubview(coloured({10, 10, 100, 60}, gfx::Color::rgb(0.2f, 0.5f, 0.9f)));
    root->addSubview(coloured({40.25f, 30.5f, 33.3f, 17.7f}, gfx::Color::rgb(1, 1, 0).withAlpha(0.6f)));
    auto picture = std::make_shared<ui::ImageView>(gfx::Image::named("beer_small"));
    // This picture lies at a fractional origin and the next one at a whole origin, both at 30 by
    // 60, so both kinds of placement are compared.
    picture->setFrame(gfx::Rect(150.5f, 12.25f, 30, 60));
    root->addSubview(picture);
    auto whole = std::make_shared<ui::ImageView>(gfx::Image::named("wine_small"));
    whole->setFrame(gfx::Rect(190, 12, 30, 60));
    root->addSubview(whole);
    auto label = std::make_shared<ui::Label>(gfx::Rect(20.4f, 90.6f, 200, 30));
    label->setText("21:37 ÖL 0,35‰");
    label->setFont(gfx::Font::systemFont(18));
    label->setTextColor(gfx::Color::whiteColor());
    label->setBackgroundColor(gfx::Color::clear());
    root->addSubview(label);
    root->addSubview(std::make_shared<Scribble>(gfx::Rect(230.5f, 100.25f, 120, 60)));

    auto faded = coloured({250, 10, 60, 60}, gfx::Color::rgb(0, 0.8f, 0.3f));
    // The alpha applies to the view together with its child, which hangs 20.5 points over the
    // right edge. The group therefore has to be blended as one, including the part outside the
    // parent's bounds.
    faded->setAlpha(0.45f);
    faded->addSubview(coloured({20.5f, 20.5f, 60, 10}, gfx::Color::whiteColor()));
    root->addSubview(faded);
    auto clipping = coloured({20, 150, 80, 40}, gfx::Color::white(0.3f));
    // The red child runs from x 60.5 to 120.5 in a view 80 wide, so without the clip 40.5 points
    // of it would show outside.
    clipping->setClipsToBounds(true);
    clipping->addSubview(coloured({60.5f, 10, 60, 20}, gfx::Color::rgb(1, 0, 0)));
    root->addSubview(clipping);
    auto scaled = coloured({120, 150, 60, 60}, gfx::Color::rgb(0.5f, 0, 1));
    // Scaled about its centre (150, 180), the 60 by 60 square becomes 30 by 45 and spans y 157.5
    // to 202.5, so its top and bottom edges fall on half points.
    scaled->setTransform(gfx::AffineTransform::makeScale(0.5f, 0.75f));
    root->addSubview(scaled);
    auto scroll = std::make_shared<ui::ScrollView>(gfx::Rect(0, 230, 300, 80));
    scroll->setContentSize({900, 80});
    for (int i = 0; i < 12; ++i) scroll->addSubview(coloured({10.0f + 70 * i, 10, 50, 50}, gfx::Color::white(0.7f)));
    // The fractional offset puts the tiles between pixels. It lies well inside the scrollable
    // range of 900 - 300 = 600 points.
    scroll->setContentOffset({123.37f, 0});
    root->addSubview(scroll);
    // Reaches past the root's edge, where the screen ends anyway.
    root->addSubview(coloured({root->bounds().width() - 20, 40, 200, 20}, gfx::Color::rgb(0, 1, 1)));
    return root;
}

// Pictures that are sampled between their pixels: shrunk, stretched and tilted.
void addResampledPictures(View& root) {
    auto shrunk = std::make_shared<ui::ImageView>(gfx::Image::named("bottle_small"));
    shrunk->setFrame(gfx::Rect(60.3f, 190.2f, 30, 60));
    // Shrinks the picture about its centre, on top of a fractional origin. The test case that adds
    // these pictures expects the shortcut to be declined.
    shrunk->setTransform(gfx::AffineTransform::makeScale(0.7f, 0.55f));
    root.addSubview(shrunk);
    auto stretched = std::make_shared<ui::ImageView>(gfx::Image::named("drink_small"));
    stretched->setFrame(gfx::Rect(100.6f, 170.3f, 47.3f, 71.1f));
    root.addSubview(stretched);
    auto tilted = std::make_shared<ui::ImageView>(gfx::Image::named("shot_small"));
    tilted->setFrame(gfx::Rect(200, 160, 30, 60));
    tilted->setTransform(gfx::AffineTransform::makeRotation(0.5f));
    root.addSubview(tilted);
}

std::vector<unsigned char> pixelsOf(cairo_surface_t* s) {
    // Cairo requires a flush before the pixel memory is read directly, or pending drawing could be
    // missed.
    cairo_surface_flush(s);
    const auto* data = cairo_image_surface_get_data(s);
    // Copies the bytes out, because the next render draws into the same surface. The stride counts
    // the full row, with any padding at its end, so the copy covers the whole buffer.
    return {data, data + cairo_image_surface_get_stride(s) * cairo_image_surface_get_height(s)};
}

// The screen drawn both ways: each turned layer composited upright and copied turned, and
// every layer drawn turned on its own.
struct Both {
    std::vector<unsigned char> fast, layerByLayer;
    long compositedUpright = 0;
};
Both renderBothWays(Offscreen& screen) {
    // The counter keeps growing across renders and tests, so just the difference over the first
    // render is meaningful.
    const long before = ui::Renderer::turnedLayersCompositedUpright();
    // Relies on the shortcut being on at entry. It is switched back on before returning, which
    // keeps that true for the next call.
    screen.render();
    Both both;
    both.fast = pixelsOf(screen.surface());
    // Must be read before the second render, so that the result speaks for the first one alone.
    both.compositedUpright = ui::Renderer::turnedLayersCompositedUpright() - before;
    ui::Renderer::setTurnedLayerFastPath(false);
    // No time is run and no view is changed between the two renders, so a running animation is
    // drawn at the same moment both times.
    screen.render();
    both.layerByLayer = pixelsOf(screen.surface());
    ui::Renderer::setTurnedLayerFastPath(true);
    return both;
}

size_t differingBytes(const Both& both) {
    size_t n = 0;
    // Counts bytes, so one wrong pixel can add several. Both buffers must have the same length,
    // which holds because they come from the same surface.
    for (size_t i = 0; i < both.fast.size(); ++i) n += both.fast[i] != both.layerByLayer[i];
    return n;
}

TEST(TurnedRender, WholeQuarterTurnsAreExactAndOtherAnglesAreNot) {
    struct Case {
        float radians;
        gfx::AffineTransform turn;
    };
    const float pi = std::numbers::pi_v<float>;
    // The matrix values are a, b, c, d and the two offsets. A quarter turn has cosine 0 and sine
    // 1, giving {0, 1, -1, 0, 0, 0}. Five quarters must equal one quarter, and three quarters must
    // equal minus one.
    for (const Case& c : {Case{pi / 2, {0, 1, -1, 0, 0, 0}}, Case{-pi / 2, {0, -1, 1, 0, 0, 0}},
                          Case{pi, {-1, 0, 0, -1, 0, 0}}, Case{3 * pi / 2, {0, -1, 1, 0, 0, 0}},
                          Case{2 * pi, {1, 0, 0, 1, 0, 0}}, Case{5 * pi / 2, {0, 1, -1, 0, 0, 0}},
                          Case{0, {1, 0, 0, 1, 0, 0}}}) {
        SCOPED_TRACE(c.radians);
        // Compares exactly and without tolerance, since an entry of 1e-8 in place of 0 would no
        // longer be a pure swap of axes.
        EXPECT_EQ(gfx::AffineTransform::makeRotation(c.radians), c.turn);
    }
    const gfx::AffineTransform tilt = gfx::AffineTransform::makeRotation(0.5f);
    EXPECT_FLOAT_EQ(tilt.a, std::cos(0.5f));
    EXPECT_FLOAT_EQ(tilt.b, std::sin(0.5f));
    // A hair off a quarter turn stays a hair off.
    EXPECT_NE(gfx::AffineTransform::makeRotation(pi / 2 + 1e-3f).a, 0.0f);
    // An angle that is not a number must stay visible in the result and not come out as some valid
    // turn.
    EXPECT_TRUE(std::isnan(gfx::AffineTransform::makeRotation(NAN).a));
}

TEST(TurnedRender, AQuarterTurnedScreenGivesTheSamePixelsAsDrawingEachLayerTurned) {
    // The second bool is the expected use of the shortcut. The mirrored flag has a default, so
    // rows that leave it out are not mirrored.
    struct Case {
        const char* what;
        float angle;
        gfx::Point centre;
        gfx::Color background;
        bool resampledPictures;
        bool compositedUpright;
        bool mirrored = false;
    };
    // The rows with false keep the requirement of equal pixels and add that the shortcut is
    // declined. With the centre at (150, 230) the turned root still maps whole pixels to whole
    // pixels, but it leaves a 10 point strip of the window bare at the right and bottom.
    const std::vector<Case> cases{
        {"a quarter turn", kQuarter, {160, 240}, gfx::Color::black(), false, true},
        {"the other quarter turn", -kQuarter, {160, 240}, gfx::Color::black(), false, true},
        {"a quarter turn, mirrored", kQuarter, {160, 240}, gfx::Color::black(), false, true, true},
        {"the other quarter turn, mirrored", -kQuarter, {160, 240}, gfx::Color::black(), false, true, true},
        {"half a turn", 2 * kQuarter, {160, 240}, gfx::Color::black(), false, false},
        {"upright", 0, {160, 240}, gfx::Color::black(), false, false},
        {"turned, half a pixel off", kQuarter, {160.25f, 240}, gfx::Color::black(), false, false},
        {"turned, over a translucent background", kQuarter, {160, 240}, gfx::Color::white(0.2f, 0.5f), false, false},
        {"turned, off the screen's middle", kQuarter, {150, 230}, gfx::Color::black(), false, false},
        {"turned, with shrunk, stretched and tilted pictures", kQuarter, {160, 240}, gfx::Color::black(), true, false},
    };
    // A centre x of 160.25 is 320.5 in pixels at scale 2 and 160.25 at scale 1, so that case falls
    // between pixels at both scales.
    for (float scale : {1.0f, 2.0f}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + " at scale " + std::to_string(scale));
            Offscreen screen(scale);
            // Differs from the black root, so places the root leaves bare or lets through show up
            // in the pixels.
            screen.window->setBackgroundColor(gfx::Color::rgb(0.3f, 0.1f, 0.1f));
            auto root = turnedRoot(screen, c.angle, c.centre, c.background, c.mirrored);
            if (c.resampledPictures) addResampledPictures(*root);
            const Both both = renderBothWays(screen);
            EXPECT_EQ(differingBytes(both), 0u);
            // One turned root gives exactly one count per render, even though it holds many
            // layers.
            EXPECT_EQ(both.compositedUpright, c.compositedUpright ? 1 : 0);
            // Something of every kind was drawn: not a blank screen both ways.
            EXPECT_GT(std::count(both.fast.begin(), both.fast.end(), 255), 1000);
        }
    }
}

TEST(TurnedRender, ATurnedScreenAnimatingAndScrollingKeepsTheSamePixels) {
    Offscreen screen(2);
    auto root = turnedRoot(screen, kQuarter, {160, 240}, gfx::Color::black());
    auto moving = coloured({30, 200, 40, 40}, gfx::Color::rgb(1, 0.5f, 0));
    root->addSubview(moving);
    // Lasts longer than the frames below, which cover 6 × 0.13 = 0.78 s, so each comparison
    // catches the view between its start and end.
    View::animateWithDurationAnimations(1.0, [&] {
        moving->setCenter({400, 60});
        moving->setAlpha(0.3f);
    });
    // The scroll view is third from the end: the bar past the edge follows it in the helper, and
    // the moving view was added last. Adding a view to either place shifts this index, which the
    // check below would catch.
    auto* scroll = dynamic_cast<ui::ScrollView*>(root->subviews()[root->subviews().size() - 3].get());
    ASSERT_NE(scroll, nullptr);
    for (int frame = 0; frame < 6; ++frame) {
        SCOPED_TRACE(frame);
        test::runFor(0.13);
        // At scale 2 a step of 17.25 points is 34.5 pixels, so the tiles change their position
        // within a pixel from frame to frame. After six steps the offset is 226.87, still within
        // the range.
        scroll->setContentOffset({scroll->contentOffset().x + 17.25f, 0});
        const Both both = renderBothWays(screen);
        EXPECT_EQ(differingBytes(both), 0u);
        EXPECT_EQ(both.compositedUpright, 1);
    }
}

}  // namespace
