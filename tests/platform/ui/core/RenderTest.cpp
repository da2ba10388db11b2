/*
 * Builds small trees of views and layers under an offscreen window, has frames made, and checks
 * the pixels, the number of draws and whether more frames are requested. screen.render() makes a
 * frame at once, while test::runFor() lets time pass, so that animations advance and pending draws
 * come by themselves. screen.pixel() reads what the last frame left and screen.renderedPixel()
 * makes a new frame first, so a change needs one of these steps before pixel() can show it. Both
 * take points, whereas uitest::readPixel takes surface pixels; the two agree at scale 1. Some
 * later tests compare whole surfaces byte for byte instead of single pixels.
 */
#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <optional>

#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/TextLayer.h"
#include "tests/platform/ui/core/Offscreen.h"
#include "tests/support/TestEnv.h"

namespace {

using ui::View;
using uitest::CountingView;
using uitest::near;
using uitest::Offscreen;

// The background alone makes the view visible, with no drawRect of its own, so these views test
// compositing apart from drawing. The view is in no window until the caller adds it.
std::shared_ptr<View> coloured(gfx::Rect frame, gfx::Color c) {
    auto v = std::make_shared<View>(frame);
    v->setBackgroundColor(c);
    return v;
}

TEST(Render, BackgroundsCompositeInOrderWithAlphaClipAndTransform) {
    Offscreen screen(2);
    screen.window->setBackgroundColor(gfx::Color::whiteColor());
    auto red = coloured({10, 10, 100, 100}, gfx::Color::rgb(1, 0, 0));
    auto blue = coloured({60, 60, 100, 100}, gfx::Color::rgb(0, 0, 1).withAlpha(0.5f));
    screen.window->addSubview(red);
    screen.window->addSubview(blue);
    screen.render();
    // Red covers 10 to 110 on both axes and blue 60 to 160. The four points are the bare window,
    // red alone, blue at half alpha over red (0.5, 0, 0.5), and blue at half alpha over white
    // (0.5, 0.5, 1).
    EXPECT_TRUE(near(screen.pixel(5, 5), 1, 1, 1));
    EXPECT_TRUE(near(screen.pixel(20, 20), 1, 0, 0));
    EXPECT_TRUE(near(screen.pixel(80, 80), 0.5f, 0, 0.5f));
    EXPECT_TRUE(near(screen.pixel(150, 150), 0.5f, 0.5f, 1));

    // A child outside its parent shows unless the parent clips.
    auto child = coloured({90, 0, 30, 30}, gfx::Color::rgb(0, 1, 0));
    // In the window the child covers (100, 10) to (130, 40). Red ends at x 110, so (115, 15) lies
    // on the child but outside its parent, and above blue, which starts at y 60.
    red->addSubview(child);
    EXPECT_TRUE(near(screen.renderedPixel(115, 15), 0, 1, 0));
    red->setClipsToBounds(true);
    EXPECT_TRUE(near(screen.renderedPixel(115, 15), 1, 1, 1));

    // Scaled about its centre: (60, 60) – (160, 160) at scale 0.5 covers (85, 85) – (135, 135).
    blue->setTransform(gfx::AffineTransform::makeScale(0.5f, 0.5f));
    screen.render();
    // (80, 80) was purple before; the shrunken blue no longer reaches it, while (90, 90) is still
    // inside.
    EXPECT_TRUE(near(screen.pixel(80, 80), 1, 0, 0));
    EXPECT_TRUE(near(screen.pixel(90, 90), 0.5f, 0, 0.5f));

    // Alpha of a parent applies to the group, hidden hides the subtree.
    red->setAlpha(0.5f);
    // Half red over the white window gives (1, 0.5, 0.5). The alpha set here has no say in the
    // next check, where hiding takes the view away altogether.
    EXPECT_TRUE(near(screen.renderedPixel(20, 20), 1, 0.5f, 0.5f));
    red->setHidden(true);
    EXPECT_TRUE(near(screen.renderedPixel(20, 20), 1, 1, 1));
}

TEST(Render, WhereTheWindowShowsNothingTheScreenIsBlack) {
    // The window gets no background colour here, so nothing paints the point in its middle. Other
    // tests rely on this black where they leave the background unset.
    Offscreen screen;
    EXPECT_TRUE(near(screen.renderedPixel(160, 240), 0, 0, 0));
}

TEST(Render, PresentationValuesShowMidAnimation) {
    Offscreen screen;
    screen.window->setBackgroundColor(gfx::Color::black());
    auto v = coloured({0, 0, 100, 100}, gfx::Color::whiteColor());
    screen.window->addSubview(v);
    // The linear curve makes the value at a given time plain arithmetic: after 0.25 of 1 second
    // alpha is 0.75, and white at that alpha over black is a grey of 0.75. The model's alpha is
    // already 0 by then, so a frame made from the model would be black.
    View::animateWithDurationDelayOptionsAnimationsCompletion(
        1.0, 0, ui::ViewAnimationOptionCurveLinear, [&] { v->setAlpha(0); }, nullptr);
    test::runFor(0.25);
    EXPECT_TRUE(near(screen.renderedPixel(50, 50), 0.75f, 0.75f, 0.75f, 1, 4));
}

TEST(Render, SetNeedsDisplayGivesOneDrawAtTheNextFrame) {
    Offscreen screen;
    auto v = std::make_shared<CountingView>(gfx::Rect{0, 0, 50, 50});
    screen.window->addSubview(v);
    test::runFor(0.1);
    // The first draw comes from being added to the window; the counts below build on it, so a
    // different number ends the test here.
    ASSERT_EQ(v->draws, 1);
    v->setNeedsDisplay();
    v->setNeedsDisplay();
    // Marking does not draw by itself. Both marks wait for the next frame and are met by a single
    // draw.
    EXPECT_EQ(v->draws, 1);
    test::runFor(1.0 / 60);
    EXPECT_EQ(v->draws, 2);
    // A whole idle second adds no draw, which shows that the mark was cleared when it was served.
    test::runFor(1);
    EXPECT_EQ(v->draws, 2);
    // A size change redraws; a move does not.
    v->setFrame({5, 5, 50, 50});
    test::runFor(0.1);
    EXPECT_EQ(v->draws, 2);
    v->setFrame({5, 5, 60, 50});
    test::runFor(0.1);
    EXPECT_EQ(v->draws, 3);
}

TEST(Render, AnAnimatedSizeChangeDrawsOnceNotAtEveryFrame) {
    // The content is drawn for the new size when it is set; the frames of the move only
    // composite it, whichever way the size goes and whether the origin moves with it.
    // Midway the drawing shows only within the bounds on screen.
    struct Case {
        const char* name;
        gfx::Rect from, to;
        std::optional<gfx::Point> beyondMidway;  // inside the new frame, outside the midway one
    } cases[] = {
        {"shrinks", {0, 0, 200, 100}, {0, 0, 100, 50}, std::nullopt},
        // About the centre (50, 25): midway 150 × 75 reaches x 125, y 62.5; the end 150, 75.
        {"grows", {0, 0, 100, 50}, {0, 0, 200, 100}, gfx::Point{140, 70}},
        {"moves its bounds' origin", {0, 0, 100, 100}, {0, 30, 100, 100}, std::nullopt},
    };
    // Each case gets its own screen and view, so the count of draws starts from zero.
    for (auto& c : cases) {
        Offscreen screen;
        auto v = std::make_shared<CountingView>(c.from);
        screen.window->addSubview(v);
        test::runFor(0.1);
        ASSERT_EQ(v->draws, 1) << c.name;
        // Setting the bounds keeps the centre in place, so the frame grows or shrinks on all
        // sides, and a view that grows from (0, 0) ends up partly at negative coordinates.
        View::animateWithDurationAnimations(1.0, [&] { v->setBounds(c.to); });
        test::runFor(0.5);
        if (c.beyondMidway) {
            // The content already has its final size at this point, so without a cut to the midway
            // bounds the point would be red too early. The next check, at (100, 50), is inside the
            // midway 125 × 62.5 and proves that the view does show there.
            EXPECT_TRUE(near(screen.renderedPixel(c.beyondMidway->x, c.beyondMidway->y), 0, 0, 0)) << c.name;
            EXPECT_TRUE(near(screen.pixel(100, 50), 1, 0, 0)) << c.name;
        }
        // Together with the half second before, this goes past the end of the 1-second animation,
        // so the point left out midway is now covered.
        test::runFor(1.0);
        // One draw for the first appearance and at most one for the new bounds. It is an upper
        // limit because a change of the origin alone need not draw again.
        EXPECT_LE(v->draws, 2) << c.name;
        if (c.beyondMidway) {
            EXPECT_TRUE(near(screen.renderedPixel(c.beyondMidway->x, c.beyondMidway->y), 1, 0, 0)) << c.name;
        }
    }
}

TEST(Render, DrawingThatMarksItselfDoesNotLoop) {
    Offscreen screen;
    auto v = std::make_shared<CountingView>(gfx::Rect{0, 0, 50, 50});
    // The mark is made while the view is being drawn. If it outlived that draw, every frame would
    // ask for another one, and the count would climb for the whole second.
    v->onDraw = [&] { v->setNeedsDisplay(); };
    screen.window->addSubview(v);
    test::runFor(1);
    EXPECT_EQ(v->draws, 1);
    EXPECT_FALSE(fnd::RunLoop::main().frameRequested());
}

TEST(Render, FramesOnlyWhileSomethingChangesOrAnimates) {
    Offscreen screen;
    int presented = 0;
    // The presenter counts the frames shown, which tells apart a loop that has gone quiet from one
    // that keeps presenting unchanged pictures.
    int id = ui::Renderer::addPresenter([&] { ++presented; });
    auto v = coloured({0, 0, 10, 10}, gfx::Color::whiteColor());
    screen.window->addSubview(v);
    test::runFor(1);
    // Adding the view takes one frame; the rest of the second passes without another.
    EXPECT_EQ(presented, 1);
    EXPECT_FALSE(fnd::RunLoop::main().frameRequested());
    // A view that is in no window changes nothing on screen.
    auto loose = std::make_shared<View>();
    loose->setAlpha(0.3f);
    EXPECT_FALSE(fnd::RunLoop::main().frameRequested());
    // 0.5 s of animation: a frame at each tick, then none.
    View::animateWithDurationAnimations(0.5, [&] { v->setCenter({100, 100}); });
    test::runFor(2);
    // Half a second at 60 ticks a second makes 30 frames. The room up to 33 is for frames at the
    // start and end of the animation.
    EXPECT_GE(presented, 30);
    EXPECT_LE(presented, 33);
    int after = presented;
    test::runFor(2);
    EXPECT_EQ(presented, after);
    EXPECT_FALSE(ui::Renderer::needsDisplay());
    // The presenter holds a reference to the local `presented`, and the registration does not end
    // with this test by itself. The checks above are EXPECTs, which do not return early, so this
    // line is reached even when one of them fails.
    ui::Renderer::removePresenter(id);
}

TEST(Render, SnapshotOfAViewOutsideAnyWindow) {
    auto v = coloured({0, 0, 40, 40}, gfx::Color::clear());
    auto inner = coloured({10, 10, 20, 20}, gfx::Color::rgb(0, 0, 1));
    v->addSubview(inner);
    auto drawn = std::make_shared<CountingView>(gfx::Rect{0, 0, 10, 10});
    drawn->fill = gfx::Color::rgb(0, 1, 0);
    v->addSubview(drawn);
    // The model is what a snapshot shows, also while an animation runs.
    View::animateWithDurationAnimations(1.0, [&] { inner->setAlpha(0.5f); });
    // 40 points at scale 2 make a surface of 80 × 80 pixels, and readPixel counts in those: (78,
    // 78) is point (39, 39), (40, 40) is (20, 20) inside `inner`, and (4, 4) is (2, 2) inside
    // `drawn`.
    auto ctx = gfx::Context::makeBitmap({40, 40}, 2);
    v->layer()->renderInContext(*ctx);
    cairo_surface_t* s = ctx->targetSurface();
    EXPECT_TRUE(near(uitest::readPixel(s, 78, 78), 0, 0, 0, 0));  // nothing drawn: transparent
    // The animation has only just begun, so the presentation is still near alpha 1; a value of 0.5
    // can come only from the model. The expected colour is not premultiplied: blue is 1 here,
    // though cairo stores about half of that for such a pixel.
    EXPECT_TRUE(near(uitest::readPixel(s, 40, 40), 0, 0, 1, 0.5f));
    EXPECT_TRUE(near(uitest::readPixel(s, 4, 4), 0, 1, 0));
    // No frame was ever made for this view, so the snapshot itself has to draw content that is
    // still pending.
    EXPECT_EQ(drawn->draws, 1);
}

TEST(Render, VeryWideViewDrawsOnlyWhatIsInSight) {
    Offscreen screen(2);
    auto scroller = std::make_shared<View>(gfx::Rect{0, 0, 320, 200});
    // At scale 2 this is 100000 pixels wide, too much for one backing, so the layer can hold just
    // a part of the view at a time.
    auto curve = std::make_shared<CountingView>(gfx::Rect{0, 0, 50000, 200});
    curve->fill = gfx::Color::rgb(0, 1, 0);
    scroller->addSubview(curve);
    screen.window->addSubview(scroller);
    screen.render();
    ASSERT_GE(curve->draws, 1);
    // The rect is in points; times the scale of 2 it gives pixels, the unit of the limit.
    EXPECT_LE(curve->lastRect.width() * 2, ui::Layer::kMaxBackingPixels);
    EXPECT_LT(curve->lastRect.minX(), 1.0f);
    auto& backing = curve->layer()->backing();
    ASSERT_NE(backing.surface, nullptr);
    EXPECT_LE(cairo_image_surface_get_width(backing.surface), ui::Layer::kMaxBackingPixels);
    EXPECT_TRUE(near(screen.pixel(300, 100), 0, 1, 0));
    // Scrolled far to the right: that part gets drawn and shows.
    scroller->setBounds({40000, 0, 320, 200});
    screen.render();
    // The part drawn may begin up to 5000 points before the sight, but it must hold all of 40000
    // to 40320. With the old part kept, the two pixels below would not be green.
    EXPECT_GT(curve->lastRect.minX(), 35000.0f);
    EXPECT_LE(curve->lastRect.minX(), 40000.0f);
    EXPECT_GE(curve->lastRect.maxX(), 40320.0f);
    EXPECT_TRUE(near(screen.pixel(10, 100), 0, 1, 0));
    EXPECT_TRUE(near(screen.pixel(310, 100), 0, 1, 0));
}

TEST(Render, AStandAloneWideLayerNeverGetsAnOversizedSurface) {
    auto layer = ui::TextLayer::layer();
    layer->setFrame({0, 0, 50000, 100});
    layer->setContentsScale(2);
    layer->setString("0,42");
    // No window or scroll position tells this layer what is in sight, so its own size has to be
    // limited: 50000 points at scale 2 are cut to the greatest width, while the height stays the
    // full 100 × 2 = 200.
    layer->displayIfNeeded();
    ASSERT_NE(layer->backing().surface, nullptr);
    EXPECT_EQ(cairo_image_surface_get_width(layer->backing().surface), ui::Layer::kMaxBackingPixels);
    EXPECT_EQ(cairo_image_surface_get_height(layer->backing().surface), 200);
}

// The first row from the top, in an area, with a pixel of ink.
template <class IsInk>
int firstInkRow(cairo_surface_t* s, int x0, int x1, int y0, int y1, IsInk isInk) {
    // Rows are the outer loop, so the first hit is the topmost one. Coordinates are surface
    // pixels, and x1 and y1 are not part of the area.
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (isInk(uitest::readPixel(s, x, y))) return y;
    // An area that is empty or without ink gives -1, which callers must rule out before they use
    // the row as a position.
    return -1;
}
// The parts run from 0 to 255, so a grey passes from 101 up (303) and fails at 100. This suits
// light text on black; full red adds up to 255 only and does not count as bright.
bool bright(uitest::Rgba p) { return p.r + p.g + p.b > 300; }

// Moves the context down 10 points before the base class draws, so the text lands lower while the
// layer's frame stays as it is. The save and restore keep the shift from reaching whatever is
// drawn with the same context afterwards.
class LoweredTextLayer : public ui::TextLayer {
public:
    void drawInContext(gfx::Context& ctx) override {
        ctx.saveGState();
        ctx.translateCTM(0, 10);
        TextLayer::drawInContext(ctx);
        ctx.restoreGState();
    }
};

TEST(Render, TextLayerDrawsFromTheTopCentredAndASubclassCanLowerIt) {
    Offscreen screen;
    auto holder = std::make_shared<View>(gfx::Rect{0, 0, 320, 200});
    screen.window->addSubview(holder);
    auto plain = ui::TextLayer::layer();
    auto lowered = std::make_shared<LoweredTextLayer>();
    int i = 0;
    // The casts give both entries one type, which a braced list in a range-for needs. The pointers
    // are copies, but they share the layers, so `plain` can still be changed further down.
    for (auto layer : {std::static_pointer_cast<ui::TextLayer>(plain), std::static_pointer_cast<ui::TextLayer>(lowered)}) {
        layer->setFrame({0, float(i * 100), 320, 100});
        layer->setString("0.00");
        layer->setFontSize(40);
        layer->setAlignmentMode(ui::TextLayer::AlignmentMode::Center);
        layer->setWrapped(true);
        holder->layer()->addSublayer(layer);
        ++i;
    }
    screen.render();
    int plainTop = firstInkRow(screen.surface(), 0, 320, 0, 100, bright);
    // The row counts from the top of the surface, hence the 100 taken off below. If no ink is
    // found, -1 - 100 = -101 cannot equal plainTop + 10, so that check fails as well.
    int loweredTop = firstInkRow(screen.surface(), 0, 320, 100, 200, bright);
    ASSERT_GE(plainTop, 0);
    EXPECT_LT(plainTop, 20);  // text starts at the top
    EXPECT_EQ(loweredTop - 100, plainTop + 10);
    // Centred: the ink is balanced around x 160.
    int left = 320, right = 0;
    // Gathers the outermost columns with ink. They are also the limits for the search for red
    // further down.
    for (int x = 0; x < 320; ++x)
        for (int y = 0; y < 100; ++y)
            if (bright(uitest::readPixel(screen.surface(), x, y))) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    // The tolerance leaves room for the unequal blank margins at the sides of the first and last
    // glyph.
    EXPECT_NEAR((left + right) / 2.0, 160.0, 3.0);
    // No implicit animation: a new colour shows at the next frame, whole.
    plain->setForegroundColor(gfx::Color::rgb(1, 0, 0));
    // One frame is far too short for a fade to finish: with an implicit animation the text would
    // still hold much of its old colour.
    test::runFor(1.0 / 60);
    screen.render();
    bool red = false;
    for (int x = left; x <= right && !red; ++x)
        for (int y = plainTop; y < plainTop + 30 && !red; ++y) {
            auto p = uitest::readPixel(screen.surface(), x, y);
            // Looks for a pixel wholly inside a glyph. Those on its edges are blended with the
            // black behind them, so one full red pixel is enough, and a colour still on its way
            // would keep some green.
            red = p.a == 255 && p.r > 250 && p.g < 5;
        }
    EXPECT_TRUE(red);
}

TEST(Render, TextLayerWithAFontFromABundleFile) {
    // The number display: a font read from the bundle's file, drawn at the layer's size.
    auto font = gfx::Font::fromBundleFile("DINNextLTPro-UltraLight", "otf", 141);
    // The layer's text is to be measured in this very font, so the test stops here if the file
    // could not be read.
    ASSERT_NE(font, nullptr);
    Offscreen screen(2);
    auto holder = std::make_shared<View>(gfx::Rect{0, 0, 320, 200});
    screen.window->addSubview(holder);
    auto layer = ui::TextLayer::layer();
    layer->setContentsScale(2);
    layer->setFont(font);
    layer->setFontSize(141);
    layer->setString("0,42");
    layer->setWrapped(true);
    layer->setAlignmentMode(ui::TextLayer::AlignmentMode::Center);
    layer->setFrame({0, 0, 320, 200});
    holder->layer()->addSublayer(layer);
    screen.render();
    int top = firstInkRow(screen.surface(), 0, 640, 0, 400, bright);
    ASSERT_GE(top, 0);
    // Ink reaches well down: the glyphs are drawn at 141 points, not at a default size.
    int bottom = -1;
    // Scans from the bottom row up and ends at the first row with ink; the inner break leaves that
    // row, and `bottom` no longer being negative ends the outer loop.
    for (int y = 399; y >= 0 && bottom < 0; --y)
        for (int x = 0; x < 640; ++x)
            if (bright(uitest::readPixel(screen.surface(), x, y))) {
                bottom = y;
                break;
            }
    // The rows are pixels at scale 2, so half their distance is the height in points.
    EXPECT_GT((bottom - top) / 2, 80);
}

TEST(Render, LabelDrawsItsTextCentredVertically) {
    Offscreen screen;
    auto label = std::make_shared<ui::Label>(gfx::Rect{0, 0, 200, 60});
    label->setText("ÅÄÖ ‰");
    label->setTextColor(gfx::Color::rgb(0, 0, 1));
    screen.window->addSubview(label);
    screen.render();
    EXPECT_TRUE(near(screen.pixel(190, 2), 1, 1, 1));  // the label's own white background
    // On the white background red is 255, and blue text pulls it down, so a low red value marks
    // ink here. `bright` would take the background itself for ink.
    int top = firstInkRow(screen.surface(), 0, 200, 0, 60, [](uitest::Rgba p) { return p.r < 200; });
    bool blue = false;
    for (int x = 0; x < 200 && !blue; ++x)
        for (int y = 0; y < 60 && !blue; ++y) {
            auto p = screen.pixel(float(x), float(y));
            blue = p.b > 200 && p.r < 60 && p.g < 60;
        }
    EXPECT_TRUE(blue);
    // A result of -1, for no ink at all, fails this check too.
    EXPECT_GT(top, 10);  // not at the top of a 60-point label
}

// Width and height are in pixels; the image's size in points is these divided by `scale`, so 60 ×
// 40 at scale 2 takes up 30 × 20 points.
gfx::ImagePtr solidImage(int w, int h, float scale, double r, double g, double b) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgb(cr, r, g, b);
    cairo_paint(cr);
    cairo_destroy(cr);
    auto image = gfx::Image::fromSurface(s, scale);
    // Gives up this function's own reference to the surface. The image has to live on without it,
    // as callers draw it long after this returns.
    cairo_surface_destroy(s);
    return image;
}

