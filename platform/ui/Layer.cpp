#include "platform/ui/Layer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <sys/mman.h>

#include "platform/foundation/Log.h"
#include "platform/foundation/Numbers.h"
#include "platform/graphics/Context.h"
#include "platform/ui/AnimationValues.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/RendererInternal.h"
#include "platform/ui/View.h"

namespace ui {

namespace {
constexpr fnd::TimeInterval kEndTolerance = 1e-6;
}

namespace detail {

namespace {
std::vector<std::weak_ptr<Layer>>& animating() {
    static std::vector<std::weak_ptr<Layer>> layers;
    return layers;
}
}  // namespace

void registerAnimatingLayer(const std::shared_ptr<Layer>& layer) {
    for (auto& w : animating())
        if (w.lock() == layer) return;
    animating().push_back(layer);
}

bool animationsRunOnWindows() {
    bool any = false;
    auto& list = animating();
    std::erase_if(list, [&](const std::weak_ptr<Layer>& w) {
        auto l = w.lock();
        if (!l || !l->hasAnimations()) return true;
        if (l->isOnWindow()) any = true;
        return false;
    });
    return any;
}

gfx::AffineTransform layerToSuperlayer(const Layer::Values& v, gfx::Point anchor) {
    float ax = v.bounds.x() + anchor.x * v.bounds.width();
    float ay = v.bounds.y() + anchor.y * v.bounds.height();
    return gfx::AffineTransform::makeTranslation(-ax, -ay)
        .concat(v.transform)
        .concat(gfx::AffineTransform::makeTranslation(v.position.x, v.position.y));
}

}  // namespace detail

Layer::Layer() = default;

Layer::~Layer() {
    for (auto& s : sublayers_) s->superlayer_ = nullptr;
    dropBacking();
    // Whoever waits on an animation of a layer that goes hears that it did not finish.
    auto running = std::move(animations_);
    animations_.clear();
    for (auto& r : running) stopRunning(std::move(r), false);
}

// ---- Model values

void Layer::setBounds(const gfx::Rect& bounds) {
    if (bounds == model_.bounds) return;
    bool resized = bounds.size != model_.bounds.size;
    model_.bounds = bounds;
    if (resized) setNeedsDisplay();
    setNeedsComposite();
}

void Layer::setPosition(gfx::Point position) {
    if (position == model_.position) return;
    model_.position = position;
    setNeedsComposite();
}

void Layer::setAnchorPoint(gfx::Point anchor) {
    if (anchor == anchor_) return;
    anchor_ = anchor;
    setNeedsComposite();
}

void Layer::setTransform(const gfx::AffineTransform& t) {
    if (t == model_.transform) return;
    model_.transform = t;
    setNeedsComposite();
}

void Layer::setOpacity(float opacity) {
    if (std::isnan(opacity)) opacity = 0;
    opacity = std::clamp(opacity, 0.0f, 1.0f);
    if (opacity == model_.opacity) return;
    model_.opacity = opacity;
    setNeedsComposite();
}

void Layer::setHidden(bool hidden) {
    if (hidden == hidden_) return;
    hidden_ = hidden;
    setNeedsComposite();
}

void Layer::setBackgroundColor(std::optional<gfx::Color> color) {
    if (color == background_) return;
    background_ = std::move(color);
    setNeedsComposite();
}

void Layer::setMasksToBounds(bool masks) {
    if (masks == masksToBounds_) return;
    masksToBounds_ = masks;
    setNeedsComposite();
}

void Layer::setContentsScale(float scale) {
    if (!(scale > 0)) scale = 1;
    if (scale == contentsScale_) return;
    contentsScale_ = scale;
    setNeedsDisplay();
}

void Layer::setContents(gfx::ImagePtr image) {
    if (image == contents_) return;
    contents_ = std::move(image);
    setNeedsComposite();
}

void Layer::setContentsGravity(ContentsGravity gravity) {
    if (gravity == gravity_) return;
    gravity_ = gravity;
    setNeedsComposite();
}

gfx::Rect Layer::frame() const {
    // Position, size and transform make the frame; the bounds' origin (a scroll view's
    // offset) does not enter, so the frame cannot drift with it by a rounding.
    const gfx::Size size = model_.bounds.size;
    if (model_.transform.isIdentity())
        return gfx::Rect(model_.position.x - anchor_.x * size.width, model_.position.y - anchor_.y * size.height,
                         size.width, size.height);
    Values unshifted = model_;
    unshifted.bounds.origin = {};
    return detail::layerToSuperlayer(unshifted, anchor_).apply(unshifted.bounds);
}

void Layer::setFrame(const gfx::Rect& frame) {
    float w = std::fabs(frame.width()), h = std::fabs(frame.height());
    setBounds(gfx::Rect(model_.bounds.origin, gfx::Size{w, h}));
    setPosition(gfx::Point{frame.minX() + anchor_.x * w, frame.minY() + anchor_.y * h});
}

// ---- Sublayers

void Layer::attachSublayer(const std::shared_ptr<Layer>& layer, size_t index) {
    if (!layer || layer.get() == this) return;
    auto keep = layer;
    if (layer->superlayer_) layer->superlayer_->detachSublayer(layer.get());
    index = std::min(index, sublayers_.size());
    sublayers_.insert(sublayers_.begin() + static_cast<std::ptrdiff_t>(index), layer);
    layer->superlayer_ = this;
    setNeedsComposite();
    if (layer->hasAnimations()) detail::registerAnimatingLayer(layer);
}

void Layer::detachSublayer(Layer* layer) {
    auto it = std::find_if(sublayers_.begin(), sublayers_.end(), [&](auto& s) { return s.get() == layer; });
    if (it == sublayers_.end()) return;
    (*it)->superlayer_ = nullptr;
    sublayers_.erase(it);
    setNeedsComposite();
}

void Layer::addSublayer(const std::shared_ptr<Layer>& layer) {
    if (layer && layer->superlayer_ == this) {
        auto keep = layer;
        detachSublayer(layer.get());
    }
    attachSublayer(layer, sublayers_.size());
}

void Layer::insertSublayerAtIndex(const std::shared_ptr<Layer>& layer, size_t index) {
    if (layer && layer->superlayer_ == this) {
        auto keep = layer;
        detachSublayer(layer.get());
    }
    attachSublayer(layer, index);
}

void Layer::insertSublayerBelow(const std::shared_ptr<Layer>& layer, const Layer* sibling) {
    if (!layer) return;
    auto keep = layer;
    if (layer->superlayer_ == this) detachSublayer(layer.get());
    auto it = std::find_if(sublayers_.begin(), sublayers_.end(), [&](auto& s) { return s.get() == sibling; });
    attachSublayer(layer, it == sublayers_.end() ? 0 : static_cast<size_t>(it - sublayers_.begin()));
}

void Layer::insertSublayerAbove(const std::shared_ptr<Layer>& layer, const Layer* sibling) {
    if (!layer) return;
    auto keep = layer;
    if (layer->superlayer_ == this) detachSublayer(layer.get());
    auto it = std::find_if(sublayers_.begin(), sublayers_.end(), [&](auto& s) { return s.get() == sibling; });
    attachSublayer(layer, it == sublayers_.end() ? sublayers_.size() : static_cast<size_t>(it - sublayers_.begin()) + 1);
}

void Layer::removeFromSuperlayer() {
    if (!superlayer_) return;
    auto keep = weak_from_this().lock();
    superlayer_->detachSublayer(this);
}

bool Layer::isOnWindow() const {
    const Layer* l = this;
    while (l->superlayer_) l = l->superlayer_;
    return l->isRootOfWindow_;
}

void Layer::setNeedsComposite() {
    if (isOnWindow()) Renderer::setNeedsFrame();
}

// ---- Drawing

void Layer::setNeedsDisplay() {
    if (displaying_) return;
    needsDisplay_ = true;
    setNeedsComposite();
}

void Layer::setNeedsDisplayInRect(const gfx::Rect& rect) {
    if (displaying_ || needsDisplay_) return;
    if (!backing_.surface) {
        setNeedsDisplay();
        return;
    }
    const gfx::Rect part = rect.intersection(backing_.rect);
    if (part.isEmpty()) return;
    for (const auto& r : staleRects_)
        if (r.intersection(part) == part) return;
    std::erase_if(staleRects_, [&](const gfx::Rect& r) { return part.intersection(r) == r; });
    staleRects_.push_back(part);
    // A few rects at most: beyond that, the one around them all.
    if (staleRects_.size() > 8) {
        gfx::Rect all;
        for (const auto& r : staleRects_) all = all.unionWith(r);
        staleRects_.assign(1, all);
    }
    setNeedsComposite();
}

namespace {

// The whole pixels of a backing that a rectangle (in points) touches, within the backing.
struct PixelBox {
    int x0, y0, x1, y1;
    bool isEmpty() const { return x1 <= x0 || y1 <= y0; }
};
PixelBox pixelsOf(const Layer::Backing& b, const gfx::Rect& points) {
    const int w = cairo_image_surface_get_width(b.surface), h = cairo_image_surface_get_height(b.surface);
    const gfx::Rect& r = b.rect;
    return {std::clamp(static_cast<int>(std::floor((points.minX() - r.minX()) * b.scale)), 0, w),
            std::clamp(static_cast<int>(std::floor((points.minY() - r.minY()) * b.scale)), 0, h),
            std::clamp(static_cast<int>(std::ceil((points.maxX() - r.minX()) * b.scale)), 0, w),
            std::clamp(static_cast<int>(std::ceil((points.maxY() - r.minY()) * b.scale)), 0, h)};
}

// What of `r` lies outside `cut`: up to four bands.
void subtract(const gfx::Rect& r, const gfx::Rect& cut, std::vector<gfx::Rect>& out) {
    const gfx::Rect c = r.intersection(cut);
    if (c.isEmpty()) {
        out.push_back(r);
        return;
    }
    if (c.minY() > r.minY()) out.emplace_back(r.minX(), r.minY(), r.width(), c.minY() - r.minY());
    if (c.maxY() < r.maxY()) out.emplace_back(r.minX(), c.maxY(), r.width(), r.maxY() - c.maxY());
    if (c.minX() > r.minX()) out.emplace_back(r.minX(), c.minY(), c.minX() - r.minX(), c.height());
    if (c.maxX() < r.maxX()) out.emplace_back(c.maxX(), c.minY(), r.maxX() - c.maxX(), c.height());
}

}  // namespace

void Layer::displayPart(const gfx::Rect& rect) {
    if (!backing_.surface || !drawsContent_) return;
    const float scale = backing_.scale;
    const gfx::Rect& r = backing_.rect;
    const PixelBox part = pixelsOf(backing_, rect);
    if (part.isEmpty()) return;
    // Drawn with room around it: antialiasing cut by a clip comes out a little otherwise
    // near the cut, so the cut lies where no pixel of the part can feel it. The part's
    // pixels then come out as a whole drawing makes them.
    const PixelBox drawn = pixelsOf(backing_, rect.insetBy(-kPartRoom, -kPartRoom));
    const int dw = drawn.x1 - drawn.x0, dh = drawn.y1 - drawn.y0;
    cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, dw, dh);
    auto keep = weak_from_this().lock();
    displaying_ = true;
    {
        detail::BaseDrawScope scope;
        gfx::Context ctx(scratch, scale);
        ctx.translateCTM(-(r.minX() + drawn.x0 / scale), -(r.minY() + drawn.y0 / scale));
        ctx.clipToRect(gfx::Rect(r.minX() + drawn.x0 / scale, r.minY() + drawn.y0 / scale, dw / scale, dh / scale));
        drawInContext(ctx);
    }
    displaying_ = false;
    cairo_surface_flush(scratch);
    cairo_surface_flush(backing_.surface);
    {
        const auto* from = cairo_image_surface_get_data(scratch);
        auto* to = cairo_image_surface_get_data(backing_.surface);
        const int fromStride = cairo_image_surface_get_stride(scratch), toStride = cairo_image_surface_get_stride(backing_.surface);
        const size_t bytes = static_cast<size_t>(part.x1 - part.x0) * 4;
        for (int y = part.y0; y < part.y1; ++y)
            std::memcpy(to + static_cast<std::ptrdiff_t>(y) * toStride + part.x0 * 4,
                        from + static_cast<std::ptrdiff_t>(y - drawn.y0) * fromStride + (part.x0 - drawn.x0) * 4, bytes);
    }
    cairo_surface_destroy(scratch);
    cairo_surface_mark_dirty(backing_.surface);

