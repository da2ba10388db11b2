#include "platform/graphics/TextLayout.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <list>
#include <unordered_map>

#include "platform/foundation/Log.h"
#include "platform/foundation/Numbers.h"
#include "platform/graphics/Context.h"

namespace gfx {

namespace {

constexpr size_t kCacheLimit = 1024;

// Most recently used first; the map points into the list.
struct LayoutCache {
    std::list<std::pair<std::string, std::shared_ptr<const TextLayout>>> order;
    std::unordered_map<std::string, decltype(order)::iterator> index;
};

LayoutCache& layoutCache() {
    static LayoutCache c;
    return c;
}

std::string cacheKey(std::string_view text, const TextStyle& s) {
    // Binary fields, then the text: cheap to build on every lookup.
    std::string k;
    const std::string& font = s.font ? s.font->key() : std::string();
    k.reserve(text.size() + font.size() + 24);
    uint32_t fontLen = static_cast<uint32_t>(font.size());
    int32_t fields[2] = {s.numberOfLines, static_cast<int32_t>(s.lineBreakMode) * 8 + static_cast<int32_t>(s.alignment)};
    k.append(reinterpret_cast<const char*>(&fontLen), sizeof fontLen);
    k.append(font);
    k.append(reinterpret_cast<const char*>(&s.box.width), sizeof(float));
    k.append(reinterpret_cast<const char*>(&s.box.height), sizeof(float));
    k.append(reinterpret_cast<const char*>(fields), sizeof fields);
    k.append(text);
    return k;
}

bool truncates(LineBreakMode m) {
    return m == LineBreakMode::HeadTruncation || m == LineBreakMode::TailTruncation ||
           m == LineBreakMode::MiddleTruncation;
}

PangoEllipsizeMode ellipsizeMode(LineBreakMode m) {
    switch (m) {
        case LineBreakMode::HeadTruncation: return PANGO_ELLIPSIZE_START;
        case LineBreakMode::MiddleTruncation: return PANGO_ELLIPSIZE_MIDDLE;
        case LineBreakMode::TailTruncation: return PANGO_ELLIPSIZE_END;
        default: return PANGO_ELLIPSIZE_NONE;
    }
}

float toPoints(int pangoUnits) { return static_cast<float>(pangoUnits) / PANGO_SCALE; }

// Whole points, but a value a hair above an integer (rounding noise) stays that integer.
float roundUp(float v) { return v <= 0 ? 0 : std::ceil(v - 1e-3f); }

}  // namespace

namespace {

// The rendered lines of every layout together stay within this many bytes: the masks
// drawn least recently give up their pixels first and are rendered again, the same, when
// next drawn. Labels keep their text in their own drawing, so a mask is needed again only
// when a label with an unchanged text is drawn anew.
constexpr std::size_t kMaskBudgetBytes = 4 * 1024 * 1024;

struct MaskBudget {
    std::list<TextLayout::Mask*> order;  // most recently drawn first
    std::size_t bytes = 0;
};

// Never destroyed: cached layouts give their masks back to it while the process ends.
MaskBudget& maskBudget() {
    static MaskBudget* b = new MaskBudget;
    return *b;
}

}  // namespace

struct TextLayout::Mask {
    float scale;
    cairo_surface_t* surface;  // A8, nullptr when too large to keep (or given up for memory)
    double originX, originY;   // its top-left in pixels from the layout's origin
    bool pixelsGivenUp = false;
    std::list<Mask*>::iterator slot{};
    bool inBudget = false;

