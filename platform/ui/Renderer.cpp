#include "platform/ui/Renderer.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Context.h"
#include "platform/ui/Application.h"
#include "platform/ui/Layer.h"
#include "platform/ui/RendererInternal.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

namespace ui {

namespace {

struct State {
    // A call that draws what covers left undrawn, once the frame that left it is shown.
    fnd::RunLoop::CallId coveredCall = 0;
    bool dirty = false;
    bool inLayout = false;
    bool inFrame = false;
    int handler = 0;
    long frames = 0;
    int nextPresenter = 1;
    std::vector<std::pair<int, Renderer::Presenter>> presenters;
    bool turnedFastPath = true;
    // The upright picture of a turned layer, kept from frame to frame.
    cairo_surface_t* turnedPicture = nullptr;
    // While a turned layer is composited upright: whether everything so far was drawn in a
    // way that a quarter turn leaves pixel for pixel the same.
    bool compositingUpright = false;
    bool uprightExact = true;
    // After a turned layer held something that had to be drawn turned, the next few
    // frames draw it turned at once.
    int turnedDeclines = 0;
    long compositedUpright = 0;
    int rendersUnturned = 0;
    // The surfaces translucent layers are composited through on screen, one for each depth
    // of groups within groups, kept from frame to frame; let go after 60 frames without one.
    std::vector<cairo_surface_t*> groupSurfaces;
    size_t groupDepth = 0;
    bool groupUsed = false;
    int rendersWithoutGroups = 0;