    const gfx::Rect pixels(r.minX() + part.x0 / scale, r.minY() + part.y0 / scale, (part.x1 - part.x0) / scale,
                           (part.y1 - part.y0) / scale);
    std::vector<gfx::Rect> stale;
    for (const auto& s : staleRects_) subtract(s, pixels, stale);
    // Without the pieces that others hold.
    staleRects_.clear();
    for (size_t i = 0; i < stale.size(); ++i) {
        bool held = false;
        for (size_t j = 0; j < stale.size() && !held; ++j)
            held = j != i && stale[j].intersection(stale[i]) == stale[i] && (stale[j] != stale[i] || j < i);
        if (!held) staleRects_.push_back(stale[i]);
    }
    // The ink found before, and whatever the new part may hold.
    auto& b = backing_;
    if (b.inkWidth == 0) {
        b.inkX = part.x0, b.inkY = part.y0, b.inkWidth = part.x1 - part.x0, b.inkHeight = part.y1 - part.y0;
    } else {
        const int ix1 = std::max(b.inkX + b.inkWidth, part.x1), iy1 = std::max(b.inkY + b.inkHeight, part.y1);
        b.inkX = std::min(b.inkX, part.x0), b.inkY = std::min(b.inkY, part.y0);
        b.inkWidth = ix1 - b.inkX, b.inkHeight = iy1 - b.inkY;
    }
}