TEST(Render, ImageViewPlacesItsImageByContentMode) {
    Offscreen screen;
    screen.window->setBackgroundColor(gfx::Color::whiteColor());
    auto iv = std::make_shared<ui::ImageView>(solidImage(20, 20, 1, 1, 0, 0));
    // A view made from an image takes the image's size as its frame.
    EXPECT_EQ(iv->frame(), (gfx::Rect{0, 0, 20, 20}));
    iv->setFrame({0, 0, 100, 100});
    screen.window->addSubview(iv);
    EXPECT_TRUE(near(screen.renderedPixel(90, 90), 1, 0, 0));  // scaled to fill
    // Unscaled and centred, the 20-point image covers 40 to 60 on both axes: (50, 50) is on it,
    // while at (30, 30) the window shows through.
    iv->setContentMode(ui::ContentMode::Center);
    screen.render();
    EXPECT_TRUE(near(screen.pixel(50, 50), 1, 0, 0));
    EXPECT_TRUE(near(screen.pixel(30, 30), 1, 1, 1));
    iv->setHighlightedImage(solidImage(20, 20, 1, 0, 0, 1));
    iv->setHighlighted(true);
    EXPECT_TRUE(near(screen.renderedPixel(50, 50), 0, 0, 1));
}

TEST(Render, PatternBackgroundTilesFromTheViewsTopLeft) {
    // A 2 × 1 tile: red, then blue.
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 2, 1);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgb(cr, 1, 0, 0);
    cairo_rectangle(cr, 0, 0, 1, 1);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0, 0, 1);
    cairo_rectangle(cr, 1, 0, 1, 1);
    cairo_fill(cr);
    cairo_destroy(cr);
    auto tile = gfx::Image::fromSurface(s, 1);
    cairo_surface_destroy(s);
    Offscreen screen;
    // One left edge is odd and one even. With a tile 2 points wide, a pattern laid out from the
    // window's corner would begin with blue in the view at 11, though it would look right in the
    // one at 40.
    for (float x : {11.0f, 40.0f}) {
        auto v = coloured({x, 10, 20, 20}, gfx::Color::pattern(tile));
        screen.window->addSubview(v);
    }
    screen.render();
    for (float x : {11.0f, 40.0f}) {
        EXPECT_TRUE(near(screen.pixel(x, 12), 1, 0, 0)) << x;
        EXPECT_TRUE(near(screen.pixel(x + 1, 12), 0, 0, 1)) << x;
    }
}

