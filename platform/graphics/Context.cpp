/*
 * Draws paths, colours and images on a cairo surface. Cairo keeps the path, transform, clip and
 * line settings, while the stroke and fill colours live in state_, whose last entry is the current
 * one; saveGState() and restoreGState() move both stacks together. A colour reaches cairo only
 * when something is painted, through paintPath() and applySource(). base_ is the matrix found at
 * construction, and ctm() and pattern tiles are measured from it. The rectangle and ellipse
 * shorthands and drawImage() work under a PathKeeper, so a path the caller has begun survives
 * them.
 */
#include "platform/graphics/Context.h"

#include <cmath>
#include <numbers>

#include "platform/foundation/Log.h"
#include "platform/foundation/Numbers.h"

namespace gfx {

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// The current path, kept aside while a shorthand draws its own shape.
class PathKeeper {
public:
    // The copy is in user coordinates, so the transform must be the same again when the keeper is
    // destroyed; code in between that changes it has to restore it first.
    explicit PathKeeper(cairo_t* cr) : cr_(cr), path_(cairo_copy_path(cr)) { cairo_new_path(cr_); }
    ~PathKeeper() {
        cairo_new_path(cr_);
        // A failed copy carries an error status, and appending it would put the whole context in
        // an error state.
        if (path_->status == CAIRO_STATUS_SUCCESS) cairo_append_path(cr_, path_);
        cairo_path_destroy(path_);
    }
    // Two keepers with one path would both destroy it.
    PathKeeper(const PathKeeper&) = delete;
    PathKeeper& operator=(const PathKeeper&) = delete;

private:
    cairo_t* cr_;
    cairo_path_t* path_;
};

// Scales a unit circle to the rectangle: 40 x 20 at (10, 10) gives centre (30, 20) and scales 20
// and 10. An empty side is left out because a zero scale would put the context in an error state.
void ellipsePath(cairo_t* cr, const Rect& r) {
    if (r.width() == 0 || r.height() == 0) return;
    // Without a new sub-path, cairo would draw a line from the current point to the start of the
    // arc.
    cairo_new_sub_path(cr);
    cairo_save(cr);
    cairo_translate(cr, r.midX(), r.midY());
    cairo_scale(cr, r.width() / 2.0, r.height() / 2.0);
    cairo_arc(cr, 0, 0, 1, 0, kTwoPi);
    // The path is not part of what cairo saves, so the ellipse stays while the scale goes. A later
    // stroke therefore has an even width, not one stretched with the ellipse.
    cairo_restore(cr);
    cairo_close_path(cr);
}

}  // namespace

// Takes a reference of its own, which the destructor drops; the caller keeps theirs. The scale is
// only recorded here, so the given cairo_t must already map points to pixels.
Context::Context(cairo_t* cr, float scale) : cr_(cairo_reference(cr)), scale_(scale) { init(); }

Context::Context(cairo_surface_t* surface, float scale) : cr_(cairo_create(surface)), scale_(scale) {
    // Makes one user unit a point: at scale 2, a 1-point line covers 2 pixels. It comes before
    // init() so that base_ includes it and ctm() starts as the identity.
    cairo_scale(cr_, scale, scale);
    init();
}

void Context::init() {
    cairo_get_matrix(cr_, &base_);
    // The original's defaults: 1-point butt lines with miter joins, black colours.
    cairo_set_line_width(cr_, 1.0);
    cairo_set_line_cap(cr_, CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(cr_, CAIRO_LINE_JOIN_MITER);
    cairo_set_miter_limit(cr_, 10.0);
    cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_WINDING);
    // The bottom entry, which restoreGState() never pops, so state_.back() is valid throughout.
    state_.push_back(State{});
}

std::unique_ptr<Context> Context::makeBitmap(Size size, float scale) {
    int w = std::max(1, fnd::saturatingCast<int>(std::ceil(size.width * scale)));
    int h = std::max(1, fnd::saturatingCast<int>(std::ceil(size.height * scale)));
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS)
        // Such a context draws nothing, without failing its callers.
        fnd::logLine("Graphics: no bitmap of " + std::to_string(w) + " x " + std::to_string(h) +
                     " pixels: " + cairo_status_to_string(cairo_surface_status(s)));
    auto ctx = std::make_unique<Context>(s, scale);
    cairo_surface_destroy(s);  // the cairo_t holds it
    return ctx;
}