void Layer::displayIfNeeded() {
    if (!needsDisplay_) return;
    display(model_.bounds, contentsScale_);
}

namespace {
thread_local bool g_reachedBaseDraw = false;
}

void detail::markBaseDraw() { g_reachedBaseDraw = true; }

detail::BaseDrawScope::BaseDrawScope() : saved_(g_reachedBaseDraw) { g_reachedBaseDraw = false; }
detail::BaseDrawScope::~BaseDrawScope() { g_reachedBaseDraw = saved_; }
bool detail::BaseDrawScope::reached() const { return g_reachedBaseDraw; }

void Layer::drawInContext(gfx::Context& context) {
    if (view_) {
        view_->drawRect(context, context.clipBoundingBox());
        return;
    }
    g_reachedBaseDraw = true;
}

void Layer::dropBacking() {
    if (backing_.surface) cairo_surface_destroy(backing_.surface);
    backing_ = Backing{};
    staleRects_.clear();
}

bool Layer::backingCovers(const gfx::Rect& visible, float scale) const {
    if (!backing_.surface || backing_.scale != scale) return false;
    const gfx::Rect& r = backing_.rect;
    return visible.minX() >= r.minX() && visible.maxX() <= r.maxX() && visible.minY() >= r.minY() &&
           visible.maxY() <= r.maxY();
}

