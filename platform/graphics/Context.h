#pragma once

#include <cairo.h>

#include <memory>
#include <span>
#include <vector>

#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"

namespace gfx {

enum class LineCap { Butt, Round, Square };
enum class LineJoin { Miter, Round, Bevel };

// A drawing context in the manner of the original platform's, on Cairo. Coordinates are
// points with y growing downward; the context maps them to pixels at its scale.
//
// The graphics state (saveGState / restoreGState) holds the stroke colour and the fill
// colour separately, the line width (1), cap (butt), join (miter), dash (none),
// antialiasing (on), the transform and the clip. The current path is not part of it:
// it survives save and restore and is consumed by stroke and fill, as on the original.
class Context {
public:
    // Wraps a cairo_t that someone else owns (the compositor's). The transform it has now
    // is the context's base: pattern colours tile from its origin.
    explicit Context(cairo_t* cr, float scale = 1.0f);
    // A context on a surface, mapping points to pixels at the scale.
    Context(cairo_surface_t* surface, float scale);
    // A context on a new transparent bitmap of that size in points (whole pixels, rounded
    // up), like an offscreen image context.
    static std::unique_ptr<Context> makeBitmap(Size size, float scale);

    ~Context();
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    cairo_t* cairo() const { return cr_; }
    cairo_surface_t* targetSurface() const;
    float scale() const { return scale_; }
    // What has been drawn so far into a bitmap context, as an image at the context's scale
    // (the pixels are copied; later drawing does not change it).
    std::shared_ptr<const Image> makeImage() const;

    // Graphics state.
    void saveGState();
    void restoreGState();  // an unmatched restore is ignored

    void setStrokeColor(const Color& color);
    void setFillColor(const Color& color);
    const Color& strokeColor() const { return state_.back().stroke; }
    const Color& fillColor() const { return state_.back().fill; }
    void setLineWidth(float width);
    float lineWidth() const;
    void setLineCap(LineCap cap);
    void setLineJoin(LineJoin join);
    void setMiterLimit(float limit);
    // Lengths in points; an empty list turns the dash off. Stays until changed (or restored).
    void setLineDash(float phase, std::span<const float> lengths);
    void setShouldAntialias(bool antialias);

    // Transform.
    void translateCTM(float tx, float ty);
    void scaleCTM(float sx, float sy);
    void rotateCTM(float radians);  // positive turns clockwise on screen
    void concatCTM(const AffineTransform& t);
    // From user points to the base coordinates of the context.
    AffineTransform ctm() const;

    // Path.
    void beginPath();
    void moveToPoint(float x, float y);
    void addLineToPoint(float x, float y);  // nothing without a current point
    // A circular arc around (x, y), angles in radians from the positive x axis (3 o'clock),
    // growing clockwise on this y-down screen. The clockwise flag keeps the original
    // drawing API's meaning, which is named for its y-up space: clockwise = false draws
    // clockwise on screen, clockwise = true counter-clockwise. A sweep of a full turn or
    // more draws the whole circle. Joins the current point, if any, to the arc's start.
    void addArc(float x, float y, float radius, float startAngle, float endAngle, bool clockwise);
    void addRect(const Rect& rect);
    void addEllipseInRect(const Rect& rect);
    void closePath();
    bool isPathEmpty() const;

    // Stroke or fill the current path, then clear it. An empty path draws nothing.
    void strokePath();
    void fillPath();  // non-zero winding

    // Shorthands that leave the current path alone.
    void fillRect(const Rect& rect);
    void strokeRect(const Rect& rect);
    void fillEllipseInRect(const Rect& rect);
    void strokeEllipseInRect(const Rect& rect);
    // Makes the rect fully transparent, whatever the colours.
    void clearRect(const Rect& rect);
    // Intersects the clip with the rect (in user points).
    void clipToRect(const Rect& rect);
    // The clip in user points (the whole surface when nothing clips).
    Rect clipBoundingBox() const;

    // Draws the image scaled to fill the rect, upright; a stretchable image as nine slices.
    // alpha multiplies the image's own.
    void drawImage(const Image& image, const Rect& rect, float alpha = 1.0f);
    // At its own size, top-left at the point.
    void drawImage(const Image& image, Point topLeft, float alpha = 1.0f);

private:
    struct State {
        Color stroke = Color::black();
        Color fill = Color::black();
    };
    bool applySource(const Color& color);
    void paintPath(const Color& color, bool stroke);
    void init();

    cairo_t* cr_;
    float scale_;
    cairo_matrix_t base_{};
    std::vector<State> state_;
};

}  // namespace gfx