Context::~Context() { cairo_destroy(cr_); }

cairo_surface_t* Context::targetSurface() const { return cairo_get_target(cr_); }

// Copies the pixels, so later drawing in this context does not change the image. Gives null when
// the target is in an error state or is not an image surface.
std::shared_ptr<const Image> Context::makeImage() const {
    cairo_surface_t* target = cairo_get_target(cr_);
    // Finishes drawing that cairo may still hold back before the pixels are read.
    cairo_surface_flush(target);
    if (cairo_surface_status(target) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE)
        return nullptr;
    int w = cairo_image_surface_get_width(target), h = cairo_image_surface_get_height(target);
    cairo_surface_t* copy = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(copy);
    cairo_set_source_surface(cr, target, 0, 0);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    auto image = std::make_shared<const Image>(copy, scale_);
    cairo_surface_destroy(copy);
    return image;
}

void Context::saveGState() {
    cairo_save(cr_);
    state_.push_back(state_.back());
}

void Context::restoreGState() {
    // The last entry comes from init() and has no cairo_save() behind it. A restore without a save
    // is ignored, since cairo would take it as an error of the whole context.
    if (state_.size() <= 1) return;
    state_.pop_back();
    cairo_restore(cr_);
}

// The colour is only stored; applySource() hands it to cairo at painting time, so stroke and fill
// can differ although cairo has a single source.
void Context::setStrokeColor(const Color& color) { state_.back().stroke = color; }
void Context::setFillColor(const Color& color) { state_.back().fill = color; }
void Context::setLineWidth(float width) { cairo_set_line_width(cr_, width); }
float Context::lineWidth() const { return static_cast<float>(cairo_get_line_width(cr_)); }

void Context::setLineCap(LineCap cap) {
    cairo_set_line_cap(cr_, cap == LineCap::Round    ? CAIRO_LINE_CAP_ROUND
                            : cap == LineCap::Square ? CAIRO_LINE_CAP_SQUARE
                                                     : CAIRO_LINE_CAP_BUTT);
}

void Context::setLineJoin(LineJoin join) {
    cairo_set_line_join(cr_, join == LineJoin::Round   ? CAIRO_LINE_JOIN_ROUND
                             : join == LineJoin::Bevel ? CAIRO_LINE_JOIN_BEVEL
                                                       : CAIRO_LINE_JOIN_MITER);
}

void Context::setMiterLimit(float limit) { cairo_set_miter_limit(cr_, limit); }

// Lengths of 4 and 2 draw 4 points and skip 2. An empty list, or one with a negative or NaN
// length, gives a solid line.
void Context::setLineDash(float phase, std::span<const float> lengths) {
    std::vector<double> d;
    bool anyPositive = false;
    for (float l : lengths) {
        // Cairo puts the whole context in an error state for a negative length; such a
        // dash means nothing, so it draws solid instead.
        if (!(l >= 0)) {
            d.clear();
            anyPositive = false;
            break;
        }
        anyPositive = anyPositive || l > 0;
        d.push_back(l);
    }
    // Cairo also refuses a dash whose lengths are all zero, so that one becomes solid too.
    if (!anyPositive) d.clear();
    cairo_set_dash(cr_, d.empty() ? nullptr : d.data(), static_cast<int>(d.size()), phase);
}