namespace {

// A backing of many pages takes its memory straight from the system, so that only the
// pages its drawing writes are ever resident: what lies around a label's text, the empty
// rows of a curve, never cost memory. The pixels are the same as in any other surface of
// that size.
constexpr std::size_t kOwnPagesFrom = 64 * 1024;

// The pages of such a backing; a resized backing that still fits in them takes them over.
struct OwnPages {
    OwnPages(void* a, std::size_t l) : address(a), length(l) {}
    OwnPages(const OwnPages&) = delete;
    OwnPages& operator=(const OwnPages&) = delete;
    ~OwnPages() { munmap(address, length); }
    void* address;
    std::size_t length;
};
cairo_user_data_key_t ownPagesKey;

cairo_surface_t* surfaceOnPages(const std::shared_ptr<OwnPages>& pages, int w, int h, int stride) {
    cairo_surface_t* s =
        cairo_image_surface_create_for_data(static_cast<unsigned char*>(pages->address), CAIRO_FORMAT_ARGB32, w, h, stride);
    if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS &&
        cairo_surface_set_user_data(s, &ownPagesKey, new std::shared_ptr<OwnPages>(pages),
                                    [](void* p) { delete static_cast<std::shared_ptr<OwnPages>*>(p); }) ==
            CAIRO_STATUS_SUCCESS)
        return s;
    cairo_surface_destroy(s);
    return nullptr;
}

