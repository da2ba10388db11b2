/*
 * Checks how fonts are found and how text is measured, broken into lines, drawn and cached. A font
 * goes into a TextStyle, TextLayout turns text and style into measured lines, and drawing those
 * into an in-memory bitmap lets the tests read back the bounds and amount of ink. Expectations are
 * mostly bounds or comparisons between two layouts, so they lean little on a face's exact figures.
 * The font map, the layout cache and the main bundle's resources path outlast a single test. The
 * FontMapBundle tests swap that path and map, so they write a map, reload it and then ask for
 * fonts, and the fixture puts the real one back.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/TextLayout.h"
#include "tests/platform/graphics/Pixels.h"
#include "tests/support/TestEnv.h"

using gfx::Font;
using gfx::LineBreakMode;
using gfx::TextAlignment;
using gfx::TextLayout;
using gfx::TextStyle;

namespace {

// The defaults describe a plain label: an empty box, which sets no bounds, and one line. Passing 0
// for lines lifts the line limit, and a box height of 0 leaves the height open while the width
// still binds.
TextStyle style(float size = 17, gfx::Size box = {}, int lines = 1,
                LineBreakMode mode = LineBreakMode::TailTruncation, TextAlignment align = TextAlignment::Left) {
    return TextStyle{Font::named("DINNextLTPro-Regular", size), box, lines, mode, align};
}

// Ink of a text drawn alone in a bitmap.
test::Ink inkOfText(const std::string& text, const TextStyle& s, gfx::Size canvas, float scale = 1) {
    // The canvas is in points but ink is counted in pixels, so at scale 2 a distance of 4 in the
    // ink is 2 points.
    auto c = gfx::Context::makeBitmap(canvas, scale);
    TextLayout::make(text, s)->draw(*c, gfx::Rect({0, 0}, canvas), gfx::Color::whiteColor());
    return test::inkOf(c->targetSurface());
}

}  // namespace

// The names must stay ordered from lightest to heaviest, because each width is compared with the
// one before it.
TEST(Font, TheAppsTypefacesResolveToTheirWeights) {
    const char* names[] = {"DINNextLTPro-UltraLight", "DINNextLTPro-Light", "DINNextLTPro-Regular",
                           "DINNextLTPro-Bold"};
    float lastWidth = 0;
    for (const char* name : names) {
        auto f = Font::named(name, 22);
        // Stops the test here on a null font, since the next lines dereference it.
        ASSERT_TRUE(f) << name;
        EXPECT_EQ(f->fontName(), name);
        // The font keeps the name it was asked by, while the family comes out as that of the face
        // behind it.
        EXPECT_EQ(f->familyName(), "Roboto");
        EXPECT_EQ(f->pointSize(), 22.0f);
        // Heavier weights set the same text wider: each name reaches its own face.
        float w = TextLayout::makeUncached("MMMMMMMM", TextStyle{f, {}, 1})->size().width;
        EXPECT_GT(w, lastWidth) << name;
        lastWidth = w;
    }
    EXPECT_EQ(Font::named("Helvetica", 17), nullptr);
    EXPECT_EQ(Font::named("DINNextLTPro-Medium", 17), nullptr);
}

TEST(Font, SystemFontsDefaultToTheLabelSize) {
    auto regular = Font::systemFont();
    auto bold = Font::boldSystemFont(20);
    ASSERT_TRUE(regular);
    ASSERT_TRUE(bold);
    EXPECT_EQ(regular->pointSize(), 17.0f);
    EXPECT_EQ(bold->pointSize(), 20.0f);
    // The bold font is brought from 20 to 17 points first, so the keys can differ by face alone
    // and not by size.
    EXPECT_NE(regular->key(), bold->withSize(17)->key());
    EXPECT_GT(regular->lineHeight(), 17.0f);
    EXPECT_GT(regular->ascender(), 0.0f);
    // The descender is negative because it is measured upward from the baseline and lies below it.
    EXPECT_LT(regular->descender(), 0.0f);
}

TEST(Font, TheNumberDisplaysFontFileIsReadEveryTime) {
    fnd::LogCapture log;
    auto a = Font::fromBundleFile("DINNextLTPro-UltraLight", "otf", 141);
    auto b = Font::fromBundleFile("DINNextLTPro-UltraLight", "otf", 141);
    ASSERT_TRUE(a);
    ASSERT_TRUE(b);
    // Compares pointers: the same arguments twice give two separate fonts.
    EXPECT_NE(a, b);
    EXPECT_FALSE(a->fileData().empty());
    EXPECT_EQ(&a->withSize(54)->fileData(), &a->fileData());  // sizes share the bytes read
    EXPECT_EQ(a->pointSize(), 141.0f);
    // The file holds the face the ultra-light typeface name gives; the font map places it
    // for the number display's frames, which the ultra-light labels do not share.
    auto named = Font::named("DINNextLTPro-UltraLight", 141);
    EXPECT_EQ(a->familyName(), named->familyName());
    EXPECT_EQ(a->weight(), named->weight());
    EXPECT_NE(a->placement(), named->placement());
    // Checked before the failing call below, as the capture keeps gathering lines; the single line
    // counted after it then belongs to the missing file.
    EXPECT_TRUE(log.lines().empty());

    EXPECT_EQ(Font::fromBundleFile("NoSuchFont", "otf", 20), nullptr);
    EXPECT_EQ(log.lines().size(), 1u);
}

TEST(Text, ASingleLineMeasuresInWholePoints) {
    auto layout = TextLayout::make("PROMILLE", style(17));
    gfx::Size s = layout->size();
    EXPECT_GT(s.width, 40.0f);
    EXPECT_EQ(s.width, std::ceil(s.width));
    // The small amount taken off keeps float error from adding a point: a height of 20.0004 should
    // measure 20, where a bare ceil would give 21.
    EXPECT_EQ(s.height, std::ceil(Font::named("DINNextLTPro-Regular", 17)->lineHeight() - 1e-3f));
    EXPECT_EQ(layout->lineCount(), 1);
    // Empty text measures zero in both directions, not zero wide and one line high.
    EXPECT_EQ(TextLayout::make("", style())->size(), (gfx::Size{}));
    EXPECT_EQ(TextLayout::make("x", TextStyle{})->size(), (gfx::Size{}));  // no font: nothing
}

TEST(Text, LinesBreakWrapAndTruncateAsLabelsDo) {
    const std::string longText = "VECKANS STANDARDGLAS RÄKNAS FRÅN DINA DRYCKER";
    float lineH = TextLayout::make("A", style())->size().height;
    // A negative count is a lower bound, used where the exact number of lines depends on the
    // face's widths: -3 means three or more. A maxWidth of 0 skips the width check. In the case
    // limited by height, the box holds three lines and 2 points more, which is too little for a
    // fourth.
    struct Case {
        const char* what;
        std::string text;
        TextStyle s;
        int lines;  // negative: at least that many
        float maxWidth;
    } cases[] = {
        {"newline breaks even unbounded", "EN\nTVÅ\nTRE", style(17, {}, 0), 3, 0},
        {"one line keeps the first", "EN\nTVÅ", style(17, {}, 1), 1, 0},
        {"tail truncation stays in the box", longText, style(17, {100, 0}, 1), 1, 100},
        {"wrapping fills the box width", longText, style(17, {100, 0}, 0, LineBreakMode::WordWrap), -3, 100},
        {"line limit", longText, style(17, {100, 0}, 2), 2, 100},
        {"only whole lines that fit the height", longText, style(17, {100, lineH * 3 + 2}, 0), 3, 100},
        {"a box of any size is unbounded", "EN\nTVÅ", style(17, {FLT_MAX, FLT_MAX}, 0), 2, 0},
        {"a long word breaks between characters", "STANDARDGLASRÄKNING", style(17, {60, 0}, 0), -2, 60},
    };
    for (const auto& k : cases) {
        auto layout = TextLayout::make(k.text, k.s);
        if (k.lines < 0) {
            EXPECT_GE(layout->lineCount(), -k.lines) << k.what;
        } else {
            EXPECT_EQ(layout->lineCount(), k.lines) << k.what;
        }
        if (k.maxWidth > 0) {
            EXPECT_LE(layout->size().width, k.maxWidth) << k.what;
        }
        // The slack of a point takes up rounding, since lineH is itself a height rounded up and is
        // multiplied here.
        EXPECT_NEAR(layout->size().height, std::ceil(lineH * layout->lineCount()), 1.0f) << k.what;
        // What is drawn stays within the measured size.
        auto ink = inkOfText(k.text, k.s, {200, 200});
        // The bitmap has scale 1, so ink pixels and layout points can be compared directly; the
        // extra 1 below leaves room for softened edges.
        EXPECT_GT(ink.count, 0) << k.what;
        EXPECT_LE(ink.maxX, static_cast<int>(layout->size().width) + 1) << k.what;
        EXPECT_LE(ink.maxY, static_cast<int>(layout->size().height) + 1) << k.what;
    }
}

TEST(Text, TruncationShowsAnEllipsis) {
    // The truncated text is the start of the text plus "…": narrower than the whole, and
    // the same ink as the start at its left.
    auto whole = TextLayout::make("DRYCKER OCH GLAS", style(17));
    auto cut = TextLayout::make("DRYCKER OCH GLAS", style(17, {80, 0}));
    auto head = TextLayout::make("DRYCKER OCH GLAS", style(17, {80, 0}, 1, LineBreakMode::HeadTruncation));
    EXPECT_GT(whole->size().width, 80.0f);
    EXPECT_LE(cut->size().width, 80.0f);
    // The lower bound shows that a good part of the text is kept, not just the ellipsis.
    EXPECT_GT(cut->size().width, 40.0f);
    EXPECT_LE(head->size().width, 80.0f);
    auto clip = TextLayout::make("DRYCKER OCH GLAS", style(17, {80, 0}, 1, LineBreakMode::Clip));
    // A clipped line is cut at the box edge, so it measures exactly the box width, whereas a
    // truncated one may end short of it.
    EXPECT_EQ(clip->size().width, 80.0f);
}

TEST(Text, AlignmentPlacesLinesInTheRect) {
    // Here expectedLeft is a code for the formula below, not a coordinate: 0 is the left edge, 1
    // centred, 2 against the right edge.
    struct Case {
        TextAlignment align;
        int expectedLeft;
    } cases[] = {{TextAlignment::Left, 0}, {TextAlignment::Center, 1}, {TextAlignment::Right, 2}};
    // Measured once with left alignment. The box is unbounded, so the 200-point rect given when
    // drawing is what the lines are aligned in.
    auto width = TextLayout::make("ÖL", style(20))->size().width;
    for (const auto& k : cases) {
        auto ink = inkOfText("ÖL", style(20, {}, 1, LineBreakMode::TailTruncation, k.align), {200, 40});
        // For a text 30 wide this gives 0, 85 and 170. The tolerance of 3 covers the blank space
        // beside the glyphs and the width's rounding to whole points.
        float expected = k.expectedLeft == 0 ? 0 : k.expectedLeft == 1 ? (200 - width) / 2 : 200 - width;
        EXPECT_NEAR(ink.minX, expected, 3.0f) << static_cast<int>(k.align);
    }
}

TEST(Text, SwedishLettersAndPerMilleHaveGlyphs) {
    for (const char* text : {"Å", "Ä", "Ö", "å", "ä", "ö", "‰", "0,35‰", "…"}) {
        for (const char* face : {"DINNextLTPro-UltraLight", "DINNextLTPro-Regular", "DINNextLTPro-Bold"}) {
            TextStyle s{Font::named(face, 40), {}, 1};
            EXPECT_EQ(TextLayout::make(text, s)->unknownGlyphCount(), 0) << text << " " << face;
        }
    }
    // The ring and the dots are drawn: above the plain letter's ink.
    TextStyle s = style(40);
    // Drawn at scale 2 so the marks are well resolved. Y grows downward, so a smaller minY is
    // higher, and the 4 pixels asked for below are 2 points.
    auto a = inkOfText("A", s, {60, 60}, 2), ring = inkOfText("Å", s, {60, 60}, 2);
    auto o = inkOfText("O", s, {60, 60}, 2), dots = inkOfText("Ö", s, {60, 60}, 2);
    EXPECT_LT(ring.minY, a.minY - 4);
    EXPECT_LT(dots.minY, o.minY - 4);
    // The per mille sign has one ring more than the percent sign, so it must leave more ink; a
    // fallback to the percent sign would show here.
    EXPECT_GT(inkOfText("‰", s, {60, 60}, 2).count, inkOfText("%", s, {60, 60}, 2).count);
}

TEST(Text, TextIsDrawnInItsColourFromTheTopOfTheRect) {
    auto c = gfx::Context::makeBitmap({100, 60}, 1);
    auto layout = TextLayout::make("I", style(40));
    c->saveGState();
    c->translateCTM(0, 10);  // the number display draws 10 points lower this way
    layout->draw(*c, gfx::Rect(0, 0, 100, 60), gfx::Color::red());
    c->restoreGState();
    auto ink = test::inkOf(c->targetSurface());
    // The capital's top lies about (ascent − cap height) below the line's top.
    auto plain = inkOfText("I", style(40), {100, 60});
    // Both bitmaps have the same size and scale 1, so moving the context by 10 points must move
    // the ink by exactly 10 pixels.
    EXPECT_EQ(ink.minY, plain.minY + 10);
    // The middle of the ink of an "I" lies inside its stem, away from softened edges, so the pixel
    // can be compared with pure red.
    int x = (ink.minX + ink.maxX) / 2, y = (ink.minY + ink.maxY) / 2;
    EXPECT_EQ(test::pixelAt(c->targetSurface(), x, y), test::kRed);
}

TEST(Text, TurnedContextsDrawTheSameTextInPlace) {
    // A transform that is not a plain scale draws outlines instead of the kept rendering;
    // both put the text in the same place.
    for (float scale : {1.0f, 2.0f}) {
        auto plain = gfx::Context::makeBitmap({120, 40}, scale);
        auto turned = gfx::Context::makeBitmap({120, 40}, scale);
        // One layout serves both contexts, so a difference in the ink can come only from how it is
        // drawn.
        auto layout = TextLayout::make("Åtta ÖL", style(20, {}, 1, LineBreakMode::TailTruncation, TextAlignment::Center));
        layout->draw(*plain, gfx::Rect(0, 5, 120, 30), gfx::Color::whiteColor());
        // Pi has no exact float value, so the sine of this angle is tiny but not zero and the
        // matrix keeps small off-diagonal terms.
        turned->rotateCTM(2 * std::numbers::pi_v<float>);  // a full turn, but not exactly the identity
        layout->draw(*turned, gfx::Rect(0, 5, 120, 30), gfx::Color::whiteColor());
        auto a = test::inkOf(plain->targetSurface()), b = test::inkOf(turned->targetSurface());
        EXPECT_NEAR(a.minX, b.minX, 1) << scale;
        EXPECT_NEAR(a.maxX, b.maxX, 1) << scale;
        EXPECT_NEAR(a.minY, b.minY, 1) << scale;
        EXPECT_NEAR(a.maxY, b.maxY, 1) << scale;
        EXPECT_NEAR(a.count, b.count, a.count / 10) << scale;
    }
}

TEST(Text, ClippedLinesEndAtTheRect) {
    auto s = style(17, {60, 0}, 1, LineBreakMode::Clip);
    auto ink = inkOfText("STANDARDGLAS PER VECKA", s, {60, 30});
    // The bitmap above is itself 60 wide and would cut the text anyway. This one is 200 wide, so
    // ink ending by 60 shows that the rect does the cutting.
    auto c = gfx::Context::makeBitmap({200, 30}, 1);
    TextLayout::make("STANDARDGLAS PER VECKA", s)->draw(*c, gfx::Rect(0, 0, 60, 30), gfx::Color::whiteColor());
    EXPECT_LE(test::inkOf(c->targetSurface()).maxX, 60);
    // Guards against passing for the wrong reason: the text must run nearly to the edge, not stop
    // early.
    EXPECT_GT(ink.maxX, 50);
}

TEST(Text, ARectOutsideTheNumbersDrawsNothingAndBreaksNothing) {
    auto c = gfx::Context::makeBitmap({50, 50}, 2);
    // Cairo keeps a context in its error state once a bad value has put it there, and later
    // drawing on it does nothing. That is why the test goes on to fill a rect and read the status.
    TextLayout::make("ÖL", style(17))->draw(*c, gfx::Rect(NAN, 0, 50, 50), gfx::Color::whiteColor());
    TextLayout::make("ÖL", style(17))->draw(*c, gfx::Rect(0, INFINITY, 50, 50), gfx::Color::whiteColor());
    EXPECT_EQ(test::inkOf(c->targetSurface()).count, 0);
    c->setFillColor(gfx::Color::red());
    c->fillRect(gfx::Rect(0, 0, 5, 5));
    EXPECT_EQ(cairo_status(c->cairo()), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(test::pixelAt(c->targetSurface(), 2, 2), test::kRed);
}

TEST(Text, DrawingTextLeavesTheCallersPathAlone) {
    auto c = gfx::Context::makeBitmap({100, 60}, 1);
    c->setStrokeColor(gfx::Color::red());
    c->setLineWidth(2);
    c->beginPath();
    // Leaves a path open with its current point at the left. If drawing the text moved that point
    // or cleared the path, the line added afterwards would start elsewhere.
    c->moveToPoint(0, 50);
    TextLayout::make("ÅÄÖ", style(17))->draw(*c, gfx::Rect(10, 0, 90, 30), gfx::Color::whiteColor());
    c->addLineToPoint(100, 50);
    c->strokePath();
    // A 2-point line centred on y = 50 covers pixel rows 49 and 50 fully, so this pixel is pure
    // red without blending.
    EXPECT_EQ(test::pixelAt(c->targetSurface(), 50, 50), test::kRed);
    EXPECT_TRUE(test::pixelAt(c->targetSurface(), 50, 40).isClear());  // no line from the text's end
}

TEST(Text, InvalidUTF8IsDrawnWithReplacementsAndLoggedOnce) {
    fnd::LogCapture log;
    // In UTF-8, C5 opens a two-byte sequence that "L" cannot complete, so that byte alone is
    // replaced and the "L" stays; FF is never valid. Building uncached keeps the outcome
    // independent of layouts left by other tests.
    auto layout = TextLayout::makeUncached("\xC5L \xFF", style(17));
    EXPECT_EQ(log.lines().size(), 1u);
    // EF BF BD is the UTF-8 form of U+FFFD, the replacement character, here once for each bad
    // byte.
    EXPECT_EQ(layout->text(), "\xEF\xBF\xBDL \xEF\xBF\xBD");
    EXPECT_GT(layout->size().width, 0.0f);
}

TEST(Text, LayoutsAreCachedByTextAndStyle) {
    // Layouts left by earlier tests would upset the exact count at the end.
    TextLayout::clearCache();
    auto a = TextLayout::make("0,00", style(141));
    // Compares pointers: a second request with equal text and style returns the same layout
    // object.
    EXPECT_EQ(a, TextLayout::make("0,00", style(141)));
    EXPECT_NE(a, TextLayout::make("0,01", style(141)));
    EXPECT_NE(a, TextLayout::make("0,00", style(140)));
    // Alignment counts as part of the style even here, where the unbounded box makes both layouts
    // the same size.
    EXPECT_NE(a, TextLayout::make("0,00", style(141, {}, 1, LineBreakMode::TailTruncation, TextAlignment::Center)));
    // Four entries: the first layout, the other text, the other size and the other alignment. The
    // repeated request adds none.
    EXPECT_EQ(TextLayout::cacheSize(), 4u);
}

TEST(Text, TheNumberDisplaysWidestTextsFitOnOneLine) {
    // The counter (141 points, as wide as the screen) and the ruler pickers' displays
    // (54 points, 260 wide) wrap their text; their widest texts must stay on one line.
    struct Case {
        float size, width;
        const char* text;
    } cases[] = {
        {141, 320, "0,00"}, {141, 320, "0.00"}, {141, 320, ">0,8"}, {141, 320, "0,79"},
        {54, 260, "KVINNA"}, {54, 260, "220 kg"}, {54, 260, "220 cm"}, {54, 260, "120 år"},
        {54, 260, "100 cl"}, {54, 260, "100,0 %"}, {54, 260, "ÅLDER"},
    };
    for (const auto& k : cases) {
        // With no line limit and word wrapping, a text too wide would go on to a second line, so a
        // count of 1 proves that it fits.
        TextStyle s{Font::fromBundleFile("DINNextLTPro-UltraLight", "otf", k.size), {k.width, 0}, 0,
                    LineBreakMode::WordWrap, TextAlignment::Center};
        ASSERT_TRUE(s.font);
        EXPECT_EQ(TextLayout::make(k.text, s)->lineCount(), 1) << k.text;
    }
}

namespace {

// A bundle whose font map the test writes, read afresh; the real one comes back after.
class FontMapBundle : public ::testing::Test {
protected:
    // Remembers the real path before replacing it and starts from an empty folder, so files of an
    // earlier run cannot leak in. The map is not reloaded here: a test writes its own fonts.json
    // first and then calls reloadFontMap itself.
    void SetUp() override {
        saved_ = fnd::Bundle::main().resourcesPath();
        root_ = test::home() / "font-bundle";
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_ / "fonts");
        fnd::Bundle::main().setResourcesPath(root_);
    }
    // GoogleTest runs this even after a failed ASSERT in the test body. The path must go back
    // before the reload, which reads the map from there; clearing the cache then drops layouts
    // made with the test's fonts.
    void TearDown() override {
        fnd::Bundle::main().setResourcesPath(saved_);
        Font::reloadFontMap();
        TextLayout::clearCache();
    }
    // The path is relative to the test's folder. The temporary stream closes at the end of the
    // statement, so the file is complete by the time a reload reads it.
    void write(const std::string& rel, const std::string& text) {
        std::ofstream(root_ / rel, std::ios::binary) << text;
    }
    std::filesystem::path root_, saved_;
};

}  // namespace

TEST_F(FontMapBundle, MissingOrDamagedFontFilesGiveNoFontAndOneLineEach) {
    const std::string roboto = "/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Bold.ttf";
    // Needs Roboto installed at this path; copy_file throws if it is missing, which fails the
    // test.
    std::filesystem::copy_file(roboto, root_ / "fonts" / "Own-Bold.ttf");
    write("fonts/broken.ttf", "not a font");
    write("fonts/fonts.json", R"({
      "typefaces": {"Own-Bold": "Own-Bold.ttf", "Gone": "/nowhere/Gone.ttf", "Broken": "broken.ttf"},
      "files": {"Gone.otf": "/nowhere/Gone.ttf", "Broken.otf": "broken.ttf"}
    })");
    {
        // A capture in its own block keeps the reload's lines apart from those counted for the
        // font files further down.
        fnd::LogCapture log;
        Font::reloadFontMap();
        // The map also lists two bad entries under "files", but they add nothing at this point;
        // each is reported when fromBundleFile asks for it.
        EXPECT_EQ(log.lines().size(), 2u);  // the two typefaces that cannot be read
    }
    ASSERT_TRUE(Font::named("Own-Bold", 17));  // a path relative to the fonts folder
    EXPECT_EQ(TextLayout::make("ÅÄÖ", TextStyle{Font::named("Own-Bold", 17), {}, 1})->unknownGlyphCount(), 0);
    EXPECT_EQ(Font::named("Gone", 17), nullptr);
    EXPECT_EQ(Font::named("Broken", 17), nullptr);
    EXPECT_EQ(Font::systemFont(), nullptr);  // this map names none
    for (const char* name : {"Gone", "Broken"}) {
        fnd::LogCapture log;
        EXPECT_EQ(Font::fromBundleFile(name, "otf", 54), nullptr) << name;
        EXPECT_EQ(log.lines().size(), 1u) << name;
    }
}

TEST_F(FontMapBundle, ADamagedFontMapLeavesNoFontsAndSaysSo) {
    // The JSON ends right after a key, so it cannot be parsed at all.
    write("fonts/fonts.json", "{ \"typefaces\": ");
    fnd::LogCapture log;
    Font::reloadFontMap();
    EXPECT_EQ(log.lines().size(), 1u);
    // The real map has this name, so null shows that a failed reload does not leave the former map
    // in use.
    EXPECT_EQ(Font::named("DINNextLTPro-Regular", 17), nullptr);
    // A null font in the style gives an empty layout instead of a crash, so callers may pass on
    // the result of a failed lookup.
    EXPECT_EQ(TextLayout::make("ÖL", TextStyle{Font::named("DINNextLTPro-Regular", 17), {}, 1})->size(), gfx::Size{});
}

TEST_F(FontMapBundle, AFacesPlacementRaisesOrScalesItsGlyphsWhereverTheFaceIsDrawn) {
    const std::string roboto = "/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Regular.ttf";
    // The raw string is closed and reopened around each path to splice it in. The typefaces share
    // one file, so whatever differs between them comes from their placement.
    write("fonts/fonts.json", R"({
      "typefaces": {
        "Plain": ")" + roboto + R"(",
        "Raised": {"file": ")" + roboto + R"(", "baselineShift": 0.25},
        "Lowered": {"file": ")" + roboto + R"(", "baselineShift": -0.1},
        "Larger": {"file": ")" + roboto + R"(", "sizeFactor": 1.5}
      },
      "files": {"Raised.otf": {"file": ")" + roboto + R"(", "baselineShift": 0.25}}
    })");
    Font::reloadFontMap();
    // Looks the font up at each call, so it gives this map's faces only after the reload above.
    auto face = [](const char* name) { return TextStyle{Font::named(name, 40), {}, 1}; };
    // Drawn with room all round, at scale 2.
    auto inkOf = [](const TextStyle& s) {
        // The text's rect starts 30 points down, so a raise of 10 points is not cut off at the top
        // of the bitmap.
        auto c = gfx::Context::makeBitmap({200, 140}, 2);
        TextLayout::make("ÅgX", s)->draw(*c, gfx::Rect(10, 30, 180, 100), gfx::Color::whiteColor());
        return test::inkOf(c->targetSurface());
    };
    ASSERT_TRUE(face("Plain").font && face("Raised").font && face("Lowered").font && face("Larger").font);
    const auto plain = TextLayout::make("ÅgX", face("Plain"));
    const auto plainInk = inkOf(face("Plain"));

    // Shifts are in ems of the size asked for: 10 points up, 4 down at 40 points; what the
    // text measures stays, so labels centre and size it as before.
    struct Case {
        const char* name;
        float raise;
    } shifted[] = {{"Raised", 10}, {"Lowered", -4}};
    for (const auto& k : shifted) {
        SCOPED_TRACE(k.name);
        const auto layout = TextLayout::make("ÅgX", face(k.name));
        EXPECT_EQ(layout->size(), plain->size());
        EXPECT_EQ(layout->lineCount(), 1);
        // The baseline is measured downward from the top, so a raise is subtracted: 10 less for
        // Raised, and 4 more for Lowered, whose raise is -4.
        EXPECT_FLOAT_EQ(layout->firstBaseline(), plain->firstBaseline() - k.raise);
        const auto ink = inkOf(face(k.name));
        // The shifts come to 20 pixels up and 8 down. Being whole pixels, they leave the edges
        // softened in the same way, so the amount of ink can match exactly.
        EXPECT_EQ(ink.count, plainInk.count);
        // Two pixels to a point: Raised has its top 20 pixels higher, Lowered 8 pixels lower.
        EXPECT_EQ(ink.minY, plainInk.minY - static_cast<int>(2 * k.raise));
        EXPECT_EQ(ink.maxY, plainInk.maxY - static_cast<int>(2 * k.raise));
        EXPECT_EQ(ink.minX, plainInk.minX);
    }

    // A size factor draws and measures the face larger; the font keeps the size it was asked.
    auto larger = Font::named("Larger", 40);
    EXPECT_EQ(larger->pointSize(), 40.0f);
    EXPECT_EQ(larger->withSize(20)->pointSize(), 20.0f);
    EXPECT_NEAR(larger->lineHeight(), 1.5f * Font::named("Plain", 40)->lineHeight(), 0.01f);
    // Both widths are rounded to whole points before the comparison, hence the slack of a point.
    EXPECT_NEAR(TextLayout::make("ÅgX", face("Larger"))->size().width, 1.5f * plain->size().width, 1.0f);
    // Asked for at 20 with a factor of 1.5, the face is laid out at 30 points, so the sizes must
    // agree exactly with the plain face at 30.
    EXPECT_EQ(TextLayout::make("ÅgX", TextStyle{larger->withSize(20), {}, 1})->size(),
              TextLayout::make("ÅgX", TextStyle{Font::named("Plain", 30), {}, 1})->size());

    // A font file the map names takes the map's placement too, at every size it is made in.
    auto file = Font::fromBundleFile("Raised", "otf", 40);
    ASSERT_TRUE(file);
    // A shift of 0.25 em is 10 points at size 40 and 20 points at size 80, so withSize must work
    // the offset out anew rather than copy it.
    EXPECT_FLOAT_EQ(file->baselineOffset(), 10.0f);
    EXPECT_FLOAT_EQ(file->withSize(80)->baselineOffset(), 20.0f);
    EXPECT_EQ(inkOf(TextStyle{file, {}, 1}).minY, plainInk.minY - 20);
}

TEST_F(FontMapBundle, APlacementOutOfReachOrAnEntryWithoutAFileIsSaidOnceAndLeftOut) {
    const std::string roboto = "/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Regular.ttf";
    // Each entry has one fault: a shift of 3 ems, a factor of zero, a factor that is text, and no
    // file at all. That makes the four log lines below one per entry.
    write("fonts/fonts.json", R"({
      "typefaces": {
        "FarUp": {"file": ")" + roboto + R"(", "baselineShift": 3},
        "Tiny": {"file": ")" + roboto + R"(", "sizeFactor": 0},
        "Wordy": {"file": ")" + roboto + R"(", "sizeFactor": "big"},
        "NoFile": {"baselineShift": 0.1}
      }
    })");
    fnd::LogCapture log;
    Font::reloadFontMap();
    EXPECT_EQ(log.lines().size(), 4u);
    // The faces stand, as the map would have them without the bad value.
    for (const char* name : {"FarUp", "Tiny", "Wordy"}) {
        auto f = Font::named(name, 40);
        ASSERT_TRUE(f) << name;
        // The bad value was the entry's sole placement setting, so what remains equals a default
        // FontPlacement.
        EXPECT_EQ(f->placement(), gfx::FontPlacement{}) << name;
    }
    // Without a file there is no face to fall back on, so this entry is dropped whole, unlike the
    // three above.
    EXPECT_EQ(Font::named("NoFile", 40), nullptr);
}