TEST(Render, ADrawingThatTakesASnapshotKeepsDrawing) {
    Offscreen screen;
    auto source = std::make_shared<View>(gfx::Rect{0, 0, 10, 10});  // draws nothing of its own
    struct Snapper : CountingView {
        using CountingView::CountingView;
        std::shared_ptr<View> source;
        void drawRect(gfx::Context& ctx, const gfx::Rect& rect) override {
            CountingView::drawRect(ctx, rect);
            auto snap = gfx::Context::makeBitmap({10, 10}, 1);
            // Runs another layer's drawing in the middle of this view's own. That `source` draws
            // nothing must be noted for `source` alone: taken for this view's result, it would
            // make the red painted just above vanish.
            source->layer()->renderInContext(*snap);
        }
    };
    auto v = std::make_shared<Snapper>(gfx::Rect{0, 0, 30, 30});
    v->source = source;
    screen.window->addSubview(v);
    EXPECT_TRUE(near(screen.renderedPixel(20, 20), 1, 0, 0));
    EXPECT_TRUE(v->layer()->drawsContent());
    EXPECT_FALSE(source->layer()->drawsContent());
}

TEST(Render, ADrawingThatCallsTheBaseFirstStillShows) {
    // The original idiom: the superclass draws (nothing), then the subclass draws.
    struct AfterBase : View {
        using View::View;
        // While false, drawRect paints nothing, as a view does that has no data yet.
        bool drawNow = true;
        void drawRect(gfx::Context& ctx, const gfx::Rect& rect) override {
            View::drawRect(ctx, rect);
            if (!drawNow) return;
            ctx.setFillColor(gfx::Color::rgb(1, 0, 0));
            ctx.fillRect(bounds());
        }
    };
    struct Case {
        const char* name;
        bool snapshotFirst;
        bool drawsAtFirst;
    } cases[] = {
        {"on screen", false, true},
        {"snapshot first, then on screen", true, true},
        {"nothing at first, then asked again", false, false},
    };
    // The cases differ in what the layer has learnt before its first frame on screen: nothing, a
    // drawing made for a snapshot, or a drawRect that left no ink. All three must end with the red
    // showing.
    for (auto& c : cases) {
        Offscreen screen;
        auto v = std::make_shared<AfterBase>(gfx::Rect{0, 0, 30, 30});
        v->drawNow = c.drawsAtFirst;
        if (c.snapshotFirst) {
            auto snap = gfx::Context::makeBitmap({30, 30}, 1);
            v->layer()->renderInContext(*snap);
            EXPECT_TRUE(near(uitest::readPixel(snap->targetSurface(), 15, 15), 1, 0, 0)) << c.name;
        }
        screen.window->addSubview(v);
        screen.render();
        if (!c.drawsAtFirst) {
            EXPECT_TRUE(near(screen.pixel(15, 15), 0, 0, 0)) << c.name;
            v->drawNow = true;
            // The flag alone changes nothing on screen. The view has to be asked again, and its
            // layer must try the drawing anew although the last one came out empty.
            v->setNeedsDisplay();
            screen.render();
        }
        EXPECT_TRUE(near(screen.pixel(15, 15), 1, 0, 0)) << c.name;
    }
}