// A backing of `w` × `h` pixels; one that replaces a backing of another size gets an eighth
// more room either way, so that a view whose size goes on changing a little (a curve that
// grows by a few minutes) keeps drawing into the same pages.
cairo_surface_t* newBackingSurface(int w, int h, bool resized) {
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, w);
    const std::size_t length = static_cast<std::size_t>(stride) * static_cast<std::size_t>(h);
    if (stride > 0 && length >= kOwnPagesFrom) {
        const int roomStride = resized ? cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, w + w / 8) : stride;
        const std::size_t room =
            static_cast<std::size_t>(std::max(stride, roomStride)) * static_cast<std::size_t>(resized ? h + h / 8 : h);
        void* address = mmap(nullptr, room, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (address != MAP_FAILED) {
            // Whole huge pages would make the untouched parts resident too.
            madvise(address, room, MADV_NOHUGEPAGE);
            auto pages = std::make_shared<OwnPages>(address, room);
            if (cairo_surface_t* s = surfaceOnPages(pages, w, h, std::max(stride, roomStride))) return s;
        }
    }
    return cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
}

// The same pages, clear, as a backing of another size: when they hold it and it needs at
// least half of them (a backing that shrinks much gives its pages back). Null otherwise.
cairo_surface_t* resizedOnSamePages(cairo_surface_t* old, int w, int h) {
    auto* held = static_cast<std::shared_ptr<OwnPages>*>(cairo_surface_get_user_data(old, &ownPagesKey));
    if (!held) return nullptr;
    const std::shared_ptr<OwnPages> pages = *held;
    const int natural = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, w);
    // Rows stay where they were, so the pages that hold the drawing stay the same ones.
    const int stride = std::max(natural, cairo_image_surface_get_stride(old));
    const std::size_t needed = static_cast<std::size_t>(stride) * static_cast<std::size_t>(h);
    if (natural <= 0 || needed > pages->length ||
        2 * static_cast<std::size_t>(natural) * static_cast<std::size_t>(h) < pages->length)
        return nullptr;
    return surfaceOnPages(pages, w, h, stride);
}

// Clears a backing for its next drawing: every pixel outside the last drawing's ink is
// clear already, so only the ink's rectangle is wiped (and the pages around it stay
// untouched).
void clearBacking(const Layer::Backing& b) {
    if (b.inkWidth <= 0 || b.inkHeight <= 0) return;
    cairo_surface_flush(b.surface);
    const int stride = cairo_image_surface_get_stride(b.surface);
    unsigned char* row = cairo_image_surface_get_data(b.surface) + b.inkY * stride + b.inkX * 4;
    for (int y = 0; y < b.inkHeight; ++y, row += stride) std::memset(row, 0, static_cast<std::size_t>(b.inkWidth) * 4);
    cairo_surface_mark_dirty(b.surface);
}

}  // namespace