void Context::setShouldAntialias(bool antialias) {
    cairo_set_antialias(cr_, antialias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
}

// Cairo takes a transform with a zero determinant or a non-finite value as a fault of the
// whole context and draws nothing more; the original only skips what cannot be drawn.
// Such changes are therefore not applied.
void Context::translateCTM(float tx, float ty) {
    if (!std::isfinite(tx) || !std::isfinite(ty)) return;
    cairo_translate(cr_, tx, ty);
}
void Context::scaleCTM(float sx, float sy) {
    if (sx == 0 || sy == 0 || !std::isfinite(sx) || !std::isfinite(sy)) return;
    cairo_scale(cr_, sx, sy);
}
void Context::rotateCTM(float radians) {
    if (!std::isfinite(radians)) return;
    cairo_rotate(cr_, radians);
}

void Context::concatCTM(const AffineTransform& t) {
    cairo_matrix_t m;
    cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
    // A non-finite a, b, c or d makes the determinant non-finite, so one test covers the four. The
    // offsets do not enter it and are tested on their own.
    float det = t.a * t.d - t.b * t.c;
    if (det == 0 || !std::isfinite(det) || !std::isfinite(t.tx) || !std::isfinite(t.ty)) return;
    cairo_transform(cr_, &m);
}

// Takes the base matrix out again, so callers see only the changes made since construction. In a
// bitmap at scale 2, moving by 10 gives cairo an offset of 20, and half of that, 10, is returned.
AffineTransform Context::ctm() const {
    cairo_matrix_t cur, inv = base_, out;
    cairo_get_matrix(cr_, &cur);
    cairo_matrix_invert(&inv);
    cairo_matrix_multiply(&out, &cur, &inv);  // user → device → base
    return {static_cast<float>(out.xx), static_cast<float>(out.yx), static_cast<float>(out.xy),
            static_cast<float>(out.yy), static_cast<float>(out.x0), static_cast<float>(out.y0)};
}

void Context::beginPath() { cairo_new_path(cr_); }
void Context::moveToPoint(float x, float y) { cairo_move_to(cr_, x, y); }

void Context::addLineToPoint(float x, float y) {
    // Without a current point the original adds nothing.
    if (cairo_has_current_point(cr_)) cairo_line_to(cr_, x, y);
}

// If there is a current point, cairo joins it to the start of the arc with a line. A radius that
// is zero, negative or NaN adds nothing.
void Context::addArc(float x, float y, float radius, float startAngle, float endAngle, bool clockwise) {
    if (!(radius > 0) || !std::isfinite(startAngle) || !std::isfinite(endAngle)) return;
    double a0 = startAngle, a1 = endAngle;
    // clockwise == false grows the angle, which turns clockwise on a y-down screen.
    double sweep = clockwise ? a0 - a1 : a1 - a0;
    // The float nearest to a full turn, 6.2831855, lies just above kTwoPi, so an arc from 0 to it
    // lands here and is cut to exactly one turn.
    if (sweep >= kTwoPi) {
        // A full turn or more closes on itself.
        a1 = clockwise ? a0 - kTwoPi : a0 + kTwoPi;
    } else if (sweep < 0) {
        // Going the given way, the arc runs on to the end angle's next occurrence.
        sweep = std::fmod(sweep, kTwoPi);
        // From 0 to -pi/2 with a growing angle, the sweep of -pi/2 becomes 3pi/2 and the arc ends
        // there. A sweep of exactly minus one turn leaves 0, an arc without length.
        if (sweep < 0) sweep += kTwoPi;
        a1 = clockwise ? a0 - sweep : a0 + sweep;
    }
    if (clockwise)
        cairo_arc_negative(cr_, x, y, radius, a0, a1);
    else
        cairo_arc(cr_, x, y, radius, a0, a1);
}

void Context::addRect(const Rect& r) { cairo_rectangle(cr_, r.x(), r.y(), r.width(), r.height()); }
void Context::addEllipseInRect(const Rect& r) { ellipsePath(cr_, r); }
void Context::closePath() {
    if (cairo_has_current_point(cr_)) cairo_close_path(cr_);
}

bool Context::isPathEmpty() const {
    cairo_path_t* p = cairo_copy_path(cr_);
    bool empty = p->num_data == 0;
    cairo_path_destroy(p);
    return empty;
}

// Makes the colour cairo's source. The result is true when a pattern is to be drawn with an alpha
// below 1, which the source does not contain; plain colours carry their alpha in it.
bool Context::applySource(const Color& color) {
    if (!color.isPattern()) {
        cairo_set_source_rgba(cr_, color.redComponent(), color.greenComponent(), color.blueComponent(),
                              color.alpha());
        return false;
    }
    const Image* image = color.patternImage().get();
    // A pattern without an image paints as fully transparent.
    if (!image) {
        cairo_set_source_rgba(cr_, 0, 0, 0, 0);
        return false;
    }
    cairo_pattern_t* p = cairo_pattern_create_for_surface(image->surface());
    cairo_pattern_set_extend(p, CAIRO_EXTEND_REPEAT);
    // Tiles start at the base origin (the top-left of the view being drawn), whatever
    // the transform is now; one tile is the image's size in points.
    cairo_matrix_t cur, inv = base_, m, s, out;
    cairo_get_matrix(cr_, &cur);
    cairo_matrix_invert(&inv);
    cairo_matrix_multiply(&m, &cur, &inv);
    cairo_matrix_init_scale(&s, image->scale(), image->scale());
    cairo_matrix_multiply(&out, &m, &s);
    // The matrix leads from user space through base points to image pixels. With a 20-pixel image
    // at scale 2 and no transform, a tile is 10 points wide: x = 15 maps to pixel 30, which is
    // pixel 10 of the second tile.
    cairo_pattern_set_matrix(p, &out);
    cairo_set_source(cr_, p);
    cairo_pattern_destroy(p);
    return color.alpha() < 1.0f;
}

void Context::paintPath(const Color& color, bool stroke) {
    if (color.isPattern() && color.alpha() < 1.0f) {
        // A pattern has no alpha of its own: draw it into a group, then lay that on.
        if (color.alpha() <= 0.0f) {
            // Stroking and filling use up the path, so it is dropped here as well; otherwise it
            // would be joined to the caller's next shape.
            cairo_new_path(cr_);
            return;
        }
        // The group shares the current path, so the shape is drawn inside it at full strength.
        // Popping brings back the saved cairo state and makes the result the source for the paint
        // with alpha.
        cairo_push_group(cr_);
        applySource(color);
        stroke ? cairo_stroke(cr_) : cairo_fill(cr_);
        cairo_pop_group_to_source(cr_);
        cairo_paint_with_alpha(cr_, color.alpha());
        return;
    }
    applySource(color);
    stroke ? cairo_stroke(cr_) : cairo_fill(cr_);
}

void Context::strokePath() { paintPath(strokeColor(), true); }
void Context::fillPath() { paintPath(fillColor(), false); }

void Context::fillRect(const Rect& r) {
    PathKeeper keep(cr_);
    addRect(r);
    fillPath();
}

void Context::strokeRect(const Rect& r) {
    PathKeeper keep(cr_);
    addRect(r);
    strokePath();
}

void Context::fillEllipseInRect(const Rect& r) {
    PathKeeper keep(cr_);
    addEllipseInRect(r);
    fillPath();
}

void Context::strokeEllipseInRect(const Rect& r) {
    PathKeeper keep(cr_);
    addEllipseInRect(r);
    strokePath();
}

void Context::clearRect(const Rect& r) {
    PathKeeper keep(cr_);
    // Keeps the clear operator to this one fill. Under it the source colour has no effect: covered
    // pixels become transparent.
    cairo_save(cr_);
    cairo_set_operator(cr_, CAIRO_OPERATOR_CLEAR);
    addRect(r);
    cairo_fill(cr_);
    cairo_restore(cr_);
}

// A clip only ever shrinks, as the rectangle is intersected with the present one. To widen it
// again, call saveGState() before and restoreGState() after.
void Context::clipToRect(const Rect& r) {
    PathKeeper keep(cr_);
    addRect(r);
    cairo_clip(cr_);
}

// The box is in the current user coordinates, so it changes with the transform. A clip that leaves
// nothing gives an empty rectangle at 0, 0.
Rect Context::clipBoundingBox() const {
    double x0, y0, x1, y1;
    cairo_clip_extents(cr_, &x0, &y0, &x1, &y1);
    return Rect(static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(x1 - x0),
                static_cast<float>(y1 - y0));
}

namespace {

// One slice of the image, source rect in pixels, target rect in user points.
void drawSlice(cairo_t* cr, cairo_surface_t* surface, double sx, double sy, double sw, double sh, double dx,
               double dy, double dw, double dh, double alpha) {
    // Empty slices are normal, since bands without length come here too. The test also keeps the
    // divisions and scales below away from zero.
    if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) return;
    bool whole = sx == 0 && sy == 0 && sw == cairo_image_surface_get_width(surface) &&
                 sh == cairo_image_surface_get_height(surface);
    // A slice of its own, so that stretching it never pulls in its neighbours' pixels.
    cairo_surface_t* part = whole ? cairo_surface_reference(surface)
                                  : cairo_surface_create_for_rectangle(surface, sx, sy, sw, sh);
    cairo_save(cr);
    // The clip is set in target coordinates, before the transform changes. It bounds the paint,
    // which with padded edges would otherwise run on over the whole surface.
    cairo_rectangle(cr, dx, dy, dw, dh);
    cairo_clip(cr);
    cairo_translate(cr, dx, dy);
    // From here one unit is one source pixel: 10 pixels drawn to 30 points give a scale of 3.
    cairo_scale(cr, dw / sw, dh / sh);
    cairo_set_source_surface(cr, part, 0, 0);
    // Edges stay sharp when scaled instead of fading out.
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    if (alpha >= 1.0)
        cairo_paint(cr);
    else
        cairo_paint_with_alpha(cr, alpha);
    cairo_restore(cr);
    cairo_surface_destroy(part);
}

}  // namespace