    void dropGroupSurfaces() {
        for (cairo_surface_t* g : groupSurfaces)
            if (g) cairo_surface_destroy(g);
        groupSurfaces.clear();
    }
    ~State() { dropGroupSurfaces(); }
};

State& state() {
    static State s;
    return s;
}

void setSource(cairo_t* cr, const gfx::Color& c) {
    cairo_set_source_rgba(cr, c.redComponent(), c.greenComponent(), c.blueComponent(), c.alpha());
}

gfx::Rect gravityRect(ContentsGravity g, const gfx::Rect& b, gfx::Size s) {
    float w = s.width, h = s.height;
    switch (g) {
        case ContentsGravity::Resize:
        case ContentsGravity::Redraw: return b;
        case ContentsGravity::ResizeAspect:
        case ContentsGravity::ResizeAspectFill: {
            if (w <= 0 || h <= 0) return b;
            float sx = b.width() / w, sy = b.height() / h;
            float k = g == ContentsGravity::ResizeAspect ? std::min(sx, sy) : std::max(sx, sy);
            float rw = w * k, rh = h * k;
            return gfx::Rect(b.midX() - rw / 2, b.midY() - rh / 2, rw, rh);
        }
        case ContentsGravity::Center: return gfx::Rect(b.midX() - w / 2, b.midY() - h / 2, w, h);
        case ContentsGravity::Top: return gfx::Rect(b.midX() - w / 2, b.minY(), w, h);
        case ContentsGravity::Bottom: return gfx::Rect(b.midX() - w / 2, b.maxY() - h, w, h);
        case ContentsGravity::Left: return gfx::Rect(b.minX(), b.midY() - h / 2, w, h);
        case ContentsGravity::Right: return gfx::Rect(b.maxX() - w, b.midY() - h / 2, w, h);
        case ContentsGravity::TopLeft: return gfx::Rect(b.minX(), b.minY(), w, h);
        case ContentsGravity::TopRight: return gfx::Rect(b.maxX() - w, b.minY(), w, h);
        case ContentsGravity::BottomLeft: return gfx::Rect(b.minX(), b.maxY() - h, w, h);
        case ContentsGravity::BottomRight: return gfx::Rect(b.maxX() - w, b.maxY() - h, w, h);
    }
    return b;
}

cairo_matrix_t cairoMatrix(const gfx::AffineTransform& t) {
    cairo_matrix_t m;
    cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
    return m;
}

// A sublayer's own transform followed by its superlayer's to the device.
cairo_matrix_t sublayerToDevice(const Layer::Values& v, gfx::Point anchor, const cairo_matrix_t& superToDevice) {
    const cairo_matrix_t own = cairoMatrix(detail::layerToSuperlayer(v, anchor));
    cairo_matrix_t toDevice;
    cairo_matrix_multiply(&toDevice, &own, &superToDevice);
    return toDevice;
}

// Unscaled and upright (mirrored too), or turned by a quarter turn.
bool isUprightUnit(const cairo_matrix_t& m) {
    return m.xy == 0 && m.yx == 0 && std::fabs(m.xx) == 1 && std::fabs(m.yy) == 1;
}
bool isQuarterTurnUnit(const cairo_matrix_t& m) {
    return m.xx == 0 && m.yy == 0 && std::fabs(m.xy) == 1 && std::fabs(m.yx) == 1;
}
bool hasWholeOffset(const cairo_matrix_t& m) { return m.x0 == std::floor(m.x0) && m.y0 == std::floor(m.y0); }

// Whether a transform from a surface's pixels to the target's maps each pixel onto one
// whole pixel: an integer translation, upright or turned by quarter turns (mirrored too).
bool pixelExact(const cairo_matrix_t& m) { return (isUprightUnit(m) || isQuarterTurnUnit(m)) && hasWholeOffset(m); }

// Notes a drawing whose pixels could come out otherwise when drawn turned: scaled or
// rotated sampling rounds differently along the other axis.
void noteTurnSensitive() {
    if (state().compositingUpright) state().uprightExact = false;
}

// Paints the pixels (ix, iy, iw, ih) of a surface of pw × ph pixels that is shown over
// `rect`.
void paintSurface(cairo_t* cr, cairo_surface_t* surface, const gfx::Rect& rect, int pw, int ph, int ix, int iy, int iw,
                  int ih) {
    if (pw <= 0 || ph <= 0 || iw <= 0 || ih <= 0 || rect.width() <= 0 || rect.height() <= 0) return;
    cairo_save(cr);
    cairo_translate(cr, rect.x(), rect.y());
    cairo_scale(cr, rect.width() / pw, rect.height() / ph);
    cairo_set_source_surface(cr, surface, 0, 0);
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    if (!isUprightUnit(m)) noteTurnSensitive();
    if (pixelExact(m)) {
        // One pixel to one pixel: a plain copy.
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_FAST);
    } else {
        cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    }
    cairo_rectangle(cr, ix, iy, iw, ih);
    cairo_fill(cr);
    cairo_restore(cr);
}

void paintSurface(cairo_t* cr, cairo_surface_t* surface, const gfx::Rect& rect, int pw, int ph) {
    paintSurface(cr, surface, rect, pw, ph, 0, 0, pw, ph);
}

// The clip of a context as whole device pixels, or nothing when it is not made of them.
std::optional<std::vector<cairo_rectangle_int_t>> wholePixelClip(cairo_t* cr) {
    cairo_matrix_t user;
    cairo_get_matrix(cr, &user);
    cairo_identity_matrix(cr);
    cairo_rectangle_list_t* list = cairo_copy_clip_rectangle_list(cr);
    cairo_set_matrix(cr, &user);
    std::optional<std::vector<cairo_rectangle_int_t>> out;
    if (list->status == CAIRO_STATUS_SUCCESS) {
        out.emplace();
        for (int i = 0; i < list->num_rectangles && out; ++i) {
            const cairo_rectangle_t& r = list->rectangles[i];
            const double x2 = r.x + r.width, y2 = r.y + r.height;
            if (r.x != std::floor(r.x) || r.y != std::floor(r.y) || x2 != std::floor(x2) || y2 != std::floor(y2) ||
                std::fabs(r.x) > 1e6 || std::fabs(r.y) > 1e6 || r.width > 1e6 || r.height > 1e6)
                out.reset();
            else
                out->push_back({static_cast<int>(r.x), static_cast<int>(r.y), static_cast<int>(r.width),
                                static_cast<int>(r.height)});
        }
    }
    cairo_rectangle_list_destroy(list);
    return out;
}

// Copies a picture onto the target, within the clip (whole pixels), where the current
// transform maps the picture's pixels onto whole target pixels by a quarter turn. False
// when the target is not one this can write straight into; pixman then does the same,
// several times slower: its turned copies fetch pixel by pixel.
bool copyTurned(cairo_t* cr, cairo_surface_t* picture, const std::vector<cairo_rectangle_int_t>& clip) {
    cairo_surface_t* target = cairo_get_group_target(cr);
    if (target != cairo_get_target(cr) || cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE) return false;
    const cairo_format_t format = cairo_image_surface_get_format(target);
    if ((format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24) ||
        cairo_image_surface_get_format(picture) != CAIRO_FORMAT_ARGB32)
        return false;
    double ox = 0, oy = 0;
    cairo_surface_get_device_offset(target, &ox, &oy);
    if (ox != 0 || oy != 0) return false;
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    if (!(isQuarterTurnUnit(m) && hasWholeOffset(m) && std::fabs(m.x0) < 1e6 && std::fabs(m.y0) < 1e6))
        return false;

    const int pw = cairo_image_surface_get_width(picture), ph = cairo_image_surface_get_height(picture);
    const int tw = cairo_image_surface_get_width(target), th = cairo_image_surface_get_height(target);
    // The picture's pixel (u, v) lands on the target's (X, Y) with X = sx·v + cx and
    // Y = sy·u + cy: a target row is a picture column.
    const int sx = m.xy > 0 ? 1 : -1, sy = m.yx > 0 ? 1 : -1;
    const int cx = static_cast<int>(m.x0) - (sx > 0 ? 0 : 1), cy = static_cast<int>(m.y0) - (sy > 0 ? 0 : 1);
    const int left = sx > 0 ? cx : cx - (ph - 1), top = sy > 0 ? cy : cy - (pw - 1);

    cairo_surface_flush(target);
    cairo_surface_flush(picture);
    auto* dst = cairo_image_surface_get_data(target);
    const auto* src = cairo_image_surface_get_data(picture);
    const std::ptrdiff_t dstStride = cairo_image_surface_get_stride(target);
    const std::ptrdiff_t srcStride = cairo_image_surface_get_stride(picture);
    // By value: the stores through the pixel pointers could otherwise alias the integers.
    auto dstRow = [=](int y) { return reinterpret_cast<std::uint32_t*>(dst + y * dstStride); };
    // The picture's pixel that lands on the target's (X, Y).
    auto from = [=](int x, int y) {
        return reinterpret_cast<const std::uint32_t*>(src + ((x - cx) * sx) * srcStride) + (y - cy) * sy;
    };
    for (const cairo_rectangle_int_t& c : clip) {
        const int x0 = std::max({left, 0, c.x}), x1 = std::min({left + ph, tw, c.x + c.width});
        const int y0 = std::max({top, 0, c.y}), y1 = std::min({top + pw, th, c.y + c.height});
        // In blocks of 16 × 16 target pixels, which keep both sides in the cache; each of
        // 4 × 4 pixels is transposed in registers where the processor has them.
        constexpr int kBlock = 16;
        for (int by = y0; by < y1; by += kBlock) {
            const int ye = std::min(by + kBlock, y1);
            for (int bx = x0; bx < x1; bx += kBlock) {
                const int xe = std::min(bx + kBlock, x1);
                int y = by;
#if defined(__SSE2__)
                for (; y + 4 <= ye; y += 4) {
                    int x = bx;
                    for (; x + 4 <= xe; x += 4) {
                        // Four target columns are four picture rows; along each, the four
                        // target rows lie side by side (backwards when sy is −1).
                        const int ys = sy > 0 ? y : y + 3;
                        __m128i r0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from(x, ys)));
                        __m128i r1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from(x + 1, ys)));
                        __m128i r2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from(x + 2, ys)));
                        __m128i r3 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from(x + 3, ys)));
                        if (sy < 0) {
                            r0 = _mm_shuffle_epi32(r0, _MM_SHUFFLE(0, 1, 2, 3));
                            r1 = _mm_shuffle_epi32(r1, _MM_SHUFFLE(0, 1, 2, 3));
                            r2 = _mm_shuffle_epi32(r2, _MM_SHUFFLE(0, 1, 2, 3));
                            r3 = _mm_shuffle_epi32(r3, _MM_SHUFFLE(0, 1, 2, 3));
                        }
                        const __m128i t0 = _mm_unpacklo_epi32(r0, r1), t1 = _mm_unpacklo_epi32(r2, r3);
                        const __m128i t2 = _mm_unpackhi_epi32(r0, r1), t3 = _mm_unpackhi_epi32(r2, r3);
                        _mm_storeu_si128(reinterpret_cast<__m128i*>(dstRow(y) + x), _mm_unpacklo_epi64(t0, t1));
                        _mm_storeu_si128(reinterpret_cast<__m128i*>(dstRow(y + 1) + x), _mm_unpackhi_epi64(t0, t1));
                        _mm_storeu_si128(reinterpret_cast<__m128i*>(dstRow(y + 2) + x), _mm_unpacklo_epi64(t2, t3));
                        _mm_storeu_si128(reinterpret_cast<__m128i*>(dstRow(y + 3) + x), _mm_unpackhi_epi64(t2, t3));
                    }
                    for (int j = 0; j < 4; ++j)
                        for (int xr = x; xr < xe; ++xr) dstRow(y + j)[xr] = *from(xr, y + j);
                }