void Layer::display(const gfx::Rect& visible, float scale, std::optional<gfx::Rect> drawOnly) {
    needsDisplay_ = false;
    staleRects_.clear();
    if (!drawsContent_) return;
    if (view_ && view_->drawsNothingOfItsOwn()) {
        drawsContent_ = false;
        dropBacking();
        return;
    }
    gfx::Rect rect = visible.intersection(model_.bounds).integral();
    int w = fnd::saturatingCast<int>(std::ceil(rect.width() * scale));
    int h = fnd::saturatingCast<int>(std::ceil(rect.height() * scale));
    if (w <= 0 || h <= 0) {
        dropBacking();
        return;
    }
    // Never a surface beyond the backing limit (Cairo's own lies at 32767): a layer this
    // large keeps only part of itself, from the top-left of what was asked.
    w = std::min(w, kMaxBackingPixels);
    h = std::min(h, kMaxBackingPixels);
    if (!backing_.surface) {
        // A new surface comes cleared.
        backing_.surface = newBackingSurface(w, h, false);
    } else if (cairo_image_surface_get_width(backing_.surface) != w ||
               cairo_image_surface_get_height(backing_.surface) != h) {
        // Once the last drawing is wiped the pages are all clear, and they serve another
        // size as well as this one, without faulting in new pages.
        cairo_surface_t* resized = resizedOnSamePages(backing_.surface, w, h);
        if (resized) clearBacking(backing_);
        dropBacking();
        backing_.surface = resized ? resized : newBackingSurface(w, h, true);
    } else {
        clearBacking(backing_);
    }
    backing_.rect = gfx::Rect(rect.x(), rect.y(), w / scale, h / scale);
    backing_.scale = scale;
    cairo_surface_mark_dirty(backing_.surface);
    // Only a part: drawn with the same room around it as displayPart gives, which is
    // left to be drawn again with all the rest.
    std::optional<gfx::Rect> part;
    if (drawOnly) {
        part = drawOnly->intersection(backing_.rect);
        if (part->isEmpty()) part.reset();
    }
    const gfx::Rect clip = part ? part->insetBy(-kPartRoom, -kPartRoom).intersection(backing_.rect) : rect;
    auto keep = weak_from_this().lock();
    displaying_ = true;
    bool reachedBase = false;
    {
        detail::BaseDrawScope scope;
        gfx::Context ctx(backing_.surface, scale);
        ctx.translateCTM(-rect.x(), -rect.y());
        ctx.clipToRect(clip);
        drawInContext(ctx);
        reachedBase = scope.reached();
    }
    cairo_surface_flush(backing_.surface);
    displaying_ = false;
    if (part) {
        // Nothing outside the clip was drawn: only there can ink lie.
        const PixelBox drawn = pixelsOf(backing_, clip);
        findInk(drawn.x0, drawn.y0, drawn.x1, drawn.y1);
        subtract(backing_.rect, *part, staleRects_);
        return;
    }
    findInk();
    // Only the base drew (a subclass may call it before drawing its own), and nothing
    // came of it: no surface at all until the view asks to be drawn again.
    if (reachedBase && backing_.inkWidth == 0) {
        drawsContent_ = false;
        dropBacking();
    }
}

namespace {

// Most rows of a backing hold nothing; telling them takes one pass over two pixels at a
// time, without an early exit, which runs at memory speed.
bool rowHasInk(const std::uint32_t* row, int width) {
    constexpr std::uint64_t kAlphas = 0xff000000ff000000ull;
    const int pairs = width / 2;
    std::uint64_t a0 = 0, a1 = 0, a2 = 0, a3 = 0;
    int i = 0;
    for (; i + 4 <= pairs; i += 4) {
        std::uint64_t w[4];
        std::memcpy(w, row + 2 * i, sizeof w);
        a0 |= w[0];
        a1 |= w[1];
        a2 |= w[2];
        a3 |= w[3];
    }
    std::uint64_t any = a0 | a1 | a2 | a3;
    for (; i < pairs; ++i) {
        std::uint64_t w;
        std::memcpy(&w, row + 2 * i, sizeof w);
        any |= w;
    }
    if (width % 2) any |= row[width - 1];
    return (any & kAlphas) != 0;
}

}  // namespace