TEST(Render, ImageViewStretchesAStretchableImageAsNineSlices) {
    // 3 × 3: a red ring around one green pixel; caps of 1 keep the ring 1 point thick.
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 3, 3);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgb(cr, 1, 0, 0);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 0, 1, 0);
    cairo_rectangle(cr, 1, 1, 1, 1);
    cairo_fill(cr);
    cairo_destroy(cr);
    auto image = gfx::Image::fromSurface(s, 1)->stretchableImage(1, 1);
    cairo_surface_destroy(s);
    Offscreen screen;
    auto iv = std::make_shared<ui::ImageView>(gfx::Rect{10, 10, 30, 30});
    iv->setImage(image);
    screen.window->addSubview(iv);
    screen.render();
    // The view covers 10 to 40. With the caps the ring is just the outermost point on each side,
    // so x 10 and x 39 are red. At x 12 plain scaling would still show red, since each pixel would
    // become 10 points wide; nine slices show green there.
    EXPECT_TRUE(near(screen.pixel(10, 10), 1, 0, 0));
    EXPECT_TRUE(near(screen.pixel(39, 25), 1, 0, 0));
    EXPECT_TRUE(near(screen.pixel(25, 25), 0, 1, 0));
    EXPECT_TRUE(near(screen.pixel(12, 25), 0, 1, 0));
}