#endif
                for (; y < ye; ++y)
                    for (int x = bx; x < xe; ++x) dstRow(y)[x] = *from(x, y);
            }
        }
    }
    cairo_surface_mark_dirty(target);
    return true;
}

// Whether a drawing made into a group left any pixel that is not transparent.
bool hasInk(cairo_pattern_t* group) {
    cairo_surface_t* s = nullptr;
    if (cairo_pattern_get_surface(group, &s) != CAIRO_STATUS_SUCCESS || !s) return false;
    if (cairo_surface_get_type(s) != CAIRO_SURFACE_TYPE_IMAGE) return true;
    cairo_surface_flush(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    if (!data) return true;
    int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    int stride = cairo_image_surface_get_stride(s);
    bool alphaOnly = cairo_image_surface_get_format(s) == CAIRO_FORMAT_A8;
    if (!alphaOnly && cairo_image_surface_get_format(s) != CAIRO_FORMAT_ARGB32) return true;
    for (int y = 0; y < h; ++y) {
        const unsigned char* row = data + y * stride;
        for (int x = 0; x < w; ++x) {
            if (alphaOnly ? row[x] != 0 : (reinterpret_cast<const std::uint32_t*>(row)[x] >> 24) != 0) return true;
        }
    }
    return false;
}

bool intersectsClip(cairo_t* cr, const gfx::Rect& r) {
    double x1, y1, x2, y2;
    cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
    return r.maxX() > x1 && r.minX() < x2 && r.maxY() > y1 && r.minY() < y2;
}

}  // namespace

// The compositor's access to a layer's drawing state.
struct LayerAccess {
    // Pixels in device space (x0, y0) to (x1, y1).
    struct DeviceBox {
        double x0, y0, x1, y1;
    };
    static void composite(Layer& layer, const Layer::Values& v, gfx::Context& ctx, bool presentation);
    static size_t firstSublayerInSight(Layer& layer, cairo_t* cr, bool presentation);
    static bool hidesWhatLiesBelow(const Layer& layer, const cairo_matrix_t& superToDevice, const DeviceBox& clip,
                                   bool presentation, int depth);
    static size_t firstSublayerInSightOfWindow(Layer& layer, const gfx::AffineTransform& toWindow,
                                               const gfx::Rect& window, float scale);
    // `staleMargin`: how far around what is in sight, as a share of the screen, parts
    // marked to be drawn again are drawn.
    static void displayInSight(Layer& layer, const gfx::Rect& seen, gfx::Size screen, float scale,
                               float staleMargin = 0.25f);
    static void compositeSublayer(Layer& layer, gfx::Context& ctx, bool presentation);
    static bool compositeTurned(Layer& layer, const Layer::Values& v, gfx::Context& ctx, bool presentation);
    // Brings the drawings of a layer tree up to date. With `leaveCovered`, what an opaque
    // layer hides from the whole window is left for later (its drawing is not in sight).
    static void displayTree(Layer& layer, const gfx::AffineTransform& toWindow, const gfx::Rect& window, float scale,
                            bool leaveCovered);
    // Composites a translucent layer at its opacity, through a group cut to its reach.
    static void compositeTranslucent(Layer& layer, const Layer::Values& v, gfx::Context& ctx, bool presentation);
    // The same into a scratch surface kept from frame to frame; false (nothing done) where
    // the clip or the target is not one it can reproduce.
    static bool compositeThroughScratch(Layer& layer, const Layer::Values& v, gfx::Context& ctx);
    // Clips the context to the whole device pixels around the layer's reach.
    static void cutToReach(Layer& layer, const Layer::Values& v, cairo_t* cr, bool presentation);
    // Widens `box` (device pixels) by all that the layer's drawing and that of the sublayers
    // it shows can reach, with `toDevice` the layer's own transform to the device: its
    // bounds, its contents image (cut to the bounds when it clips to them) and, unless it
    // clips to its bounds, each shown sublayer where its transform puts it; a drawing is
    // made for the bounds, so it reaches no further. False when some of it cannot be placed
    // (a transform that is not finite, a tree deeper than can be followed).
    static bool reach(const Layer& layer, const Layer::Values& v, const cairo_matrix_t& toDevice, bool presentation,
                      int depth, DeviceBox& box);
};

