#include "platform/ui/Renderer.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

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
    bool dirty = false;
    bool inLayout = false;
    bool inFrame = false;
    int handler = 0;
    long frames = 0;
    int nextPresenter = 1;
    std::vector<std::pair<int, Renderer::Presenter>> presenters;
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
    bool pixelAligned = m.xx == 1 && m.yy == 1 && m.xy == 0 && m.yx == 0 && m.x0 == std::floor(m.x0) &&
                        m.y0 == std::floor(m.y0);
    if (pixelAligned) {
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
    static void compositeSublayer(Layer& layer, gfx::Context& ctx, bool presentation);
    static void displayTree(Layer& layer, const gfx::AffineTransform& toWindow, const gfx::Rect& window, float scale);
    static void pushGroupForOpacity(Layer& layer, const Layer::Values& v, cairo_t* cr);
};

// A translucent layer is drawn into a group first. Cairo makes the group as large as the
// clip, the whole screen by default: a clear and a blend of every pixel for each fading
// label. When all the layer's drawing stays in a known rectangle (its bounds, and its
// contents image, with no sublayers or sublayers clipped to the bounds), the group is cut
// to the whole device pixels around it: the pixels it can reach are drawn as before, and
// none outside them is touched either way.
void LayerAccess::pushGroupForOpacity(Layer& l, const Layer::Values& v, cairo_t* cr) {
    if (l.sublayers_.empty() || l.masksToBounds_) {
        gfx::Rect reach = v.bounds;
        if (l.contents_ && !l.masksToBounds_)
            reach = reach.unionWith(gravityRect(l.gravity_, v.bounds, l.contents_->size()));
        double xs[4] = {reach.minX(), reach.maxX(), reach.minX(), reach.maxX()};
        double ys[4] = {reach.minY(), reach.minY(), reach.maxY(), reach.maxY()};
        double x1 = HUGE_VAL, y1 = HUGE_VAL, x2 = -HUGE_VAL, y2 = -HUGE_VAL;
        for (int i = 0; i < 4; ++i) {
            cairo_user_to_device(cr, &xs[i], &ys[i]);
            x1 = std::min(x1, xs[i]), x2 = std::max(x2, xs[i]);
            y1 = std::min(y1, ys[i]), y2 = std::max(y2, ys[i]);
        }
        if (std::isfinite(x1) && std::isfinite(y1) && std::isfinite(x2) && std::isfinite(y2)) {
            // One pixel more all round, for the edges that filtering and antialiasing blur.
            x1 = std::floor(x1) - 1, y1 = std::floor(y1) - 1, x2 = std::ceil(x2) + 1, y2 = std::ceil(y2) + 1;
            cairo_matrix_t user;
            cairo_get_matrix(cr, &user);
            cairo_identity_matrix(cr);
            cairo_rectangle(cr, x1, y1, x2 - x1, y2 - y1);
            cairo_clip(cr);
            cairo_set_matrix(cr, &user);
        }
    }
    cairo_push_group(cr);
}

void LayerAccess::compositeSublayer(Layer& s, gfx::Context& ctx, bool presentation) {
    if (s.hidden_) return;
    Layer::Values v = presentation ? s.presentation() : s.model_;
    if (!(v.opacity > 0.0f)) return;
    cairo_t* cr = ctx.cairo();
    cairo_save(cr);
    auto m = detail::layerToSuperlayer(v, s.anchor_);
    cairo_matrix_t cm;
    cairo_matrix_init(&cm, m.a, m.b, m.c, m.d, m.tx, m.ty);
    cairo_transform(cr, &cm);
    // A layer whose drawing stays inside its bounds is skipped when it is out of sight.
    if ((s.sublayers_.empty() || s.masksToBounds_) && !intersectsClip(cr, v.bounds)) {
        cairo_restore(cr);
        return;
    }
    if (v.opacity < 1.0f) {
        pushGroupForOpacity(s, v, cr);
        composite(s, v, ctx, presentation);
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, v.opacity);
    } else {
        composite(s, v, ctx, presentation);
    }
    cairo_restore(cr);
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
            cairo_save(cr);
            gfx::Context sub(cr, ctx.scale());
            sub.drawImage(image, r);
            cairo_restore(cr);
        } else {
            paintSurface(cr, image.surface(), r, image.pixelWidth(), image.pixelHeight());
        }
    }
    if (l.drawsContent_) {
        bool useBacking = l.backing_.surface && (presentation || !l.needsDisplay_) &&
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
    auto m = detail::layerToSuperlayer(v, s.anchor_);
    cairo_matrix_t own, toDevice;
    cairo_matrix_init(&own, m.a, m.b, m.c, m.d, m.tx, m.ty);
    cairo_matrix_multiply(&toDevice, &own, &superToDevice);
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

void LayerAccess::displayTree(Layer& l, const gfx::AffineTransform& toWindow, const gfx::Rect& window, float scale) {
    if (l.hidden_) return;
    if (l.drawsContent_) {
        float s = l.view_ ? scale : l.contentsScale_;
        // The content is drawn for the model bounds: the frames of an animated size
        // change composite that one drawing instead of drawing each step anew.
        const gfx::Rect& b = l.model_.bounds;
        bool large = b.width() * s > Layer::kMaxBackingPixels || b.height() * s > Layer::kMaxBackingPixels;
        gfx::Rect needed = b;
        gfx::Rect draw = b;
        if (large) {
            // Only the part in sight, with a screen's worth of margin around it, is drawn.
            gfx::Rect seen = toWindow.inverted().apply(window);
            needed = seen.intersection(b);
            gfx::Rect margin = seen.insetBy(-window.width(), -window.height()).intersection(b);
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
        if (l.needsDisplay_ || (!needed.isEmpty() && !l.backingCovers(needed, s))) {
            if (!needed.isEmpty() || !large) l.display(draw, s);
        }
    }
    auto sublayers = l.sublayers_;
    for (auto& sub : sublayers) {
        Layer::Values sv = sub->presentation();
        displayTree(*sub, detail::layerToSuperlayer(sv, sub->anchor_).concat(toWindow), window, scale);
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
        LayerAccess::pushGroupForOpacity(layer, v, cr);
        LayerAccess::composite(layer, v, context, presentation);
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, v.opacity);
    } else {
        LayerAccess::composite(layer, v, context, presentation);
    }
    cairo_restore(cr);
}

}  // namespace detail

void Renderer::updateWindow(Window& window, float scale) {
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
                             gfx::Rect(0, 0, bounds.width(), bounds.height()), scale);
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
    LayerAccess::composite(*window.layer(), window.layer()->presentation(), context, true);
    cairo_restore(cr);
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