TEST(ImageViewFrames, PlayFramesThenShowTheStillImage) {
    Offscreen screen;
    auto still = solidImage(2, 2, 1, 0, 0, 0);
    auto a = solidImage(2, 2, 1, 1, 0, 0), b = solidImage(2, 2, 1, 0, 1, 0), c = solidImage(2, 2, 1, 0, 0, 1);
    auto iv = std::make_shared<ui::ImageView>(still);
    iv->setAnimationImages({a, b, c});
    iv->setAnimationDuration(0.3);
    iv->setAnimationRepeatCount(1);
    iv->startAnimating();
    // Plain pointers are enough to tell the images apart, as the variables above keep all four
    // alive.
    std::vector<const gfx::Image*> seen;
    seen.push_back(iv->layer()->contents().get());
    // Three frames share 0.3 seconds, so each lasts 0.1. The samples fall at 0, 0.1, 0.2 and 0.3
    // seconds, and with a repeat count of 1 the last finds the still image back in place.
    for (int i = 0; i < 3; ++i) {
        test::runFor(0.1);
        seen.push_back(iv->layer()->contents().get());
    }
    EXPECT_EQ(seen, (std::vector<const gfx::Image*>{a.get(), b.get(), c.get(), still.get()}));
    EXPECT_FALSE(iv->isAnimating());
}