// A translucent layer is drawn into a group first. Cairo makes the group as large as the
// clip, the whole screen by default: a clear and a blend of every pixel for each fading
// view, and a fresh surface of megabytes whenever the clip's size changes. All the layer's
// drawing stays in what it and its sublayers can reach (see `reach`), so the group is cut
// to the whole device pixels around that: the pixels it can reach are drawn as before, and
// none outside them is touched either way.
void LayerAccess::cutToReach(Layer& l, const Layer::Values& v, cairo_t* cr, bool presentation) {
    cairo_matrix_t toDevice;
    cairo_get_matrix(cr, &toDevice);
    DeviceBox box{HUGE_VAL, HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    if (reach(l, v, toDevice, presentation, 0, box) && box.x1 >= box.x0 && box.y1 >= box.y0 &&
        std::isfinite(box.x0) && std::isfinite(box.y0) && std::isfinite(box.x1) && std::isfinite(box.y1)) {
        // One pixel more all round, for the edges that filtering and antialiasing blur.
        const double x1 = std::floor(box.x0) - 1, y1 = std::floor(box.y0) - 1, x2 = std::ceil(box.x1) + 1,
                     y2 = std::ceil(box.y1) + 1;
        cairo_identity_matrix(cr);
        cairo_rectangle(cr, x1, y1, x2 - x1, y2 - y1);
        cairo_clip(cr);
        cairo_set_matrix(cr, &toDevice);
    }
}

void LayerAccess::compositeTranslucent(Layer& l, const Layer::Values& v, gfx::Context& ctx, bool presentation) {
    cairo_t* cr = ctx.cairo();
    cutToReach(l, v, cr, presentation);
    // Snapshots keep cairo's own groups: they may draw content straight into them.
    if (presentation && compositeThroughScratch(l, v, ctx)) return;
    cairo_push_group(cr);
    composite(l, v, ctx, presentation);
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, v.opacity);
}

// Cairo's group is a new surface each time; one of megabytes comes straight from the
// system and is given back when the group ends, so the first frames of a fade (until the
// allocator keeps such sizes) fault in and zero every page anew. The scratch surface
// stands where cairo's group would, over the same device pixels (the clip's extents within
// the target) with the same clip and transform; only those pixels are cleared, and only
// they are read back, so the pixels come out as through cairo's group.
bool LayerAccess::compositeThroughScratch(Layer& l, const Layer::Values& v, gfx::Context& ctx) {
    auto& st = state();
    cairo_t* cr = ctx.cairo();
    cairo_surface_t* target = cairo_get_group_target(cr);
    if (cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE) return false;
    double sx = 1, sy = 1, ox = 0, oy = 0;
    cairo_surface_get_device_scale(target, &sx, &sy);
    cairo_surface_get_device_offset(target, &ox, &oy);
    if (sx != 1 || sy != 1 || ox != std::floor(ox) || oy != std::floor(oy)) return false;
    cairo_matrix_t user;
    cairo_get_matrix(cr, &user);
    cairo_identity_matrix(cr);
    double cx0, cy0, cx1, cy1;
    cairo_clip_extents(cr, &cx0, &cy0, &cx1, &cy1);
    cairo_rectangle_list_t* rects = cairo_copy_clip_rectangle_list(cr);
    cairo_set_matrix(cr, &user);
    // The group's pixels: the clip's extents, whole, within the target's (in device space,
    // where the target's pixel (0, 0) lies at minus its offset).
    const double tx0 = -ox, ty0 = -oy, tx1 = tx0 + cairo_image_surface_get_width(target),
                 ty1 = ty0 + cairo_image_surface_get_height(target);
    const double gx0 = std::max(std::floor(cx0), tx0), gy0 = std::max(std::floor(cy0), ty0);
    const double gx1 = std::min(std::ceil(cx1), tx1), gy1 = std::min(std::ceil(cy1), ty1);
    const bool usable = rects->status == CAIRO_STATUS_SUCCESS && rects->num_rectangles > 0 && gx1 > gx0 &&
                        gy1 > gy0 && gx1 - gx0 <= 8192 && gy1 - gy0 <= 8192;
    if (!usable) {
        cairo_rectangle_list_destroy(rects);
        return false;
    }
    const int w = static_cast<int>(gx1 - gx0), h = static_cast<int>(gy1 - gy0);

    const size_t depth = st.groupDepth;
    if (st.groupSurfaces.size() <= depth) st.groupSurfaces.resize(depth + 1, nullptr);
    cairo_surface_t*& scratch = st.groupSurfaces[depth];
    if (!scratch || cairo_image_surface_get_width(scratch) < w || cairo_image_surface_get_height(scratch) < h) {
        // Room to spare, so that a fade whose reach grows a little keeps its surface.
        const int rw = std::max(w, scratch ? cairo_image_surface_get_width(scratch) : 0);
        const int rh = std::max(h, scratch ? cairo_image_surface_get_height(scratch) : 0);
        if (scratch) cairo_surface_destroy(scratch);
        scratch = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, (rw + 63) / 64 * 64, (rh + 63) / 64 * 64);
        if (cairo_surface_status(scratch) != CAIRO_STATUS_SUCCESS) {
            cairo_surface_destroy(scratch);
            scratch = nullptr;
            cairo_rectangle_list_destroy(rects);
            return false;
        }
    }
    cairo_surface_t* surface = cairo_surface_reference(scratch);
    st.groupUsed = true;
    // Cleared where the group lies: what it draws, and what is read back, stays there.
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const std::ptrdiff_t stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < h; ++y) std::memset(data + y * stride, 0, static_cast<size_t>(w) * 4);
    cairo_surface_mark_dirty(surface);
    cairo_surface_set_device_offset(surface, -gx0, -gy0);

    cairo_t* group = cairo_create(surface);
    cairo_set_antialias(group, cairo_get_antialias(cr));
    for (int i = 0; i < rects->num_rectangles; ++i) {
        const cairo_rectangle_t& r = rects->rectangles[i];
        cairo_rectangle(group, r.x, r.y, r.width, r.height);
    }
    cairo_rectangle_list_destroy(rects);
    cairo_clip(group);
    cairo_set_matrix(group, &user);
    cairo_set_operator(group, cairo_get_operator(cr));
    {
        gfx::Context sub(group, ctx.scale());
        ++st.groupDepth;
        composite(l, v, sub, true);
        --st.groupDepth;
    }
    cairo_destroy(group);

    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(surface);
    cairo_pattern_set_matrix(pattern, &user);
    cairo_set_source(cr, pattern);
    cairo_paint_with_alpha(cr, v.opacity);
    cairo_pattern_destroy(pattern);
    // The source lets go of the surface before it is drawn into again.
    cairo_set_source_rgba(cr, 0, 0, 0, 0);
    cairo_surface_set_device_offset(surface, 0, 0);
    cairo_surface_destroy(surface);
    return true;
}