    std::size_t bytes() const {
        return surface ? static_cast<std::size_t>(cairo_image_surface_get_stride(surface)) *
                             static_cast<std::size_t>(cairo_image_surface_get_height(surface))
                       : 0;
    }
    void leaveBudget() {
        if (!inBudget) return;
        auto& b = maskBudget();
        b.bytes -= bytes();
        b.order.erase(slot);
        inBudget = false;
    }
    ~Mask() {
        leaveBudget();
        if (surface) cairo_surface_destroy(surface);
    }
};

namespace {

float alignmentShare(TextAlignment a) {
    return a == TextAlignment::Center ? 0.5f : a == TextAlignment::Right ? 1.0f : 0.0f;
}

constexpr double kMaxMaskPixels = 4.0 * 1024 * 1024;

// Drawn now: first in line to keep its pixels; the least recently drawn others give up
// theirs while the masks hold more than the budget.
void noteMaskDrawn(TextLayout::Mask& mask) {
    auto& b = maskBudget();
    if (mask.inBudget) {
        b.order.splice(b.order.begin(), b.order, mask.slot);
        return;
    }
    if (!mask.surface) return;
    b.order.push_front(&mask);
    mask.slot = b.order.begin();
    mask.inBudget = true;
    b.bytes += mask.bytes();
    while (b.bytes > kMaskBudgetBytes && b.order.size() > 1) {
        TextLayout::Mask* oldest = b.order.back();
        oldest->leaveBudget();
        cairo_surface_destroy(oldest->surface);
        oldest->surface = nullptr;
        oldest->pixelsGivenUp = true;
    }
}

}  // namespace

TextLayout::TextLayout(std::string text, TextStyle style) : text_(std::move(text)), style_(std::move(style)) {
    if (!style_.font || text_.empty()) return;
    if (!g_utf8_validate(text_.data(), static_cast<gssize>(text_.size()), nullptr)) {
        // Pango refuses such text; show what can be read and mark the rest.
        fnd::logLine("Text: invalid UTF-8 in a text to draw; the bad bytes show as U+FFFD");
        gchar* valid = g_utf8_make_valid(text_.data(), static_cast<gssize>(text_.size()));
        text_ = valid;
        g_free(valid);
    }
    raise_ = style_.font->baselineOffset();
    layout_ = pango_layout_new(Font::layoutContext());
    pango_layout_set_font_description(layout_, style_.font->description());
    pango_layout_set_alignment(layout_, PANGO_ALIGN_LEFT);
    pango_layout_set_text(layout_, text_.c_str(), static_cast<int>(text_.size()));

    // A box as large as the float range (the original's "any size") is unbounded too.
    auto bound = [](float v) { return v > 0 && v < 1e7f ? v : 0.0f; };
    const float boxW = bound(style_.box.width);
    const float boxH = bound(style_.box.height);
    const bool wraps = boxW > 0 && style_.numberOfLines != 1;
    if (wraps) {
        pango_layout_set_width(layout_, fnd::saturatingCast<int>(boxW * PANGO_SCALE));
        pango_layout_set_wrap(layout_, style_.lineBreakMode == LineBreakMode::CharacterWrap ? PANGO_WRAP_CHAR
                                                                                               : PANGO_WRAP_WORD_CHAR);
    }

    // How many lines are kept: the line limit, and whole lines that fit the height.
    auto keptLines = [&]() {
        int total = pango_layout_get_line_count(layout_);
        int n = total;
        if (style_.numberOfLines > 0) n = std::min(n, style_.numberOfLines);
        if (boxH > 0) {
            PangoLayoutIter* it = pango_layout_get_iter(layout_);
            int fit = 0;
            do {
                int y0, y1;
                pango_layout_iter_get_line_yrange(it, &y0, &y1);
                if (toPoints(y1) > boxH + 1e-3f) break;
                ++fit;
            } while (pango_layout_iter_next_line(it));
            pango_layout_iter_free(it);
            n = std::min(n, std::max(1, fit));
        }
        return std::pair{n, total};
    };
    auto [n, total] = keptLines();

    if (truncates(style_.lineBreakMode) && boxW > 0) {
        if (!wraps) {
            // One line per paragraph, each cut to the box with "…".
            pango_layout_set_width(layout_, fnd::saturatingCast<int>(boxW * PANGO_SCALE));
            pango_layout_set_ellipsize(layout_, ellipsizeMode(style_.lineBreakMode));
        } else if (n < total) {
            // The last kept line ends in "…" where the text goes on.
            pango_layout_set_ellipsize(layout_, ellipsizeMode(style_.lineBreakMode));
            pango_layout_set_height(layout_, -n);
        }
        std::tie(n, total) = keptLines();
    }
    lines_ = n;

    PangoLayoutIter* it = pango_layout_get_iter(layout_);
    float width = 0, bottom = 0;
    int i = 0;
    do {
        if (i >= n) break;
        PangoRectangle logical;
        pango_layout_iter_get_line_extents(it, nullptr, &logical);
        int y0, y1;
        pango_layout_iter_get_line_yrange(it, &y0, &y1);
        float w = toPoints(logical.width);
        lineWidths_.push_back(w);
        width = std::max(width, w);
        bottom = toPoints(y1);
        ++i;
    } while (pango_layout_iter_next_line(it));
    pango_layout_iter_free(it);
    maxLineWidth_ = width;
    {
        // The ink of the kept lines, placed as drawLines places them.
        float share = alignmentShare(style_.alignment);
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        bool any = false;
        PangoLayoutIter* li = pango_layout_get_iter(layout_);
        int j = 0;
        do {
            if (j >= n) break;
            PangoLayoutLine* line = pango_layout_iter_get_line_readonly(li);
            PangoRectangle ink, logical;
            pango_layout_line_get_extents(line, &ink, &logical);
            if (ink.width > 0 && ink.height > 0) {
                float lx = (maxLineWidth_ - lineWidths_[static_cast<size_t>(j)]) * share - toPoints(logical.x);
                float base = toPoints(pango_layout_iter_get_baseline(li));
                float ix0 = lx + toPoints(ink.x), iy0 = base + toPoints(ink.y);
                float ix1 = ix0 + toPoints(ink.width), iy1 = iy0 + toPoints(ink.height);
                if (!any) x0 = ix0, y0 = iy0, x1 = ix1, y1 = iy1, any = true;
                x0 = std::min(x0, ix0), y0 = std::min(y0, iy0), x1 = std::max(x1, ix1), y1 = std::max(y1, iy1);
            }
            ++j;
        } while (pango_layout_iter_next_line(li));
        pango_layout_iter_free(li);
        if (any) ink_ = Rect(x0, y0 - raise_, x1 - x0, y1 - y0);
    }
    if (boxW > 0) width = std::min(width, boxW);  // a clipped line takes no more than the box
    size_ = {roundUp(width), roundUp(bottom)};
    baseline_ = toPoints(pango_layout_get_baseline(layout_)) - raise_;
}

TextLayout::~TextLayout() {
    if (layout_) g_object_unref(layout_);
}

std::shared_ptr<const TextLayout> TextLayout::makeUncached(std::string_view text, const TextStyle& style) {
    return std::make_shared<const TextLayout>(std::string(text), style);
}

std::shared_ptr<const TextLayout> TextLayout::make(std::string_view text, const TextStyle& style) {
    LayoutCache& c = layoutCache();
    std::string key = cacheKey(text, style);
    if (auto it = c.index.find(key); it != c.index.end()) {
        c.order.splice(c.order.begin(), c.order, it->second);
        return it->second->second;
    }
    auto layout = makeUncached(text, style);
    c.order.emplace_front(key, layout);
    c.index.emplace(std::move(key), c.order.begin());
    if (c.order.size() > kCacheLimit) {
        c.index.erase(c.order.back().first);
        c.order.pop_back();
    }
    return layout;
}

void TextLayout::clearCache() {
    layoutCache().index.clear();
    layoutCache().order.clear();
}

int TextLayout::unknownGlyphCount() const { return layout_ ? pango_layout_get_unknown_glyphs_count(layout_) : 0; }

size_t TextLayout::cacheSize() { return layoutCache().order.size(); }

// The kept lines with the widest one's left edge at x and the first line's top at y.
void TextLayout::drawLines(cairo_t* cr, float x, float y) const {
    float share = alignmentShare(style_.alignment);
    PangoLayoutIter* it = pango_layout_get_iter(layout_);
    int i = 0;
    do {
        if (i >= lines_) break;
        PangoLayoutLine* line = pango_layout_iter_get_line_readonly(it);
        PangoRectangle logical;
        pango_layout_line_get_extents(line, nullptr, &logical);
        float lx = x + (maxLineWidth_ - lineWidths_[static_cast<size_t>(i)]) * share - toPoints(logical.x);
        cairo_move_to(cr, lx, y + toPoints(pango_layout_iter_get_baseline(it)) - raise_);
        pango_cairo_show_layout_line(cr, line);
        ++i;
    } while (pango_layout_iter_next_line(it));
    pango_layout_iter_free(it);
}

const TextLayout::Mask* TextLayout::maskForScale(float scale) const {
    std::shared_ptr<Mask> mask;
    for (auto& m : masks_)
        if (m->scale == scale) mask = m;
    if (mask && !mask->pixelsGivenUp) {
        noteMaskDrawn(*mask);
        return mask.get();
    }
    if (!mask) {
        mask = std::make_shared<Mask>();
        mask->scale = scale;
        mask->surface = nullptr;
        masks_.push_back(mask);
    }
    mask->pixelsGivenUp = false;
    // The ink's pixels and one more on each side for antialiasing.
    double px0 = std::floor(ink_.x() * scale) - 1, py0 = std::floor(ink_.y() * scale) - 1;
    double w = std::ceil(ink_.maxX() * scale) + 1 - px0, h = std::ceil(ink_.maxY() * scale) + 1 - py0;
    mask->originX = px0;
    mask->originY = py0;
    if (!ink_.isEmpty() && w * h <= kMaxMaskPixels) {
        mask->surface = cairo_image_surface_create(CAIRO_FORMAT_A8, static_cast<int>(w), static_cast<int>(h));
        cairo_t* cr = cairo_create(mask->surface);
        cairo_translate(cr, -px0, -py0);
        cairo_scale(cr, scale, scale);
        drawLines(cr, 0, 0);
        cairo_destroy(cr);
        cairo_surface_flush(mask->surface);
    }
    noteMaskDrawn(*mask);
    return mask.get();
}

void TextLayout::draw(Context& context, const Rect& rect, const Color& color) const {
    if (!layout_ || lines_ == 0 || color.isClear()) return;
    if (!std::isfinite(rect.x()) || !std::isfinite(rect.y()) || !std::isfinite(rect.width())) return;
    cairo_t* cr = context.cairo();
    float x = rect.x() + (rect.width() - maxLineWidth_) * alignmentShare(style_.alignment);
    float y = rect.y();

    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    bool plainScale = m.xy == 0 && m.yx == 0 && m.xx == m.yy && m.xx > 0 && m.xx <= 8;
    const Mask* mask = plainScale ? maskForScale(static_cast<float>(m.xx)) : nullptr;
    cairo_save(cr);
    if (style_.lineBreakMode == LineBreakMode::Clip && style_.box.width > 0) {
        // Clipped lines end at the rect's sides.
        cairo_path_t* path = cairo_copy_path(cr);
        cairo_new_path(cr);
        cairo_rectangle(cr, rect.x(), rect.y() - size_.height - 1000, rect.width(), rect.height() + 2 * size_.height + 2000);
        cairo_clip(cr);
        if (path->status == CAIRO_STATUS_SUCCESS) cairo_append_path(cr, path);
        cairo_path_destroy(path);
    }
    cairo_set_source_rgba(cr, color.redComponent(), color.greenComponent(), color.blueComponent(), color.alpha());
    if (mask && mask->surface) {
        // Whole device pixels, as the glyphs themselves are placed.
        double dx = std::round(m.xx * x + m.x0) + mask->originX, dy = std::round(m.yy * y + m.y0) + mask->originY;
        cairo_identity_matrix(cr);
        cairo_mask_surface(cr, mask->surface, dx, dy);
        cairo_restore(cr);
        return;
    }
    // Turned or skewed: draw the outlines. Drawing text moves the current point; the
    // caller's path must not notice.
    cairo_path_t* path = cairo_copy_path(cr);
    cairo_new_path(cr);
    drawLines(cr, x, y);
    cairo_restore(cr);
    cairo_new_path(cr);
    if (path->status == CAIRO_STATUS_SUCCESS) cairo_append_path(cr, path);
    cairo_path_destroy(path);
}

Size sizeOfText(std::string_view text, const TextStyle& style) { return TextLayout::make(text, style)->size(); }

void drawText(Context& context, std::string_view text, const TextStyle& style, const Rect& rect, const Color& color) {
    TextLayout::make(text, style)->draw(context, rect, color);
}

}  // namespace gfx
