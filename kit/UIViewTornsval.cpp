/*
 * Reads and writes a view's placement in its superview's coordinates. The frame setters read the
 * frame, change one part and write the whole back, while the centre setters go through the view's
 * center. The centring helpers share superSize and centredOffset, and the last two functions empty
 * a view or draw it into an image.
 */
#include "kit/UIViewTornsval.h"

#include <cmath>
#include <vector>

#include "platform/graphics/Context.h"
#include "platform/ui/Screen.h"

using gfx::Point;
using gfx::Rect;
using gfx::Size;

gfx::Point origin(const ui::View& view) { return view.frame().origin; }

void setOrigin(ui::View& view, Point origin) {
    Rect f = view.frame();
    f.origin = origin;
    view.setFrame(f);
}

gfx::Size size(const ui::View& view) { return view.frame().size; }

void setSize(ui::View& view, Size size) {
    Rect f = view.frame();
    f.size = size;
    view.setFrame(f);
}

float left(const ui::View& view) { return view.frame().origin.x; }

void setLeft(ui::View& view, float left) {
    Rect f = view.frame();
    f.origin.x = left;
    view.setFrame(f);
}

float top(const ui::View& view) { return view.frame().origin.y; }

void setTop(ui::View& view, float top) {
    Rect f = view.frame();
    f.origin.y = top;
    view.setFrame(f);
}

float right(const ui::View& view) {
    Rect f = view.frame();
    return f.origin.x + f.size.width;
}

// Moves the view and keeps its width: with a width of 80, a right edge of 300 puts the left edge
// at 220.
void setRight(ui::View& view, float right) {
    Rect f = view.frame();
    f.origin.x = right - f.size.width;
    view.setFrame(f);
}

float bottom(const ui::View& view) {
    Rect f = view.frame();
    return f.origin.y + f.size.height;
}

// Moves the view and keeps its height, so the top edge follows: height 50 and bottom 200 give a
// top of 150.
void setBottom(ui::View& view, float bottom) {
    Rect f = view.frame();
    f.origin.y = bottom - f.size.height;
    view.setFrame(f);
}

float width(const ui::View& view) { return view.frame().size.width; }

void setWidth(ui::View& view, float width) {
    Rect f = view.frame();
    f.size.width = width;
    view.setFrame(f);
}

float height(const ui::View& view) { return view.frame().size.height; }

void setHeight(ui::View& view, float height) {
    Rect f = view.frame();
    f.size.height = height;
    view.setFrame(f);
}

float centerX(const ui::View& view) { return view.center().x; }

void setCenterX(ui::View& view, float x) { view.setCenter(Point{x, view.center().y}); }

float centerY(const ui::View& view) { return view.center().y; }

void setCenterY(ui::View& view, float y) { view.setCenter(Point{view.center().x, y}); }

namespace {

Size superSize(const ui::View& view) {
    if (const ui::View* s = view.superview()) return s->frame().size;
    return Size{0, 0};
}

// std::round rounds halves away from zero, in single precision for a float.
float centredOffset(float outer, float inner) { return std::round(outer * 0.5f - inner * 0.5f); }

}  // namespace

// The size stays and only the origin is rounded: a width of 101 in a superview 320 wide gives 160
// - 50.5 = 109.5, so x becomes 110. Without a superview a width of 100 gives x = -50.
void centerInSuperview(ui::View& view) {
    Size outer = superSize(view);
    Rect f = view.frame();
    view.setFrame(Rect(centredOffset(outer.width, f.size.width), centredOffset(outer.height, f.size.height),
                       f.size.width, f.size.height));
}

void centerHorizontallyInSuperview(ui::View& view) {
    Size outer = superSize(view);
    Rect f = view.frame();
    view.setFrame(Rect(centredOffset(outer.width, f.size.width), f.origin.y, f.size.width, f.size.height));
}

void centerVerticallyInSuperview(ui::View& view) {
    Size outer = superSize(view);
    Rect f = view.frame();
    view.setFrame(Rect(f.origin.x, centredOffset(outer.height, f.size.height), f.size.width, f.size.height));
}

void removeAllSubviews(ui::View& view) {
    // Walks a copy, because each removal changes the view's own list; the copied pointers also
    // keep the subviews alive until the loop is done.
    std::vector<std::shared_ptr<ui::View>> current = view.subviews();
    for (auto& subview : current) subview->removeFromSuperview();
}

std::shared_ptr<const gfx::Image> renderAsImage(ui::View& view) {
    // The same scale goes to the bitmap and to the image, so the image's size in points matches
    // the view's bounds.
    float scale = ui::Screen::mainScreen().scale();
    auto context = gfx::Context::makeBitmap(view.bounds().size, scale);
    view.layer()->renderInContext(*context);
    return gfx::Image::fromSurface(context->targetSurface(), scale);
}