void Context::drawImage(const Image& image, const Rect& rect, float alpha) {
    // Written as a negated condition so that NaN is refused along with zero and negative values.
    if (!(rect.width() > 0 && rect.height() > 0 && alpha > 0) || !std::isfinite(rect.x()) ||
        !std::isfinite(rect.y()) || !std::isfinite(rect.width()) || !std::isfinite(rect.height()))
        return;
    // drawSlice() uses the current path for its clip.
    PathKeeper keep(cr_);
    cairo_surface_t* s = image.surface();
    double scale = image.scale();
    double pw = image.pixelWidth(), ph = image.pixelHeight();
    if (!image.isStretchable()) {
        drawSlice(cr_, s, 0, 0, pw, ph, rect.x(), rect.y(), rect.width(), rect.height(), alpha);
        return;
    }
    // Columns and rows of the nine slices: a fixed cap, one stretching point, a fixed cap.
    struct Band {
        double src0, srcLen, dst0, dstLen;
    };
    // Splits one axis into three bands, source in pixels and target in points. An image 20 points
    // long with a cap of 9 gives 9, 1 and 10; drawn 50 long, the caps keep 9 and 10 and the middle
    // point fills 31. Drawn 9.5 long, f is 0.5 and the bands become 4.5, 0 and 5.
    auto bands = [scale](int cap, double pixels, double dstStart, double dstLen, Band out[3]) {
        double total = pixels / scale;  // points
        // Without a cap the whole axis stretches as the middle band; the two empty ones are
        // dropped by drawSlice().
        if (cap <= 0) {
            out[0] = {0, 0, dstStart, 0};
            out[1] = {0, pixels, dstStart, dstLen};
            out[2] = {pixels, 0, dstStart + dstLen, 0};
            return;
        }
        double first = std::min<double>(cap, total);
        double mid = std::min(1.0, total - first);
        double last = std::max(0.0, total - first - mid);
        // When the target is smaller than the caps, the caps share it in proportion.
        double fixed = first + last;
        double f = fixed > dstLen && fixed > 0 ? dstLen / fixed : 1.0;
        double stretch = std::max(0.0, dstLen - fixed * f);
        out[0] = {0, first * scale, dstStart, first * f};
        out[1] = {first * scale, mid * scale, dstStart + first * f, stretch};
        out[2] = {(first + mid) * scale, last * scale, dstStart + first * f + stretch, last * f};
    };
    Band cols[3], rows[3];
    bands(image.leftCapWidth(), pw, rect.x(), rect.width(), cols);
    bands(image.topCapHeight(), ph, rect.y(), rect.height(), rows);
    for (auto& r : rows)
        for (auto& c : cols)
            drawSlice(cr_, s, c.src0, r.src0, c.srcLen, r.srcLen, c.dst0, r.dst0, c.dstLen, r.dstLen, alpha);
}

// Draws at the image's own size in points, where the middle band of a stretchable image keeps its
// length and nothing is distorted.
void Context::drawImage(const Image& image, Point topLeft, float alpha) {
    Size s = image.size();
    drawImage(image, Rect(topLeft, s), alpha);
}

}  // namespace gfx