// Text and drawings leave most of a backing empty; finding the part that holds anything
// once per drawing saves copying the rest at every frame.
void Layer::findInk() {
    findInk(0, 0, cairo_image_surface_get_width(backing_.surface), cairo_image_surface_get_height(backing_.surface));
}

void Layer::findInk(int left, int top, int right, int bottom) {
    auto& b = backing_;
    const int stride = cairo_image_surface_get_stride(b.surface);
    const unsigned char* data = cairo_image_surface_get_data(b.surface);
    auto row = [=](int y) { return reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride); };
    auto anyInk = [](const std::uint32_t* p, int from, int to) { return to > from && rowHasInk(p + from, to - from); };
    // The first and the last row with ink; between them, how far left and right it goes.
    int y0 = top;
    while (y0 < bottom && !anyInk(row(y0), left, right)) ++y0;
    if (y0 >= bottom) {
        b.inkX = b.inkY = b.inkWidth = b.inkHeight = 0;
        return;
    }
    int y1 = bottom - 1;
    while (y1 > y0 && !anyInk(row(y1), left, right)) --y1;
    int x0 = right, x1 = left - 1;
    for (int y = y0; y <= y1; ++y) {
        const std::uint32_t* p = row(y);
        // Only what lies outside the box found so far can widen it.
        if (anyInk(p, left, x0)) {
            int x = left;
            while (!(p[x] >> 24)) ++x;
            x0 = x;
        }
        const int from = std::max(x1 + 1, x0);
        if (anyInk(p, from, right)) {
            int x = right - 1;
            while (!(p[x] >> 24)) --x;
            x1 = x;
        }
    }
    b.inkX = x0;
    b.inkY = y0;
    b.inkWidth = x1 - x0 + 1;
    b.inkHeight = y1 - y0 + 1;
}

void Layer::renderInContext(gfx::Context& context) {
    context.saveGState();
    context.translateCTM(-model_.bounds.x(), -model_.bounds.y());
    detail::compositeLayer(*this, context, false);
    context.restoreGState();
}

// ---- Animations

void Layer::addAnimation(const std::shared_ptr<Animation>& animation, const std::string& key) {
    if (!animation) return;
    auto self = std::static_pointer_cast<Layer>(weak_from_this().lock());
    if (!self) {
        // Its end could never be told to anyone: a layer animates only once it is shared.
        fnd::logLine("ui::Layer: animation ignored on a layer that is not held by a shared pointer");
        return;
    }
    auto copy = animation->copy();
    // A missing start value starts from what is on screen now.
    Values now = presentation();
    std::function<void(Animation&)> resolve = [&](Animation& a) {
        if (auto* basic = dynamic_cast<BasicAnimation*>(&a)) {
            if (!basic->fromValue()) {
                if (auto v = valueForKeyPath(now, basic->keyPath())) basic->setFromValue(*v);
            }
        } else if (auto* group = dynamic_cast<AnimationGroup*>(&a)) {
            for (auto& child : group->animations())
                if (child) resolve(*child);
        }
    };
    resolve(*copy);

    if (!key.empty()) {
        auto it = std::find_if(animations_.begin(), animations_.end(), [&](auto& r) { return r.key == key; });
        if (it != animations_.end()) {
            Running old = std::move(*it);
            animations_.erase(it);
            // A view animation that changes its own property twice has not been cut short.
            bool sameOwner = old.animation->retainedDelegate() &&
                             old.animation->retainedDelegate() == copy->retainedDelegate();
            stopRunning(std::move(old), sameOwner);
        }
    }

    Running r;
    r.key = key;
    r.animation = copy;
    r.begin = fnd::Date::now() + std::max(0.0, copy->beginOffset());
    r.serial = nextSerial_++;
    std::weak_ptr<Layer> weak = self;
    std::uint64_t serial = r.serial;
    // Ends a microsecond early, so that times added up in steps (0.1 + 0.05 + 0.05) reach
    // the end despite rounding.
    r.endCall = fnd::RunLoop::main().callAt(r.begin + (copy->effectiveDuration() - kEndTolerance), [weak, serial] {
        if (auto layer = weak.lock()) layer->finishAnimation(serial, true);
    });
    animations_.push_back(std::move(r));
    detail::registerAnimatingLayer(self);

    std::weak_ptr<AnimationDelegate> delegate = copy->delegate();
    if (!delegate.expired()) {
        fnd::RunLoop::main().post([delegate, copy] {
            if (auto d = delegate.lock()) d->animationDidStart(*copy);
        });
    }
    setNeedsComposite();
}