// Fading views, leaves of the tree, at fractional places, turned and scaled, an image
// spilling over its view's bounds: their pixels must not depend on whether the view
// holds subviews (a view with subviews is composited through a group cut to all that its
// subviews reach, a leaf through one cut to its own bounds and image).
TEST(Render, AFadingViewShowsTheSamePixelsWithOrWithoutSubviews) {
    Offscreen screen(2);
    screen.window->setBackgroundColor(gfx::Color::rgb(0.2f, 0.6f, 0.9f));
    // The picture is 30 × 20 points on a view of 20.5 × 10.25, so it sticks out on all sides, from
    // about (25.6, 35.8) to (55.6, 55.8).
    auto spill = std::make_shared<ui::ImageView>(solidImage(60, 40, 2, 1, 0.5, 0));
    spill->setFrame({30.3f, 40.7f, 20.5f, 10.25f});
    spill->setContentMode(ui::ContentMode::Center);
    spill->setAlpha(0.37f);
    auto turned = std::make_shared<CountingView>(gfx::Rect{120.4f, 60.6f, 70.3f, 33.3f});
    turned->fill = gfx::Color::rgb(1, 1, 0.2f);
    turned->setTransform(gfx::AffineTransform::makeRotation(0.3f));
    turned->setAlpha(0.61f);
    auto label = std::make_shared<ui::Label>(gfx::Rect{15.25f, 150.5f, 200.1f, 40});
    label->setText("Ölglas 33 cl");
    label->setTextColor(gfx::Color::whiteColor());
    label->setBackgroundColor(gfx::Color::rgb(0.5f, 0, 0.5f).withAlpha(0.5f));
    label->setAlpha(0.5f);
    auto scaled = coloured({200.5f, 250.5f, 50, 50}, gfx::Color::rgb(0, 1, 0));
    scaled->setTransform(gfx::AffineTransform::makeScale(0.73f, 1.31f));
    scaled->setAlpha(0.25f);
    // And one inside a fading, moved parent, as a label in a fading screen part.
    auto parent = coloured({40.5f, 320.25f, 200, 100}, gfx::Color::rgb(0.1f, 0.1f, 0.1f));
    parent->setAlpha(0.8f);
    parent->setTransform(gfx::AffineTransform::makeTranslation(3.3f, -7.6f));
    auto inner = coloured({20.2f, 30.6f, 90, 40}, gfx::Color::rgb(1, 0.3f, 0.3f));
    inner->setAlpha(0.45f);
    parent->addSubview(inner);
    // `parent` is left out since it has a subview already; `inner` stands in for it as a leaf and
    // reaches the window through it.
    const std::vector<std::shared_ptr<View>> fading{spill, turned, label, scaled, inner};
    for (auto& v : std::vector<std::shared_ptr<View>>{spill, turned, label, scaled, parent})
        screen.window->addSubview(v);

    // Renders and returns a copy of the surface's bytes. The copy matters, as the next render
    // draws over the same memory; the flush makes sure cairo has written its pending drawing
    // there.
    auto pixels = [&] {
        screen.render();
        cairo_surface_t* s = screen.surface();
        cairo_surface_flush(s);
        const unsigned char* data = cairo_image_surface_get_data(s);
        const int bytes = cairo_image_surface_get_stride(s) * cairo_image_surface_get_height(s);
        return std::vector<unsigned char>(data, data + bytes);
    };
    const auto asLeaves = pixels();
    // (27, 38) lies on the picture but left of and above the view, which starts at (30.3, 40.7).
    // The colour is 0.37 of the orange plus 0.63 of the window's background.
    EXPECT_TRUE(near(screen.pixel(27, 38), 1 * 0.37f + 0.2f * 0.63f, 0.5f * 0.37f + 0.6f * 0.63f, 0.9f * 0.63f))
        << "the image shows beyond its view's bounds";
    // An empty subview shows nothing but turns the leaf into a view with subviews, which takes the
    // other way of compositing. The comparison after it is exact, without the tolerance of near().
    for (auto& v : fading) v->addSubview(std::make_shared<View>(gfx::Rect{}));
    EXPECT_TRUE(asLeaves == pixels());
}

