#include <gtest/gtest.h>

#include <cairo.h>

#include <memory>
#include <vector>

#include "platform/graphics/Context.h"
#include "platform/ui/ScrollView.h"
#include "tests/platform/ui/core/Offscreen.h"

namespace {

using uitest::Offscreen;

// A long strip of stripes, 10 points each, in colours numbered from `first`; it notes the
// rects it is asked to draw.
class Stripes : public ui::View {
public:
    using View::View;
    int first = 0;
    std::vector<gfx::Rect> drawn;
    void drawRect(gfx::Context& ctx, const gfx::Rect& rect) override {
        drawn.push_back(rect);
        for (int i = 0; i * 10 < bounds().width(); ++i) {
            const int n = first + i;
            ctx.setFillColor(gfx::Color::rgb((n % 3) / 2.0f, (n % 5) / 4.0f, (n % 7) / 6.0f));
            // Antialiased edges between the stripes.
            ctx.fillRect(gfx::Rect(i * 10.0f + 0.3f, 2.5f, 9.4f, bounds().height() - 5));
        }
    }
};

std::vector<unsigned char> pixelsOf(cairo_surface_t* s) {
    cairo_surface_flush(s);
    const auto* data = cairo_image_surface_get_data(s);
    return {data, data + cairo_image_surface_get_stride(s) * cairo_image_surface_get_height(s)};
}

class PartialDisplay : public ::testing::Test {
protected:
    Offscreen screen{2};
    std::shared_ptr<ui::ScrollView> scroll = std::make_shared<ui::ScrollView>(gfx::Rect(0, 100, 320, 60));
    std::shared_ptr<Stripes> stripes = std::make_shared<Stripes>(gfx::Rect(0, 0, 1800, 60));