void Layer::finishAnimation(std::uint64_t serial, bool finished) {
    auto it = std::find_if(animations_.begin(), animations_.end(), [&](auto& r) { return r.serial == serial; });
    if (it == animations_.end()) return;
    it->endCall = 0;
    auto keep = weak_from_this().lock();
    auto animation = it->animation;
    if (animation->removedOnCompletion()) {
        animations_.erase(it);
        setNeedsComposite();
    } else {
        it->ended = true;
    }
    // The end is reached from the run loop itself, so the delegates hear it now.
    if (auto d = animation->delegate()) d->animationDidStopFinished(*animation, finished);
    if (auto& d = animation->retainedDelegate()) {
        auto hold = d;
        animation->setRetainedDelegate(nullptr);
        hold->animationDidStopFinished(*animation, finished);
    }
}

void Layer::stopRunning(Running&& running, bool finished) {
    if (running.endCall) fnd::RunLoop::main().cancel(running.endCall);
    // A kept animation told its end when it reached it; taking it away later says nothing.
    if (running.ended) return;
    auto animation = std::move(running.animation);
    std::weak_ptr<AnimationDelegate> delegate = animation->delegate();
    auto retained = animation->retainedDelegate();
    animation->setRetainedDelegate(nullptr);
    if (delegate.expired() && !retained) return;
    // Never from inside the call that removed or replaced the animation.
    fnd::RunLoop::main().post([delegate, retained, animation, finished] {
        if (auto d = delegate.lock()) d->animationDidStopFinished(*animation, finished);
        if (retained) retained->animationDidStopFinished(*animation, finished);
    });
}

void Layer::removeAnimationForKey(const std::string& key) {
    auto it = std::find_if(animations_.begin(), animations_.end(), [&](auto& r) { return r.key == key; });
    if (it == animations_.end()) return;
    Running old = std::move(*it);
    animations_.erase(it);
    stopRunning(std::move(old), false);
    setNeedsComposite();
}

void Layer::removeAllAnimations() {
    auto running = std::move(animations_);
    animations_.clear();
    for (auto& r : running) stopRunning(std::move(r), false);
    setNeedsComposite();
}

std::shared_ptr<Animation> Layer::animationForKey(const std::string& key) const {
    for (auto& r : animations_)
        if (!key.empty() && r.key == key) return r.animation;
    return nullptr;
}

std::vector<std::string> Layer::animationKeys() const {
    std::vector<std::string> keys;
    for (auto& r : animations_)
        if (!r.key.empty()) keys.push_back(r.key);
    return keys;
}

Layer::Values Layer::presentation() const {
    if (animations_.empty()) return model_;
    Values v = model_;
    fnd::Date now = fnd::Date::now();
    for (auto& r : animations_) {
        double t = now - r.begin;
        if (t < 0) t = 0;
        double d = r.animation->effectiveDuration();
        if (t > d) t = d;
        r.animation->apply(t, v, model_);
    }
    return v;
}

}  // namespace ui
