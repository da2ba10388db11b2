#include <gtest/gtest.h>

#include <cairo.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Context.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/TextLayout.h"

namespace {

using gfx::TextLayout;
using gfx::TextStyle;

// An information page's worth of text: wrapped over many lines in a wide box.
std::string pageOfText(int n) {
    std::string text;
    for (int i = 0; i < 60; ++i) text += "Rad " + std::to_string(n) + "." + std::to_string(i) + " med ÅÄÖ och några ord till. ";
    return text;
}

TextStyle pageStyle() {
    return TextStyle{gfx::Font::named("DINNextLTPro-Light", 17), {300, 0}, 0, gfx::LineBreakMode::WordWrap,
                     gfx::TextAlignment::Left};
}

std::vector<unsigned char> drawn(const TextLayout& layout) {
    auto c = gfx::Context::makeBitmap({320, 1400}, 2);
    layout.draw(*c, gfx::Rect(10, 5, 300, 1390), gfx::Color::whiteColor());
    cairo_surface_t* s = c->targetSurface();
    cairo_surface_flush(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    return {data, data + static_cast<size_t>(cairo_image_surface_get_stride(s)) * cairo_image_surface_get_height(s)};
}

}  // namespace

// Drawn again after many other long texts, a text gives exactly its first pixels, however
// much of what was kept for it had to make room for the others.
TEST(TextRedraw, ALongTextDrawnAgainAfterManyOthersGivesTheSamePixels) {
    auto first = TextLayout::make(pageOfText(0), pageStyle());
    ASSERT_GT(first->lineCount(), 20);
    const auto before = drawn(*first);
    for (int n = 1; n <= 30; ++n) drawn(*TextLayout::make(pageOfText(n), pageStyle()));
    EXPECT_TRUE(drawn(*first) == before);
    // And the others, drawn once more in turn, are as they were too.
    auto tenth = TextLayout::make(pageOfText(10), pageStyle());
    const auto tenthBefore = drawn(*tenth);
    for (int n = 11; n <= 30; ++n) drawn(*TextLayout::make(pageOfText(n), pageStyle()));
    EXPECT_TRUE(drawn(*tenth) == tenthBefore);
}
