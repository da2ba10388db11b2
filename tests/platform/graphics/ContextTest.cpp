/*
 * Draws small scenes into bitmap contexts and reads single pixels back to check colours, saved
 * state, dashes, arcs, clips, transforms, images and patterns. The usual path is to make a context
 * with bitmap(), set its state, fill or stroke a shape, and compare the pixel under a chosen point
 * with a colour constant. Colour, line width, dash and matrix stay on the context from one call to
 * the next, so the order of calls within a test matters. Positions are in points from the top left
 * corner, with y growing downwards. Exact comparison is used for opaque colours, and near() where
 * alpha or rounding may shift a component.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "platform/foundation/Log.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Context.h"
#include "tests/platform/graphics/Pixels.h"

using gfx::Color;
using gfx::Context;
using gfx::Rect;
using test::kBlue;
using test::kGreen;
using test::kRed;
using test::pixelAtPoint;
using test::RGBA;

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// The size is in points and the pixel size is that times the scale, so bitmap(10, 10, 2) holds 20
// × 20 pixels.
std::unique_ptr<Context> bitmap(float w = 100, float h = 100, float scale = 1) {
    return Context::makeBitmap({w, h}, scale);
}

}  // namespace

// Two colours are equal when they were made in the same space with the same components, alpha
// included, not when they would look alike on screen. An alpha left out counts as 1, and a default
// Color equals clear.
TEST(Color, EqualityFollowsHowTheColourIsMade) {
    struct Case {
        Color a, b;
        bool equal;
    } cases[] = {
        {Color::rgb(0.988f, 0.239f, 0.259f), Color::rgb(0.988f, 0.239f, 0.259f, 1.0f), true},
        {Color::rgb(0.129f, 0.745f, 0.475f), Color::rgb(0.129f, 0.745f, 0.475f, 0.7f), false},
        {Color::white(1, 0.4f), Color::white(1, 0.4f), true},
        // A grey is not an RGB colour with equal components.
        {Color::white(1, 0.4f), Color::rgb(1, 1, 1, 0.4f), false},
        {Color::rgb(0.129f, 0.745f, 0.475f).withAlpha(0.7f), Color::rgb(0.129f, 0.745f, 0.475f, 0.7f), true},
        {Color(), Color::clear(), true},
    };
    for (const auto& c : cases) EXPECT_EQ(c.a == c.b, c.equal);
    EXPECT_EQ(Color::white(1, 0.4f).whiteComponent(), 1.0f);
    EXPECT_EQ(Color::white(1, 0.4f).alpha(), 0.4f);
    EXPECT_EQ(Color::white(1, 0.4f).space(), Color::Space::Gray);
}

TEST(Context, StrokeAndFillColoursAreSeparate) {
    auto c = bitmap();
    c->setFillColor(Color::red());
    c->setStrokeColor(Color::blue());
    c->setLineWidth(4);
    c->fillRect(Rect(0, 0, 50, 50));
    c->moveToPoint(60, 10);
    c->addLineToPoint(90, 10);
    c->strokePath();
    EXPECT_EQ(pixelAtPoint(*c, 25, 25), kRed);
    EXPECT_EQ(pixelAtPoint(*c, 75, 10), kBlue);
    EXPECT_TRUE(pixelAtPoint(*c, 75, 30).isClear());
}

TEST(Context, RestoreBringsBackColoursWidthAndDashButKeepsThePath) {
    auto c = bitmap();
    c->setStrokeColor(Color::red());
    c->setLineWidth(2);
    c->saveGState();
    c->setStrokeColor(Color::green());
    c->setLineWidth(10);
    const float dash[] = {4, 4};
    c->setLineDash(0, dash);
    c->moveToPoint(0, 50);  // the path is not part of the saved state
    c->addLineToPoint(100, 50);
    c->restoreGState();
    EXPECT_EQ(c->strokeColor(), Color::red());
    EXPECT_EQ(c->lineWidth(), 2.0f);
    // The path is stroked with the restored state: width 2 covers y 49 to 51, where width 10 would
    // reach 55 and colour the sample at y = 53.
    c->strokePath();
    EXPECT_EQ(pixelAtPoint(*c, 6, 50), kRed);  // solid again: a gap of the dash would be here
    EXPECT_TRUE(pixelAtPoint(*c, 50, 53).isClear());  // 2 wide, not 10
    c->restoreGState();  // unmatched: ignored
    // The test has set no fill colour, so this rectangle shows the default, black.
    c->fillRect(Rect(0, 0, 10, 10));
    EXPECT_EQ(pixelAtPoint(*c, 5, 5), test::kBlack);
    // A cairo context that meets an error stays in it and stops drawing. An extra cairo_restore
    // would leave it at CAIRO_STATUS_INVALID_RESTORE, so success shows that the unmatched call was
    // held back.
    EXPECT_EQ(cairo_status(c->cairo()), CAIRO_STATUS_SUCCESS);
}

TEST(Context, DashPersistsAcrossStrokesUntilChanged) {
    auto c = bitmap();
    c->setStrokeColor(Color::red());
    c->setLineWidth(2);
    // Without antialiasing a pixel is either painted in full or not at all, so the ends of the
    // dashes leave no half-red pixels.
    c->setShouldAntialias(false);
    // Four on and four off from x = 0 paints 0 to 4, skips 4 to 8 and paints 8 to 12, which is why
    // x = 2, 6 and 10 are sampled.
    const float dash[] = {4, 4};
    c->setLineDash(0, dash);
    // Two strokes follow a single setLineDash; a dash forgotten after the first would show as red
    // at x = 6 on the second line.
    for (float y : {10.0f, 30.0f}) {
        c->beginPath();
        c->moveToPoint(0, y);
        c->addLineToPoint(100, y);
        c->strokePath();
    }
    for (float y : {10.0f, 30.0f}) {
        EXPECT_EQ(pixelAtPoint(*c, 2, y), kRed) << y;
        EXPECT_TRUE(pixelAtPoint(*c, 6, y).isClear()) << y;
        EXPECT_EQ(pixelAtPoint(*c, 10, y), kRed) << y;
    }
    // An empty list turns dashing off, so x = 6, a gap on the lines above, is painted on this one.
    c->setLineDash(0, {});
    c->moveToPoint(0, 50);
    c->addLineToPoint(100, 50);
    c->strokePath();
    EXPECT_EQ(pixelAtPoint(*c, 6, 50), kRed);
}

TEST(Context, LinesEndButtByDefault) {
    auto c = bitmap();
    c->setStrokeColor(Color::red());
    c->setLineWidth(6);
    c->moveToPoint(20, 20);
    c->addLineToPoint(40, 20);
    c->strokePath();
    // A square cap adds half the line width, 3 here, and so reaches back to x = 17 and covers x =
    // 18. The first line stops exactly at x = 20.
    c->setLineCap(gfx::LineCap::Square);
    c->moveToPoint(20, 60);
    c->addLineToPoint(40, 60);
    c->strokePath();
    EXPECT_TRUE(pixelAtPoint(*c, 18, 20).isClear());
    EXPECT_EQ(pixelAtPoint(*c, 18, 60), kRed);
}

TEST(Context, ArcsTurnTheWayTheOriginalFlagSays) {
    // Centre (50, 50), radius 30, from 3 o'clock to 6 o'clock. The flag false turns
    // clockwise on screen (the short way, through the lower right); true goes round the
    // other way through the top.
    const float d = 30 / std::sqrt(2.0f);
    // With y pointing down, growing angles run clockwise on screen: 0 is 3 o'clock, π/2 is 6
    // o'clock and -π/2 is 12 o'clock.
    struct Case {
        float start, end;
        bool clockwise;
        bool lowerRight, upperRight, left;
    } cases[] = {
        {0, kPi / 2, false, true, false, false},
        {0, kPi / 2, true, false, true, true},
        // End before start, flag false: on round past 2π to the end angle.
        {kPi / 2, 0, false, false, true, true},
        // More than a full turn draws the whole circle (the clock dial's 480° sweep).
        {-kPi / 2, -kPi / 2 + 480.0f / 180.0f * kPi, false, true, true, true},
    };
    for (const auto& k : cases) {
        // Each case needs an empty bitmap, since red left by an earlier arc would count as part of
        // the next one.
        auto c = bitmap();
        c->setStrokeColor(Color::red());
        c->setLineWidth(4);
        c->addArc(50, 50, 30, k.start, k.end, k.clockwise);
        c->strokePath();
        // The diagonal samples lie 30/√2, about 21.2, from the centre on both axes, halfway along
        // their quarters at roughly (71, 71) and (71, 29). Comparing the match with a flag fails
        // both when ink is missing and when it appears on the wrong side.
        EXPECT_EQ(pixelAtPoint(*c, 50 + d, 50 + d) == kRed, k.lowerRight) << k.start << " " << k.end;
        EXPECT_EQ(pixelAtPoint(*c, 50 + d, 50 - d) == kRed, k.upperRight) << k.start << " " << k.end;
        EXPECT_EQ(pixelAtPoint(*c, 20, 50) == kRed, k.left) << k.start << " " << k.end;
    }
}

TEST(Context, EllipsesFillTheirRect) {
    auto c = bitmap();
    c->setFillColor(Color::green());
    // The ellipse is centred on (50, 30) with half axes 40 and 20. That puts (12, 30) just inside
    // its left end, while (12, 12) is within the rectangle but in the corner the curve leaves
    // free.
    c->fillEllipseInRect(Rect(10, 10, 80, 40));
    EXPECT_EQ(pixelAtPoint(*c, 50, 30), kGreen);
    EXPECT_EQ(pixelAtPoint(*c, 12, 30), kGreen);
    EXPECT_TRUE(pixelAtPoint(*c, 12, 12).isClear());
    EXPECT_TRUE(pixelAtPoint(*c, 50, 55).isClear());
}

TEST(Context, ClearClipAndTransformsAffectOnlyWhatTheySay) {
    auto c = bitmap();
    c->setFillColor(Color::red());
    c->fillRect(Rect(0, 0, 100, 100));
    // Clearing makes the pixels transparent and does not use the fill colour, which is still red
    // here.
    c->clearRect(Rect(0, 0, 20, 20));
    EXPECT_TRUE(pixelAtPoint(*c, 10, 10).isClear());
    EXPECT_EQ(pixelAtPoint(*c, 30, 10), kRed);

    // The saved state is what takes the clip away again. Without the matching restore, the green
    // rectangle further down, at x = 80, would fall outside the 50 to 60 square and not appear.
    c->saveGState();
    c->clipToRect(Rect(50, 50, 10, 10));
    c->setFillColor(Color::blue());
    c->fillRect(Rect(0, 0, 100, 100));
    c->restoreGState();
    EXPECT_EQ(pixelAtPoint(*c, 55, 55), kBlue);
    EXPECT_EQ(pixelAtPoint(*c, 65, 55), kRed);

    c->saveGState();
    c->translateCTM(0, 10);  // the number display's "10 points lower"
    c->setFillColor(Color::green());
    // Given at y = 0 but painted from y = 10 to 20 because of the translation, so y = 5 stays red
    // and y = 15 turns green.
    c->fillRect(Rect(80, 0, 10, 10));
    EXPECT_EQ(c->ctm(), gfx::AffineTransform::makeTranslation(0, 10));
    c->restoreGState();
    EXPECT_EQ(pixelAtPoint(*c, 85, 5), kRed);
    EXPECT_EQ(pixelAtPoint(*c, 85, 15), kGreen);
    EXPECT_TRUE(c->ctm().isIdentity());
}

TEST(Context, StrokingAnEmptyPathIsHarmless) {
    auto c = bitmap();
    c->setStrokeColor(Color::red());
    c->strokePath();
    c->beginPath();
    c->strokePath();
    c->fillPath();
    c->closePath();
    // A radius of 0 shrinks the arc to a single point, which must not leave a dot when stroked.
    c->addArc(50, 50, 0, 0, 1, false);
    c->strokePath();
    c->addLineToPoint(10, 10);  // no current point: nothing to join
    // A first call that quietly began a path, as cairo_line_to does without a current point, would
    // let this one draw a diagonal. A point left over from the arc at (50, 50) would show in the
    // same way.
    c->addLineToPoint(90, 90);
    c->strokePath();
    EXPECT_EQ(test::inkOf(c->targetSurface()).count, 0);
    EXPECT_EQ(cairo_status(c->cairo()), CAIRO_STATUS_SUCCESS);
}

TEST(Context, BadValuesLeaveTheContextUsable) {
    auto c = bitmap();
    // Cairo answers a negative dash length with a lasting error on its context, so the value has
    // to be turned away before it gets there.
    const float negative[] = {4, -1};
    c->setLineDash(0, negative);
    // A scale of 0 on one axis makes a matrix that cannot be inverted, which cairo also treats as
    // a lasting error. The all-zero matrix on the next line is the same case.
    c->scaleCTM(0, 1);
    c->concatCTM({0, 0, 0, 0, 0, 0});
    c->translateCTM(NAN, 0);
    c->rotateCTM(INFINITY);
    c->concatCTM({1, 0, 0, 1, NAN, 0});
    // A refused transform leaves the matrix as it was, not half applied, so this one check covers
    // the five calls above.
    EXPECT_TRUE(c->ctm().isIdentity());
    c->setFillColor(Color::red());
    c->fillRect(Rect(0, 0, 10, 10));
    EXPECT_EQ(cairo_status(c->cairo()), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(pixelAtPoint(*c, 5, 5), kRed);
}

TEST(Context, ABitmapTooLargeForCairoDrawsNothingAndSaysSo) {
    fnd::LogCapture log;
    // Cairo image surfaces stop at 32767 pixels a side, so this one cannot be made. The caller
    // still gets a context it can call, and the log already holds its one line before anything is
    // drawn.
    auto c = bitmap(40000, 10);
    EXPECT_EQ(log.lines().size(), 1u);
    c->setFillColor(Color::red());
    c->fillRect(Rect(0, 0, 10, 10));
    c->saveGState();
    c->restoreGState();
    // The calls above must pass without a crash although there is no surface to draw on. With no
    // pixels to copy, the snapshot is null.
    EXPECT_EQ(c->makeImage(), nullptr);
}

TEST(Context, ScaleTwoMapsPointsToTwoPixels) {
    auto c = bitmap(10, 10, 2);
    EXPECT_EQ(cairo_image_surface_get_width(c->targetSurface()), 20);
    c->setFillColor(Color::red());
    c->fillRect(Rect(0, 0, 5, 5));
    // Five points at scale 2 cover pixels 0 to 9, so (9, 9) is the last red pixel and (10, 10) the
    // first clear one. pixelAt counts in pixels, unlike pixelAtPoint.
    EXPECT_EQ(test::pixelAt(c->targetSurface(), 9, 9), kRed);
    EXPECT_TRUE(test::pixelAt(c->targetSurface(), 10, 10).isClear());
}

TEST(Context, ColoursAreDrawnAsTheirSRGBComponentsWithAlpha) {
    auto c = bitmap(10, 10);
    c->setFillColor(Color::rgb(0.988f, 0.239f, 0.259f));
    c->fillRect(Rect(0, 0, 5, 10));
    c->setFillColor(Color::white(1, 0.4f));
    c->fillRect(Rect(5, 0, 5, 10));
    // 0.988, 0.239 and 0.259 times 255 give 251.9, 60.9 and 66.0, hence 252, 61 and 66; an alpha
    // of 0.4 gives 102. One step of tolerance allows for rounding.
    EXPECT_TRUE(pixelAtPoint(*c, 2, 2).near({252, 61, 66, 255}, 1)) << pixelAtPoint(*c, 2, 2);
    EXPECT_TRUE(pixelAtPoint(*c, 7, 2).near({255, 255, 255, 102}, 1)) << pixelAtPoint(*c, 7, 2);
}

namespace {

// A bitmap image whose pixel columns (and rows) take the given colours.
std::shared_ptr<const gfx::Image> stripes(const std::vector<Color>& cols, const std::vector<Color>& rows, float scale) {
    int w = static_cast<int>(cols.size()), h = static_cast<int>(rows.size());
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    {
        // The inner block ends the context before the surface is handed to the image, so no
        // drawing can follow.
        Context c(s, 1);
        for (int x = 0; x < w; ++x)
            for (int y = 0; y < h; ++y) {
                // Rows that are not clear win over the columns.
                c.setFillColor(rows[static_cast<size_t>(y)].isClear() ? cols[static_cast<size_t>(x)]
                                                                      : rows[static_cast<size_t>(y)]);
                c.fillRect(Rect(static_cast<float>(x), static_cast<float>(y), 1, 1));
            }
    }
    // The scale leaves the pixels alone and sets just the size in points: four columns at scale 2
    // make an image 2 points wide.
    auto image = gfx::Image::fromSurface(s, scale);
    // Drops the reference that came from creating the surface. The image is drawn after this, so
    // it cannot depend on the caller's reference.
    cairo_surface_destroy(s);
    return image;
}

}  // namespace

TEST(Context, ImagesStretchToTheirRect) {
    Color r = Color::red(), g = Color::green(), clear = Color::clear();
    auto image = stripes({r, g}, {clear, clear}, 1);
    auto c = bitmap();
    // Two columns stretched over 40 points give red from x = 10 to 30 and green from 30 to 50.
    c->drawImage(*image, Rect(10, 10, 40, 20));
    EXPECT_EQ(pixelAtPoint(*c, 12, 12), kRed);
    EXPECT_EQ(pixelAtPoint(*c, 48, 28), kGreen);  // sharp to the edge, not faded
    EXPECT_TRUE(pixelAtPoint(*c, 52, 20).isClear());
    EXPECT_TRUE(pixelAtPoint(*c, 20, 32).isClear());
    // Each column is one point wide from x = 60, so red covers 60 to 61, green 61 to 62, and
    // beyond that is clear. Half of 255 is 127.5, hence an alpha near 128.
    c->drawImage(*image, gfx::Point{60, 60}, 0.5f);  // at its own size, half covered
    EXPECT_TRUE(pixelAtPoint(*c, 60.5f, 60.5f).near({255, 0, 0, 128}, 2)) << pixelAtPoint(*c, 60.5f, 60.5f);
    EXPECT_TRUE(pixelAtPoint(*c, 61.5f, 60.5f).near({0, 255, 0, 128}, 2));
    EXPECT_TRUE(pixelAtPoint(*c, 62.5f, 60.5f).isClear());
    c->drawImage(*image, Rect(0, 0, NAN, 10));  // skipped; the context keeps working
    EXPECT_EQ(cairo_status(c->cairo()), CAIRO_STATUS_SUCCESS);
}

TEST(Context, StretchableImagesDrawAsNineSlices) {
    // Columns: two red (the left cap), one green (stretches), two blue (the right cap);
    // rows: the top cap of one blue row, one stretching row, one more blue row below.
    Color r = Color::red(), g = Color::green(), b = Color::blue(), clear = Color::clear();
    auto image = stripes({r, r, g, b, b}, {b, clear, b}, 1)->stretchableImage(2, 1);
    EXPECT_TRUE(image->isStretchable());
    EXPECT_EQ(image->size(), (gfx::Size{5, 3}));
    auto c = bitmap();
    // The caps keep their size and the middle takes the rest: 100 - 2 - 2 = 96 green columns, x =
    // 2 to 97, and 50 - 1 - 1 = 48 rows, y = 1 to 48. Samples lie on both sides of each seam, so a
    // seam off by one pixel fails.
    c->drawImage(*image, Rect(0, 0, 100, 50));
    EXPECT_EQ(pixelAtPoint(*c, 1, 25), kRed);
    EXPECT_EQ(pixelAtPoint(*c, 2, 25), kGreen);
    EXPECT_EQ(pixelAtPoint(*c, 50, 25), kGreen);
    EXPECT_EQ(pixelAtPoint(*c, 97, 25), kGreen);
    EXPECT_EQ(pixelAtPoint(*c, 98, 25), kBlue);
    EXPECT_EQ(pixelAtPoint(*c, 50, 0), kBlue);   // top cap, one row high
    EXPECT_EQ(pixelAtPoint(*c, 50, 1), kGreen);
    EXPECT_EQ(pixelAtPoint(*c, 50, 48), kGreen);
    EXPECT_EQ(pixelAtPoint(*c, 50, 49), kBlue);  // the rest below the stretching row
}

TEST(Context, PatternColoursTileFromTheBaseOriginAtTheImageSizeInPoints) {
    // A 2 × 1 point tile at scale 2 (4 × 2 pixels): red point, then green point.
    Color r = Color::red(), g = Color::green(), clear = Color::clear();
    auto tile = stripes({r, r, g, g}, {clear, clear}, 2);
    auto c = bitmap(20, 10, 2);
    c->setFillColor(Color::pattern(tile));
    c->translateCTM(1, 0);  // moving the drawing does not move the tiles
    // The fill covers x = 1 to 20 of the bitmap, but the tiles count from its corner: red on 0 to
    // 1, green on 1 to 2, red on 2 to 3. Tiles that moved with the matrix would show red at 1.5.
    c->fillRect(Rect(0, 0, 19, 10));
    EXPECT_EQ(pixelAtPoint(*c, 1.5f, 5), kGreen);
    EXPECT_EQ(pixelAtPoint(*c, 2.5f, 5), kRed);
    EXPECT_EQ(pixelAtPoint(*c, 13.5f, 7), kGreen);
    EXPECT_TRUE(pixelAtPoint(*c, 0.5f, 5).isClear());
    c->translateCTM(-1, 0);
    // The opaque tiles have to go first; a half transparent fill on top of them would keep an
    // alpha of 255 instead of the 128 expected below.
    c->clearRect(Rect(0, 0, 20, 10));
    c->setFillColor(Color::pattern(tile).withAlpha(0.5f));
    c->fillRect(Rect(0, 0, 4, 4));
    EXPECT_TRUE(pixelAtPoint(*c, 0.5f, 0.5f).near({255, 0, 0, 128}, 2)) << pixelAtPoint(*c, 0.5f, 0.5f);
    EXPECT_TRUE(pixelAtPoint(*c, 4.5f, 0.5f).isClear());
}

TEST(Context, SnapshotsCopyWhatWasDrawn) {
    auto c = bitmap(10, 10, 2);
    c->setFillColor(Color::red());
    c->fillRect(Rect(0, 0, 10, 10));
    auto image = c->makeImage();
    // Erasing the context after the snapshot shows that the image has pixels of its own; a shared
    // surface would read as clear below.
    c->clearRect(Rect(0, 0, 10, 10));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), (gfx::Size{10, 10}));
    EXPECT_EQ(image->scale(), 2.0f);
    EXPECT_EQ(test::pixelAt(image->surface(), 10, 10), kRed);
}