// A fading view's group is cut to what its subviews reach: each of them shows, faded,
// wherever it lies outside the view, however it got there.
TEST(Render, AFadingViewShowsItsSubviewsWhereverTheyReach) {
    Offscreen screen(2);
    screen.window->setBackgroundColor(gfx::Color::whiteColor());
    auto part = coloured({40, 40, 60, 60}, gfx::Color::rgb(0, 0, 1));
    part->setAlpha(0.5f);
    screen.window->addSubview(part);
    const gfx::Color green = gfx::Color::rgb(0, 1, 0);
    // Beside the view.
    part->addSubview(coloured({70, 0, 20, 20}, green));
    // Inside a subview that lies inside the view, but out of both.
    auto inner = coloured({10, 10, 20, 20}, gfx::Color::rgb(0, 0, 1));
    inner->addSubview(coloured({-40, 0, 10, 10}, green));
    part->addSubview(inner);
    // Moved out by its transform.
    auto moved = coloured({0, 40, 10, 10}, green);
    moved->setTransform(gfx::AffineTransform::makeTranslation(0, 100));
    part->addSubview(moved);
    // A picture larger than its view, centred on it.
    auto picture = std::make_shared<ui::ImageView>(solidImage(160, 20, 2, 0, 1, 0));
    picture->setFrame({20, 50, 20, 10});
    picture->setContentMode(ui::ContentMode::Center);
    part->addSubview(picture);
    // On its way in from above, halfway through a slide.
    auto sliding = coloured({40, -60, 10, 10}, green);
    part->addSubview(sliding);
    // Brings the start of the slide on screen before it is animated.
    screen.render();
    View::animateWithDurationAnimations(1.0, [&] { sliding->setFrame({40, 0, 10, 10}); });
    test::runFor(0.5);

    // Points in the window, each on green outside the part. For the nested one, 40 + 10 - 40 puts
    // its left edge at 10; the picture, 80 × 10 points around (70, 95), reaches from x 30 to 110.
    // Green at the part's alpha of 0.5 over white gives (0.5, 1, 0.5).
    struct Case {
        const char* what;
        float x, y;
    } cases[] = {
        {"beside the view", 120, 50},
        {"out of a subview and the view", 15, 55},
        {"moved by its transform", 45, 185},
        {"a picture beyond its view", 32, 95},
        {"a picture beyond its view, other side", 105, 95},
    };
    screen.render();
    for (const auto& c : cases) EXPECT_TRUE(near(screen.pixel(c.x, c.y), 0.5f, 1, 0.5f)) << c.what;
    // Where the slide has it now (its curve eases, so somewhere above the view), and not
    // where it will end.
    const float centre = sliding->layer()->presentation().position.y;
    // The centre moves from -55 to 5 in the part's coordinates. Below -10, the lower edge, 5
    // further down, is still outside the part, so the next check does test the reach of the group.
    EXPECT_LT(centre, -10.0f);
    EXPECT_TRUE(near(screen.pixel(85, 40 + centre), 0.5f, 1, 0.5f)) << "sliding in";
    // Shows the part's own blue at half alpha over white: a group measured or drawn from the model
    // would have put green here.
    EXPECT_TRUE(near(screen.pixel(85, 45), 0.5f, 0.5f, 1)) << "where the slide ends";
    EXPECT_TRUE(near(screen.pixel(150, 150), 1, 1, 1));
}