    void SetUp() override {
        scroll->setContentSize({1800, 60});
        scroll->addSubview(stripes);
        screen.window->addSubview(scroll);
        screen.render();
    }
    // A drawing of the part from `from` to `to`, with at most a tenth of a screen more
    // on either side.
    static void expectAround(const gfx::Rect& drawn, float from, float to) {
        EXPECT_LE(drawn.minX(), from);
        EXPECT_GE(drawn.minX(), from - 32);
        EXPECT_GE(drawn.maxX(), to);
        EXPECT_LE(drawn.maxX(), to + 32);
        EXPECT_EQ(drawn.minY(), 0);
        EXPECT_EQ(drawn.maxY(), 60);
    }
    // The screen as it shows now, against the same screen with the strip drawn whole at
    // once.
    void expectSameAsWholeDrawing() {
        screen.render();
        const auto partly = pixelsOf(screen.surface());
        stripes->layer()->display(stripes->bounds(), 2);
        EXPECT_TRUE(stripes->layer()->staleRects().empty());
        screen.render();
        EXPECT_TRUE(partly == pixelsOf(screen.surface()));
        stripes->drawn.clear();
    }
};

TEST_F(PartialDisplay, AViewOfSeveralScreensDrawsWhatIsInSightOfItAndTheRestWhenItComesIntoSight) {
    // In sight, 0 to 320, with a quarter of a screen more.
    ASSERT_EQ(stripes->drawn.size(), 1u);
    expectAround(stripes->drawn[0], 0, 400);
    ASSERT_EQ(stripes->layer()->staleRects().size(), 1u);
    EXPECT_EQ(stripes->layer()->staleRects()[0], gfx::Rect(400, 0, 1400, 60));
    stripes->drawn.clear();
    scroll->setContentOffset({1000, 0});
    screen.render();
    ASSERT_EQ(stripes->drawn.size(), 1u);
    expectAround(stripes->drawn[0], 920, 1400);
    stripes->drawn.clear();
    expectSameAsWholeDrawing();

    // Drawn whole again (its size changed), it draws again only what is in sight.
    stripes->setFrame(gfx::Rect(0, 0, 1700, 60));
    screen.render();
    ASSERT_EQ(stripes->drawn.size(), 1u);
    expectAround(stripes->drawn[0], 920, 1400);
    expectSameAsWholeDrawing();
}

TEST_F(PartialDisplay, APartMarkedForDrawingIsDrawnWhereItIsInSightAndTheRestWhenItComesIntoSight) {
    stripes->drawn.clear();
    stripes->first = 1;
    stripes->setNeedsDisplayInRect(gfx::Rect(100, 0, 1700, 60));
    screen.render();
    // In sight (0 to 320) with a quarter screen more: 100 to 400, and a little room
    // around it, no more.
    ASSERT_EQ(stripes->drawn.size(), 1u);
    expectAround(stripes->drawn[0], 100, 400);
    ASSERT_EQ(stripes->layer()->staleRects().size(), 1u);
    EXPECT_EQ(stripes->layer()->staleRects()[0], gfx::Rect(400, 0, 1400, 60));
    stripes->drawn.clear();
    // Nothing more while the strip stays put.
    screen.render();
    EXPECT_TRUE(stripes->drawn.empty());

    // Scrolled on, the part that comes into sight is drawn then, and the screen shows what
    // a whole drawing shows.
    scroll->setContentOffset({500, 0});
    screen.render();
    ASSERT_EQ(stripes->drawn.size(), 1u);
    expectAround(stripes->drawn[0], 420, 900);
    stripes->drawn.clear();
    expectSameAsWholeDrawing();

    // Back at the start: all of that was drawn already.
    stripes->first = 2;
    stripes->setNeedsDisplayInRect(gfx::Rect(1000, 0, 800, 60));
    screen.render();
    EXPECT_TRUE(stripes->drawn.empty());
    scroll->setContentOffset({0, 0});
    screen.render();
    EXPECT_TRUE(stripes->drawn.empty());
    EXPECT_EQ(stripes->layer()->staleRects().size(), 1u);
    scroll->setContentOffset({1480, 0});
    expectSameAsWholeDrawing();
}

TEST_F(PartialDisplay, ASnapshotAndANarrowViewLeaveNoPartBehind) {
    stripes->first = 3;
    stripes->setNeedsDisplayInRect(gfx::Rect(0, 0, 1800, 60));
    // A snapshot draws what is not drawn yet straight in.
    auto snapshot = gfx::Context::makeBitmap({1800, 60}, 2);
    stripes->layer()->renderInContext(*snapshot);
    Stripes fresh(gfx::Rect(0, 0, 1800, 60));
    fresh.first = 3;
    auto expected = gfx::Context::makeBitmap({1800, 60}, 2);
    fresh.layer()->renderInContext(*expected);
    EXPECT_TRUE(pixelsOf(snapshot->targetSurface()) == pixelsOf(expected->targetSurface()));

    // A view of up to two screens that has never been drawn draws all of itself.
    auto later = std::make_shared<Stripes>(gfx::Rect(0, 0, 600, 60));
    scroll->addSubview(later);
    later->setNeedsDisplayInRect(gfx::Rect(500, 0, 10, 10));
    screen.render();
    ASSERT_EQ(later->drawn.size(), 1u);
    EXPECT_EQ(later->drawn[0], gfx::Rect(0, 0, 600, 60));
}


// Dots of ink at given pixels of a view 300 × 100 points at scale 1.
class Dots : public ui::View {
public:
    using View::View;
    std::vector<gfx::Point> dots;
    void drawRect(gfx::Context& ctx, const gfx::Rect&) override {
        ctx.setFillColor(gfx::Color::white(1, 0.01f));
        for (auto p : dots) ctx.fillRect(gfx::Rect(p.x, p.y, 1, 1));
    }
};

TEST(Backing, KeepsTheSmallestBoxThatHoldsAllItsInk) {
    struct Case {
        std::vector<gfx::Point> dots;
        int x, y, width, height;
    };
    for (const Case& c : std::vector<Case>{
             {{{10, 20}}, 10, 20, 1, 1},
             {{{0, 0}, {299, 99}}, 0, 0, 300, 100},
             {{{150, 5}, {3, 50}, {297, 60}, {151, 90}}, 3, 5, 295, 86},
             {{{299, 40}, {298, 41}, {1, 42}}, 1, 40, 299, 3},
             {{{7, 99}}, 7, 99, 1, 1},
             {{}, 0, 0, 0, 0},
         }) {
        SCOPED_TRACE(c.dots.size());
        auto view = std::make_shared<Dots>(gfx::Rect(0, 0, 300, 100));
        view->dots = c.dots;
        view->layer()->display(view->bounds(), 1);
        const auto& b = view->layer()->backing();
        EXPECT_EQ(b.inkX, c.x);
        EXPECT_EQ(b.inkY, c.y);
        EXPECT_EQ(b.inkWidth, c.width);
        EXPECT_EQ(b.inkHeight, c.height);
    }
}

// The pixels of a backing, row by row, without what lies past its width.
std::vector<unsigned char> backingPixels(const ui::Layer& layer) {
    cairo_surface_t* s = layer.backing().surface;
    if (!s) return {};
    cairo_surface_flush(s);
    const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    const int stride = cairo_image_surface_get_stride(s);
    std::vector<unsigned char> out;
    for (int y = 0; y < h; ++y) {
        const auto* row = cairo_image_surface_get_data(s) + static_cast<std::ptrdiff_t>(y) * stride;
        out.insert(out.end(), row, row + static_cast<std::ptrdiff_t>(w) * 4);
    }
    return out;
}

// A view that is drawn again after its size changed, a little or a lot, either way, shows
// what a new view of that size draws: nothing of a drawing before is left anywhere.
TEST(Backing, ADrawingAtAnotherSizeLeavesNothingOfTheDrawingBefore) {
    const std::vector<gfx::Size> sizes{{300, 100}, {330, 100}, {296, 98}, {320, 100}, {1200, 100},
                                       {300, 100}, {310, 110}, {100, 40},  {302, 100}};
    auto view = std::make_shared<Stripes>(gfx::Rect(0, 0, 300, 100));
    for (size_t i = 0; i < sizes.size(); ++i) {
        SCOPED_TRACE(i);
        const gfx::Rect frame(0, 0, sizes[i].width, sizes[i].height);
        view->setFrame(frame);
        view->first = static_cast<int>(i);
        view->layer()->display(view->bounds(), 1);
        auto fresh = std::make_shared<Stripes>(frame);
        fresh->first = static_cast<int>(i);
        fresh->layer()->display(fresh->bounds(), 1);
        ASSERT_NE(view->layer()->backing().surface, nullptr);
        EXPECT_EQ(cairo_image_surface_get_width(view->layer()->backing().surface), static_cast<int>(sizes[i].width));
        EXPECT_EQ(cairo_image_surface_get_height(view->layer()->backing().surface), static_cast<int>(sizes[i].height));
        EXPECT_TRUE(backingPixels(*view->layer()) == backingPixels(*fresh->layer()));
        const auto& b = view->layer()->backing();
        const auto& f = fresh->layer()->backing();
        EXPECT_EQ(std::vector<int>({b.inkX, b.inkY, b.inkWidth, b.inkHeight}),
                  std::vector<int>({f.inkX, f.inkY, f.inkWidth, f.inkHeight}));
    }
}

}  // namespace
