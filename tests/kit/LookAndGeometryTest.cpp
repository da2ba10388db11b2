/*
 * Checks small free helpers and value classes by calling them directly and comparing exact
 * results: grades, date text, colours, fonts, view geometry, snapshots, sounds and loading items.
 * Where many inputs share one check, a local array of cases feeds a single loop, often with the
 * case added to the failure text. The tests do not depend on each other's order. The date test
 * relies on the locale and time zone of the process, and the snapshot test changes the scale of
 * the shared main screen.
 */
#include <gtest/gtest.h>

#include <cairo.h>

#include <cmath>
#include <limits>
#include <memory>

#include "kit/LoadingItem.h"
#include "kit/SoundCall.h"
#include "kit/UIColorTQ.h"
#include "kit/UIFontTQ.h"
#include "kit/UIViewTornsval.h"
#include "kit/Utilities.h"
#include "platform/audio/SoundRecorder.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"

namespace {

using gfx::Rect;

// A value on a bound belongs to the higher grade: 0.0999f gives 1 and 0.1f gives 2. Grade 7 starts
// at 0.6f and also takes whatever fits no range: negative numbers, NaN and infinity. Negative zero
// compares equal to zero, so it stays in grade 1 while -0.01f lands in 7.
TEST(Grade, FollowsTheTableWithItsMixedPrecisionBounds) {
    struct Case {
        float value;
        int grade;
    } cases[] = {
        {0.0f, 1},   {-0.0f, 1},  {0.0999f, 1}, {0.1f, 2},  {0.15f, 2}, {0.2f, 3},   {0.3f, 4},
        {0.4f, 5},   {0.4999f, 5}, {0.5f, 6},   {0.5999f, 6}, {0.6f, 7}, {-0.01f, 7}, {2.5f, 7},
        {std::numeric_limits<float>::quiet_NaN(), 7}, {std::numeric_limits<float>::infinity(), 7},
    };
    for (const auto& c : cases) EXPECT_EQ(Utilities::gradeForAlcholol(c.value), c.grade) << c.value;
}

// Dates count seconds from 2001-01-01 UTC. Up to 2027 that is 26 years with six leap days, 9496
// days, and 9496 * 86400 + 43200 = 820497600, which is noon.
TEST(DateLine, IsWeekdayDayAndMonthInTheCurrentLocale) {
    // 2027-01-01 12:00 UTC is a Friday; the tests run in sv_SE, Europe/Stockholm. Late on
    // 31 December UTC it is already the new year in Stockholm.
    EXPECT_EQ(Utilities::stringFromDate(fnd::Date(820497600.0)), "fredag 01 januari");
    // Thirty days are four weeks and two days, so Friday goes back to Wednesday. The 2nd also
    // shows that the day keeps its leading zero.
    EXPECT_EQ(Utilities::stringFromDate(fnd::Date(820497600.0 - 30 * 86400.0)), "onsdag 02 december");
    // 12.5 hours before noon is 23:30 UTC on 31 December, which is 00:30 on 1 January in
    // Stockholm.
    EXPECT_EQ(Utilities::stringFromDate(fnd::Date(820497600.0 - 12.5 * 3600.0)), "fredag 01 januari");
}

TEST(Colours, HaveTheirComponents) {
    struct Case {
        gfx::Color colour;
        float r, g, b, a;
    } cases[] = {
        {tqRedColor(), 0.988f, 0.239f, 0.259f, 1.0f},
        {tqGreenColor(), 0.129f, 0.745f, 0.475f, 1.0f},
        {tqLightGreenColor(), 0.129f, 0.745f, 0.475f, 0.7f},
    };
    // Components are compared exactly, so a colour that went through 8-bit channels would fail:
    // 0.988 would become 252/255, about 0.98824.
    for (const auto& c : cases) {
        EXPECT_EQ(c.colour.space(), gfx::Color::Space::RGB);
        EXPECT_EQ(c.colour.redComponent(), c.r);
        EXPECT_EQ(c.colour.greenComponent(), c.g);
        EXPECT_EQ(c.colour.blueComponent(), c.b);
        EXPECT_EQ(c.colour.alpha(), c.a);
    }
    // Kept out of the table because this colour lives in the gray space, while the loop demands
    // RGB.
    EXPECT_EQ(tqMarkerColor(), gfx::Color::white(1.0f, 0.4f));
    EXPECT_EQ(tqMarkerColor().space(), gfx::Color::Space::Gray);
}

TEST(Fonts, FourWeightsResolveAtTheAskedSize) {
    struct Case {
        gfx::FontPtr font;
        const char* name;
    } cases[] = {
        {tqUltraLightFont(141), "DINNextLTPro-UltraLight"},
        {tqLightFont(141), "DINNextLTPro-Light"},
        {tqRegularFont(141), "DINNextLTPro-Regular"},
        {tqBoldFont(141), "DINNextLTPro-Bold"},
    };
    for (const auto& c : cases) {
        // A null font ends the test here, before the lines below dereference it.
        ASSERT_NE(c.font, nullptr) << c.name;
        // Comparing the resolved name catches a substitute typeface, which a null check alone
        // would let through.
        EXPECT_EQ(c.font->fontName(), c.name);
        EXPECT_EQ(c.font->pointSize(), 141.0f);
    }
}

// The start frame has its right edge at 40 and its bottom at 60. Edge and centre setters move the
// view and keep its size: right 100 gives x = 100 - 30 = 70, and centre x 100 gives 100 - 15 = 85.
// Width and height setters keep the origin instead.
TEST(FrameAccessors, EachSetterKeepsTheRestOfTheFrame) {
    struct Case {
        const char* what;
        void (*change)(ui::View&);
        Rect expected;
    } cases[] = {
        {"setRight", [](ui::View& v) { setRight(v, 100); }, Rect(70, 20, 30, 40)},
        {"setBottom", [](ui::View& v) { setBottom(v, 100); }, Rect(10, 60, 30, 40)},
        {"setLeft", [](ui::View& v) { setLeft(v, 5); }, Rect(5, 20, 30, 40)},
        {"setTop", [](ui::View& v) { setTop(v, -19); }, Rect(10, -19, 30, 40)},
        {"setWidth", [](ui::View& v) { setWidth(v, 50); }, Rect(10, 20, 50, 40)},
        {"setHeight", [](ui::View& v) { setHeight(v, 0); }, Rect(10, 20, 30, 0)},
        {"setSize", [](ui::View& v) { setSize(v, gfx::Size{4, 6}); }, Rect(10, 20, 4, 6)},
        {"setOrigin", [](ui::View& v) { setOrigin(v, gfx::Point{1, 2}); }, Rect(1, 2, 30, 40)},
        {"setCenterX", [](ui::View& v) { setCenterX(v, 100); }, Rect(85, 20, 30, 40)},
        {"setCenterY", [](ui::View& v) { setCenterY(v, 100); }, Rect(10, 80, 30, 40)},
    };
    for (const auto& c : cases) {
        // A new view for each case, so that one setter's change does not leak into the next
        // expectation.
        auto view = std::make_shared<ui::View>(Rect(10, 20, 30, 40));
        c.change(*view);
        EXPECT_EQ(view->frame(), c.expected) << c.what;
    }
    auto view = std::make_shared<ui::View>(Rect(10, 20, 30, 40));
    EXPECT_EQ(right(*view), 40);
    EXPECT_EQ(bottom(*view), 60);
    EXPECT_EQ(centerX(*view), 25);
    EXPECT_EQ(centerY(*view), 40);
}

TEST(Centring, RoundsHalvesAwayFromZeroAndTreatsNoSuperviewAsZeroSize) {
    auto parent = std::make_shared<ui::View>(Rect(0, 0, 320, 480));
    auto child = std::make_shared<ui::View>(Rect(7, 9, 51, 21));
    parent->addSubview(child);
    // Only x may change here; y stays 9 until the vertical call. (320 - 51) / 2 is 134.5, and (480
    // - 21) / 2 is 229.5.
    centerHorizontallyInSuperview(*child);
    EXPECT_EQ(child->frame(), Rect(135, 9, 51, 21));  // round(134.5)
    centerVerticallyInSuperview(*child);
    EXPECT_EQ(child->frame(), Rect(135, 230, 51, 21));  // round(229.5)

    auto orphan = std::make_shared<ui::View>(Rect(3, 3, 51, 21));
    // With no superview the available size counts as zero, so x is (0 - 51) / 2 = -25.5. Rounding
    // by floor(x + 0.5) would give -25 rather than the expected -26.
    centerInSuperview(*orphan);
    EXPECT_EQ(orphan->frame(), Rect(-26, -11, 51, 21));  // round(-25.5), round(-10.5)
}

TEST(RemoveAllSubviews, RemovesEveryOneAndToleratesNone) {
    auto parent = std::make_shared<ui::View>(Rect(0, 0, 10, 10));
    removeAllSubviews(*parent);
    for (int i = 0; i < 3; ++i) parent->addSubview(std::make_shared<ui::View>());
    // Holding this child keeps it alive past the removal, so its superview link can still be read.
    auto kept = parent->subviews().front();
    removeAllSubviews(*parent);
    EXPECT_TRUE(parent->subviews().empty());
    EXPECT_EQ(kept->superview(), nullptr);
}

TEST(Snapshot, DrawsTheViewAtScreenScaleAndIsTransparentElsewhere) {
    // The main screen is shared with the other tests, so its scale is remembered here and set
    // again on the last line.
    const float previousScale = ui::Screen::mainScreen().scale();
    ui::Screen::mainScreen().setScale(2);
    auto view = std::make_shared<ui::View>(Rect(50, 50, 20, 10));  // in no window
    auto inner = std::make_shared<ui::View>(Rect(0, 0, 10, 10));
    // Only the left half of the view is painted. At scale 2 that is pixels 0 to 19 of 40, so x = 5
    // falls inside and x = 30 outside. The view's own origin of (50, 50) must not shift the
    // picture.
    inner->setBackgroundColor(gfx::Color::rgb(1, 0, 0));
    view->addSubview(inner);
    auto image = renderAsImage(*view);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->size(), (gfx::Size{20, 10}));
    EXPECT_EQ(image->scale(), 2.0f);
    EXPECT_EQ(image->pixelWidth(), 40);
    cairo_surface_t* s = image->surface();
    // Cairo requires a flush before the surface memory is read directly.
    cairo_surface_flush(s);
    auto pixel = [&](int x, int y) {
        // The stride is in bytes and may exceed the row's pixels, so the row offset is added to
        // the byte pointer before the cast; x then counts whole 32-bit pixels with alpha in the
        // top byte.
        return reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(s) +
                                                 y * cairo_image_surface_get_stride(s))[x];
    };
    EXPECT_EQ(pixel(5, 5), 0xFFFF0000u);   // opaque red
    EXPECT_EQ(pixel(30, 5), 0x00000000u);  // nothing drawn: transparent
    ui::Screen::mainScreen().setScale(previousScale);
}

TEST(SoundCall, PlaysOnceCentredAtNormalPitch) {
    // Must exist before the sound is played, since the plays are read back from it.
    audio::SoundRecorder recorder;
    playEffectVolume("klick.caf", 0.01f);
    ASSERT_EQ(recorder.plays().size(), 1u);
    const auto& play = recorder.plays().front();
    EXPECT_EQ(play.fileName, "klick.caf");
    EXPECT_EQ(play.volume, 0.01f);
    EXPECT_EQ(play.pitch, 1.0f);
    EXPECT_EQ(play.pan, 0.0f);
    EXPECT_FALSE(play.loop);
}

TEST(LoadingItem, DefaultsAndIdentity) {
    auto plain = LoadingItem::item();
    EXPECT_EQ(plain->text(), "<Text>");
    EXPECT_EQ(plain->style(), LoadingItem::InScreen);
    // Equal text and style still give two separate objects; the check below compares pointers, not
    // contents.
    auto a = LoadingItem::itemWithTextStyle("Laddar", 1), b = LoadingItem::itemWithTextStyle("Laddar", 1);
    EXPECT_NE(a, b);
    EXPECT_EQ(a->style(), 1);
}

}  // namespace