bool LayerAccess::reach(const Layer& l, const Layer::Values& v, const cairo_matrix_t& toDevice, bool presentation,
                        int depth, DeviceBox& box) {
    if (depth > 64) return false;
    auto add = [&](const gfx::Rect& r) {
        double xs[4] = {r.minX(), r.maxX(), r.minX(), r.maxX()};
        double ys[4] = {r.minY(), r.minY(), r.maxY(), r.maxY()};
        for (int i = 0; i < 4; ++i) {
            cairo_matrix_transform_point(&toDevice, &xs[i], &ys[i]);
            box.x0 = std::min(box.x0, xs[i]), box.x1 = std::max(box.x1, xs[i]);
            box.y0 = std::min(box.y0, ys[i]), box.y1 = std::max(box.y1, ys[i]);
        }
    };
    add(v.bounds);
    if (l.masksToBounds_) return true;
    if (l.contents_) add(gravityRect(l.gravity_, v.bounds, l.contents_->size()));
    for (const auto& s : l.sublayers_) {
        if (s->hidden_) continue;
        const Layer::Values sv = presentation ? s->presentation() : s->model_;
        if (!(sv.opacity > 0.0f)) continue;
        const cairo_matrix_t sub = sublayerToDevice(sv, s->anchor_, toDevice);
        if (!std::isfinite(sub.xx) || !std::isfinite(sub.yx) || !std::isfinite(sub.xy) || !std::isfinite(sub.yy) ||
            !std::isfinite(sub.x0) || !std::isfinite(sub.y0))
            return false;
        if (!reach(*s, sv, sub, presentation, depth + 1, box)) return false;
    }
    return true;
}

void LayerAccess::compositeSublayer(Layer& s, gfx::Context& ctx, bool presentation) {
    if (s.hidden_) return;
    Layer::Values v = presentation ? s.presentation() : s.model_;
    if (!(v.opacity > 0.0f)) return;
    cairo_t* cr = ctx.cairo();
    cairo_save(cr);
    const cairo_matrix_t own = cairoMatrix(detail::layerToSuperlayer(v, s.anchor_));
    cairo_transform(cr, &own);
    // A layer whose drawing stays inside its bounds is skipped when it is out of sight.
    if ((s.sublayers_.empty() || s.masksToBounds_) && !intersectsClip(cr, v.bounds)) {
        cairo_restore(cr);
        return;
    }
    if (v.opacity < 1.0f) {
        compositeTranslucent(s, v, ctx, presentation);
    } else if (!compositeTurned(s, v, ctx, presentation)) {
        composite(s, v, ctx, presentation);
    }
    cairo_restore(cr);
}