// The screen composites translucent views through a group surface kept from frame to
// frame; a snapshot makes a new group each time. Frame after frame, at either scale, with
// views that come, go, move and nest, both show the same pixels: nothing of an earlier
// frame's group is left over.
TEST(Render, FadingViewsShowFrameAfterFrameAsASnapshotShowsThem) {
    for (float scale : {2.0f, 1.0f}) {
        Offscreen screen(scale);
        screen.window->setBackgroundColor(gfx::Color::whiteColor());
        auto large = coloured({10.5f, 20.25f, 280, 400}, gfx::Color::rgb(1, 0, 0));
        large->setAlpha(0.5f);
        auto nested = coloured({30, 40, 100, 60}, gfx::Color::rgb(0, 1, 0));
        nested->setAlpha(0.6f);
        large->addSubview(nested);
        auto label = std::make_shared<ui::Label>(gfx::Rect{20.5f, 200, 200, 40});
        label->setText("Ölglas 33 cl");
        label->setAlpha(0.7f);
        large->addSubview(label);
        auto small = coloured({200.5f, 420, 60, 40}, gfx::Color::rgb(0, 0, 1));
        small->setAlpha(0.3f);

        // Renders the screen, draws the same tree into a new surface of equal size, and tells
        // whether all bytes agree. No view is animating, so the presentation on screen and the
        // model in the snapshot stand for the same picture.
        auto sameAsSnapshot = [&] {
            screen.render();
            cairo_surface_t* shown = screen.surface();
            cairo_surface_t* snapshot = cairo_image_surface_create(
                CAIRO_FORMAT_ARGB32, cairo_image_surface_get_width(shown), cairo_image_surface_get_height(shown));
            {
                // The inner block ends the context before the surface's bytes are read and its
                // reference is given up.
                gfx::Context ctx(snapshot, scale);
                screen.window->layer()->renderInContext(ctx);
            }
            cairo_surface_flush(shown);
            cairo_surface_flush(snapshot);
            // Both surfaces have the same format and width, so cairo gives them the same stride
            // and one byte count serves for both.
            const int bytes = cairo_image_surface_get_stride(shown) * cairo_image_surface_get_height(shown);
            const bool same = std::equal(cairo_image_surface_get_data(shown), cairo_image_surface_get_data(shown) + bytes,
                                         cairo_image_surface_get_data(snapshot));
            cairo_surface_destroy(snapshot);
            return same;
        };
        screen.window->addSubview(large);
        EXPECT_TRUE(sameAsSnapshot()) << "a large fading part with a fading part inside, scale " << scale;
        // Inside the group, green at 0.6 over red makes (0.4, 0.6, 0); the group at 0.5 over white
        // then gives (0.7, 0.8, 0.5). Fading each view on its own straight onto the window would
        // give another colour.
        EXPECT_TRUE(near(screen.pixel(100, 100), 0.7f, 0.8f, 0.5f));
        large->removeFromSuperview();
        // The small view's group is needed at a place the large one also covered in part, right
        // after it, so leftovers in the kept surface would show.
        screen.window->addSubview(small);
        EXPECT_TRUE(sameAsSnapshot()) << "a small one elsewhere after it, scale " << scale;
        EXPECT_TRUE(near(screen.pixel(100, 100), 1, 1, 1)) << "nothing left of the large one";
        EXPECT_TRUE(near(screen.pixel(230, 440), 0.7f, 0.7f, 1));
        // `small` now overlaps the large view's upper left corner, and it was added earlier, so it
        // lies beneath. Two groups follow one another in the same frame.
        small->setFrame({5.25f, 5.75f, 60, 40});
        small->setAlpha(0.8f);
        screen.window->addSubview(large);
        EXPECT_TRUE(sameAsSnapshot()) << "both, the small one moved under the large one, scale " << scale;
        // The label stays, with its alpha of 0.7, so there is still a fading view within a fading
        // view after this.
        nested->removeFromSuperview();
        EXPECT_TRUE(sameAsSnapshot()) << "the large one without the nested one, scale " << scale;
    }
}

}  // namespace