// A layer turned by quarter turns (the root view of a phone held sideways) makes every
// surface below it take pixman's transformed path, several times slower than an upright
// copy. When the layer's opaque background fills whole pixels and nothing of it shows
// outside its bounds, it is composited upright into a picture of its own, which is then
// copied turned in one step. The pixels are the same: the turn maps whole pixels onto
// whole pixels, and over an opaque background a blend gives what it gives on the screen.
bool LayerAccess::compositeTurned(Layer& l, const Layer::Values& v, gfx::Context& ctx, bool presentation) {
    auto& st = state();
    // Snapshots may draw content straight in, under the turn: not here.
    if (!st.turnedFastPath || !presentation || st.compositingUpright) return false;
    if (st.turnedDeclines > 0) {
        --st.turnedDeclines;
        return false;
    }
    if (!l.background_ || l.background_->isPattern() || !(l.background_->alpha() >= 1.0f)) return false;
    cairo_t* cr = ctx.cairo();
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    const double k = std::fabs(m.xy);
    if (!(m.xx == 0 && m.yy == 0 && k > 0 && std::fabs(m.yx) == k)) return false;
    const gfx::Rect& b = v.bounds;
    const double pw = b.width() * k, ph = b.height() * k;
    if (pw != std::floor(pw) || ph != std::floor(ph) || pw < 1 || ph < 1 || pw > 8192 || ph > 8192) return false;
    double x0 = b.minX(), y0 = b.minY(), x1 = b.maxX(), y1 = b.maxY();
    cairo_user_to_device(cr, &x0, &y0);
    cairo_user_to_device(cr, &x1, &y1);
    if (x0 != std::floor(x0) || y0 != std::floor(y0)) return false;
    // It fills all that is in sight, clipped to whole pixels (so whatever it draws outside
    // its bounds is out of sight anyway): the root view of a turned phone.
    const auto clip = wholePixelClip(cr);
    if (!clip) return false;
    for (const cairo_rectangle_int_t& c : *clip) {
        if (c.x < std::min(x0, x1) || c.x + c.width > std::max(x0, x1) || c.y < std::min(y0, y1) ||
            c.y + c.height > std::max(y0, y1))
            return false;
    }

    const int w = static_cast<int>(pw), h = static_cast<int>(ph);
    if (!st.turnedPicture || cairo_image_surface_get_width(st.turnedPicture) != w ||
        cairo_image_surface_get_height(st.turnedPicture) != h) {
        if (st.turnedPicture) cairo_surface_destroy(st.turnedPicture);
        st.turnedPicture = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    }
    cairo_surface_t* picture = cairo_surface_reference(st.turnedPicture);
    st.compositingUpright = true;
    st.uprightExact = true;
    {
        cairo_t* upright = cairo_create(picture);
        cairo_scale(upright, k, k);
        cairo_translate(upright, -b.minX(), -b.minY());
        gfx::Context sub(upright, ctx.scale());
        composite(l, v, sub, presentation);
        cairo_destroy(upright);
    }
    st.compositingUpright = false;
    if (!st.uprightExact) {
        // Scaled or rotated pictures inside: drawn turned, as they always were.
        cairo_surface_destroy(picture);
        st.turnedDeclines = 30;
        return false;
    }

    cairo_save(cr);
    cairo_translate(cr, b.minX(), b.minY());
    cairo_scale(cr, 1.0 / k, 1.0 / k);
    if (!copyTurned(cr, picture, *clip)) {
        cairo_set_source_surface(cr, picture, 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_rectangle(cr, 0, 0, w, h);
        cairo_fill(cr);
    }
    cairo_restore(cr);
    cairo_surface_destroy(picture);
    ++st.compositedUpright;
    return true;
}

void LayerAccess::composite(Layer& l, const Layer::Values& v, gfx::Context& ctx, bool presentation) {
    cairo_t* cr = ctx.cairo();
    const gfx::Rect& b = v.bounds;
    if (l.masksToBounds_) {
        cairo_save(cr);
        cairo_rectangle(cr, b.x(), b.y(), b.width(), b.height());
        cairo_clip(cr);
    }
    if (l.background_ && !l.background_->isClear()) {
        if (l.background_->isPattern()) {
            noteTurnSensitive();
            // Patterns tile from the layer's top-left.
            cairo_save(cr);
            cairo_translate(cr, b.x(), b.y());
            gfx::Context sub(cr, ctx.scale());
            sub.setFillColor(*l.background_);
            sub.fillRect(gfx::Rect(0, 0, b.width(), b.height()));
            cairo_restore(cr);
        } else {
            setSource(cr, *l.background_);
            cairo_rectangle(cr, b.x(), b.y(), b.width(), b.height());
            // An opaque colour replaces what lies below: no need to blend.
            bool opaque = l.background_->alpha() >= 1.0f;
            if (opaque) cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
            cairo_fill(cr);
            if (opaque) cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        }
    }
    if (l.contents_) {
        const gfx::Image& image = *l.contents_;
        gfx::Rect r = gravityRect(l.gravity_, b, image.size());
        if (image.isStretchable()) {
            noteTurnSensitive();
            cairo_save(cr);
            gfx::Context sub(cr, ctx.scale());
            sub.drawImage(image, r);
            cairo_restore(cr);
        } else {
            paintSurface(cr, image.surface(), r, image.pixelWidth(), image.pixelHeight());
        }
    }
    if (l.drawsContent_ && presentation && (l.needsDisplay_ || !l.staleRects_.empty()) && !l.displaying_) {
        // Left undrawn under a cover that has just let it show (its fade began between the
        // frame's drawing and this composite): drawn now, for what the clip shows.
        double x0, y0, x1, y1;
        cairo_clip_extents(cr, &x0, &y0, &x1, &y1);
        gfx::Rect seen(static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(x1 - x0),
                       static_cast<float>(y1 - y0));
        // (Of parts marked to be drawn again, only what the clip shows: the rest waits for
        // the frame.)
        displayInSight(l, seen, seen.size, l.view_ ? ctx.scale() : l.contentsScale_, 0);
    }
    if (l.drawsContent_) {
        bool useBacking = l.backing_.surface && (presentation || (!l.needsDisplay_ && l.staleRects_.empty())) &&
                          (presentation || l.backingCovers(b, l.backing_.scale));
        if (useBacking) {
            auto& bk = l.backing_;
            // While the bounds animate, the drawing (made for the model bounds) shows
            // within the bounds on screen.
            bool clip = !(b == l.model_.bounds);
            if (clip) {
                cairo_save(cr);
                cairo_rectangle(cr, b.x(), b.y(), b.width(), b.height());
                cairo_clip(cr);
            }
            paintSurface(cr, bk.surface, bk.rect, cairo_image_surface_get_width(bk.surface),
                         cairo_image_surface_get_height(bk.surface), bk.inkX, bk.inkY, bk.inkWidth, bk.inkHeight);
            if (clip) cairo_restore(cr);
        } else if (!presentation && !l.displaying_) {
            // A snapshot of content not drawn yet (or not all of it): draw it straight in.
            cairo_save(cr);
            cairo_rectangle(cr, b.x(), b.y(), b.width(), b.height());
            cairo_clip(cr);
            gfx::Context sub(cr, ctx.scale());
            l.displaying_ = true;
            bool reachedBase = false;
            // Into a group of its own, to see whether anything came of a drawing that
            // reached the base (a subclass may call it before drawing its own).
            cairo_push_group(cr);
            {
                detail::BaseDrawScope scope;
                l.drawInContext(sub);
                reachedBase = scope.reached();
            }
            cairo_pattern_t* drawn = cairo_pop_group(cr);
            if (reachedBase && !hasInk(drawn)) l.drawsContent_ = false;
            cairo_set_source(cr, drawn);
            cairo_paint(cr);
            cairo_pattern_destroy(drawn);
            l.displaying_ = false;
            cairo_restore(cr);
        }
    }
    auto sublayers = l.sublayers_;
    for (size_t i = firstSublayerInSight(l, cr, presentation); i < sublayers.size(); ++i)
        compositeSublayer(*sublayers[i], ctx, presentation);
    if (l.masksToBounds_) cairo_restore(cr);
}

// A sublayer that paints every pixel of the clip opaque hides the sublayers before it:
// they are not composited (and the pictures they show need not be rasterised), which
// leaves the same pixels. Under the launch splash this is the whole tab interface.
size_t LayerAccess::firstSublayerInSight(Layer& l, cairo_t* cr, bool presentation) {
    if (l.sublayers_.size() < 2) return 0;
    cairo_matrix_t toDevice;
    cairo_get_matrix(cr, &toDevice);
    DeviceBox clip{};
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_clip_extents(cr, &clip.x0, &clip.y0, &clip.x1, &clip.y1);
    cairo_restore(cr);
    // Every pixel the clip touches, whole.
    clip = {std::floor(clip.x0), std::floor(clip.y0), std::ceil(clip.x1), std::ceil(clip.y1)};
    if (!(clip.x1 > clip.x0 && clip.y1 > clip.y0)) return 0;
    for (size_t i = l.sublayers_.size(); i-- > 1;)
        if (hidesWhatLiesBelow(*l.sublayers_[i], toDevice, clip, presentation, 2)) return i;
    return 0;
}

// Whether the layer covers the clip with an opaque solid colour: its own background, or
// that of a sublayer `depth` levels down at most. Only upright layers at full opacity
// count, and each layer on the way must cover the clip itself (so no mask can cut into it).
bool LayerAccess::hidesWhatLiesBelow(const Layer& s, const cairo_matrix_t& superToDevice, const DeviceBox& clip,
                                     bool presentation, int depth) {
    if (s.hidden_) return false;
    const Layer::Values v = presentation ? s.presentation() : s.model_;
    if (!(v.opacity >= 1.0f)) return false;
    const cairo_matrix_t toDevice = sublayerToDevice(v, s.anchor_, superToDevice);
    if (toDevice.xy != 0 || toDevice.yx != 0 || !(toDevice.xx > 0) || !(toDevice.yy > 0)) return false;
    const gfx::Rect& b = v.bounds;
    double x0 = b.minX(), y0 = b.minY(), x1 = b.maxX(), y1 = b.maxY();
    cairo_matrix_transform_point(&toDevice, &x0, &y0);
    cairo_matrix_transform_point(&toDevice, &x1, &y1);
    if (!(x0 <= clip.x0 && y0 <= clip.y0 && x1 >= clip.x1 && y1 >= clip.y1)) return false;
    if (s.background_ && !s.background_->isPattern() && s.background_->alpha() >= 1.0f) return true;
    if (depth == 0) return false;
    for (size_t i = s.sublayers_.size(); i-- > 0;)
        if (hidesWhatLiesBelow(*s.sublayers_[i], toDevice, clip, presentation, depth - 1)) return true;
    return false;
}

// The sublayers before the last one that hides the whole window. The compositor asks the
// same of a clip within the window, so it leaves them out too; should it not (a cover
// that began to fade in between), it draws them itself.
size_t LayerAccess::firstSublayerInSightOfWindow(Layer& l, const gfx::AffineTransform& toWindow, const gfx::Rect& window,
                                                 float scale) {
    if (l.sublayers_.size() < 2) return 0;
    cairo_matrix_t toDevice = cairoMatrix(toWindow);
    cairo_matrix_t pixels;
    cairo_matrix_init_scale(&pixels, scale, scale);
    cairo_matrix_multiply(&toDevice, &toDevice, &pixels);
    const DeviceBox clip{std::floor(window.minX() * scale), std::floor(window.minY() * scale),
                         std::ceil(window.maxX() * scale), std::ceil(window.maxY() * scale)};
    for (size_t i = l.sublayers_.size(); i-- > 1;)
        if (hidesWhatLiesBelow(*l.sublayers_[i], toDevice, clip, true, 2)) return i;
    return 0;
}

void LayerAccess::displayInSight(Layer& l, const gfx::Rect& seen, gfx::Size screen, float s, float staleMargin) {
    // The content is drawn for the model bounds: the frames of an animated size change
    // composite that one drawing instead of drawing each step anew.
    const gfx::Rect& b = l.model_.bounds;
    bool large = b.width() * s > Layer::kMaxBackingPixels || b.height() * s > Layer::kMaxBackingPixels;
    gfx::Rect needed = b;
    gfx::Rect draw = b;
    if (large) {
        // Only the part in sight, with a screen's worth of margin around it, is drawn.
        needed = seen.intersection(b);
        gfx::Rect margin = seen.insetBy(-screen.width, -screen.height).intersection(b);
        float maxPoints = Layer::kMaxBackingPixels / s;
        if (margin.width() > maxPoints) {
            float x = std::max(b.minX(), std::min(needed.midX() - maxPoints / 2, b.maxX() - maxPoints));
            margin = gfx::Rect(x, margin.y(), maxPoints, margin.height());
        }
        if (margin.height() > maxPoints) {
            float y = std::max(b.minY(), std::min(needed.midY() - maxPoints / 2, b.maxY() - maxPoints));
            margin = gfx::Rect(margin.x(), y, margin.width(), maxPoints);
        }
        draw = margin;
    }
    const gfx::Rect reach = seen.insetBy(-screen.width * staleMargin, -screen.height * staleMargin);
    if (l.needsDisplay_ || (!needed.isEmpty() && !l.backingCovers(needed, s))) {
        // A layer of several screens draws what is in sight of it (with a quarter of a
        // screen around it) now, and the rest when it comes into sight.
        const bool wide = !large && staleMargin > 0 && (b.width() > 2 * screen.width || b.height() > 2 * screen.height);
        if (wide)
            l.display(draw, s, reach);
        else if (!needed.isEmpty() || !large)
            l.display(draw, s);
    }
    if (!l.staleRects_.empty()) {
        // Parts marked to be drawn again: what is in sight of them, with a quarter of a
        // screen around it, now; the rest when it comes into sight.
        gfx::Rect part;
        for (const auto& r : l.staleRects_) part = part.unionWith(r.intersection(reach));
        if (!part.isEmpty()) l.displayPart(part);
    }
}

void LayerAccess::displayTree(Layer& l, const gfx::AffineTransform& toWindow, const gfx::Rect& window, float scale,
                              bool leaveCovered) {
    if (l.hidden_) return;
    if (l.drawsContent_)
        displayInSight(l, toWindow.inverted().apply(window), window.size, l.view_ ? scale : l.contentsScale_);
    auto sublayers = l.sublayers_;
    size_t first = leaveCovered ? firstSublayerInSightOfWindow(l, toWindow, window, scale) : 0;
    if (first > 0) Renderer::drawCoveredLater();
    for (size_t i = first; i < sublayers.size(); ++i) {
        Layer::Values sv = sublayers[i]->presentation();
        displayTree(*sublayers[i], detail::layerToSuperlayer(sv, sublayers[i]->anchor_).concat(toWindow), window, scale,
                    leaveCovered);
    }
}

namespace detail {

namespace {
long g_layoutRuns = 0;
}
long layoutRuns() { return g_layoutRuns; }
void countLayoutRun() { ++g_layoutRuns; }

void compositeLayer(Layer& layer, gfx::Context& context, bool presentation) {
    if (layer.isHidden()) return;
    Layer::Values v = presentation ? layer.presentation() : layer.model();
    if (!(v.opacity > 0.0f)) return;
    cairo_t* cr = context.cairo();
    cairo_save(cr);
    if (v.opacity < 1.0f) {
        LayerAccess::compositeTranslucent(layer, v, context, presentation);
    } else {
        LayerAccess::composite(layer, v, context, presentation);
    }
    cairo_restore(cr);
}

}  // namespace detail

void Renderer::drawCoveredLater() {
    auto& st = state();
    auto& loop = fnd::RunLoop::main();
    if (st.coveredCall && loop.isPending(st.coveredCall)) return;
    // After the frame: by the time the cover lets it show, its drawing is ready.
    st.coveredCall = loop.post([] {
        state().coveredCall = 0;
        const float scale = Screen::mainScreen().scale();
        auto windows = Application::shared().windows();
        for (Window* w : windows) {
            auto& current = Application::shared().windows();
            if (std::find(current.begin(), current.end(), w) == current.end() || w->isHidden()) continue;
            updateWindow(*w, scale, false);
        }
    });
}

void Renderer::updateWindow(Window& window, float scale) { updateWindow(window, scale, true); }

void Renderer::updateWindow(Window& window, float scale, bool leaveCovered) {
    auto& st = state();
    bool wasInLayout = st.inLayout;
    st.inLayout = true;
    // A layout that resizes views marks them for layout again; a few more passes settle
    // it, without letting a layout that always marks itself run away.
    bool settled = false;
    for (int pass = 0; pass < 4 && !settled; ++pass) {
        long before = detail::layoutRuns();
        window.layoutIfNeeded();
        settled = detail::layoutRuns() == before;
    }
    st.inLayout = wasInLayout;
    // Still unsettled: the rest waits for the next frame.
    if (!settled) setNeedsFrame();
    gfx::Rect bounds = window.bounds();
    LayerAccess::displayTree(*window.layer(), gfx::AffineTransform::makeTranslation(-bounds.x(), -bounds.y()),
                             gfx::Rect(0, 0, bounds.width(), bounds.height()), scale, leaveCovered);
}

void Renderer::prepare(Window& window) {
    if (window.isHidden()) return;
    updateWindow(window, Screen::mainScreen().scale());
}

void Renderer::render(Window& window, gfx::Context& context) {
    updateWindow(window, context.scale());
    cairo_t* cr = context.cairo();
    cairo_save(cr);
    // The screen is black wherever the window shows nothing.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    gfx::Rect b = window.bounds();
    cairo_translate(cr, -b.x(), -b.y());
    const long turnedBefore = state().compositedUpright;
    LayerAccess::composite(*window.layer(), window.layer()->presentation(), context, true);
    cairo_restore(cr);
    // The upright picture of a turned screen is let go a second after the screen stopped
    // being turned.
    auto& st = state();
    st.rendersUnturned = st.compositedUpright == turnedBefore ? st.rendersUnturned + 1 : 0;
    if (st.rendersUnturned > 60 && st.turnedPicture) {
        cairo_surface_destroy(st.turnedPicture);
        st.turnedPicture = nullptr;
    }
    // Likewise the group surfaces, 60 frames after the last translucent layer.
    st.rendersWithoutGroups = st.groupUsed ? 0 : st.rendersWithoutGroups + 1;
    st.groupUsed = false;
    if (st.rendersWithoutGroups > 60) st.dropGroupSurfaces();
    // An animation started by this render's layout needs the frames that follow.
    if (!state().inFrame && detail::animationsRunOnWindows()) setNeedsFrame();
}

bool Renderer::needsDisplay() { return state().dirty || detail::animationsRunOnWindows(); }

int Renderer::addPresenter(Presenter presenter) {
    auto& st = state();
    int id = st.nextPresenter++;
    st.presenters.emplace_back(id, std::move(presenter));
    return id;
}

void Renderer::removePresenter(int id) {
    std::erase_if(state().presenters, [id](auto& p) { return p.first == id; });
}

long Renderer::frameCount() { return state().frames; }

void Renderer::setTurnedLayerFastPath(bool enabled) {
    state().turnedFastPath = enabled;
    state().turnedDeclines = 0;
}

long Renderer::turnedLayersCompositedUpright() { return state().compositedUpright; }

void Renderer::setNeedsFrame() {
    auto& st = state();
    // Changes made while the frame lays out are shown by that same frame.
    if (st.inLayout) return;
    st.dirty = true;
    auto& loop = fnd::RunLoop::main();
    if (!st.handler) st.handler = loop.addFrameHandler([](fnd::Date) { Renderer::runFrame(); });
    loop.requestFrame();
}

void Renderer::runFrame() {
    auto& st = state();
    if (st.inFrame) return;
    st.inFrame = true;
    st.dirty = false;
    float scale = Screen::mainScreen().scale();
    auto windows = Application::shared().windows();
    for (Window* w : windows) {
        // A window may go while another one's layout runs.
        auto& current = Application::shared().windows();
        if (std::find(current.begin(), current.end(), w) == current.end()) continue;
        if (!w->isHidden()) updateWindow(*w, scale);
    }
    ++st.frames;
    auto presenters = st.presenters;
    for (auto& [id, p] : presenters) p();
    st.inFrame = false;
    if (detail::animationsRunOnWindows()) {
        st.dirty = true;
        fnd::RunLoop::main().requestFrame();
    }
}

}  // namespace ui
