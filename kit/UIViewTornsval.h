#pragma once

#include <memory>

#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"
#include "platform/ui/View.h"

// Frame accessors and small layout helpers that every screen's code layout goes through.
// Each setter keeps the other parts of the frame.
gfx::Point origin(const ui::View& view);
void setOrigin(ui::View& view, gfx::Point origin);
gfx::Size size(const ui::View& view);
void setSize(ui::View& view, gfx::Size size);
float left(const ui::View& view);
void setLeft(ui::View& view, float left);
float top(const ui::View& view);
void setTop(ui::View& view, float top);
float right(const ui::View& view);
void setRight(ui::View& view, float right);
float bottom(const ui::View& view);
void setBottom(ui::View& view, float bottom);
float width(const ui::View& view);
void setWidth(ui::View& view, float width);
float height(const ui::View& view);
void setHeight(ui::View& view, float height);
float centerX(const ui::View& view);
void setCenterX(ui::View& view, float x);
float centerY(const ui::View& view);
void setCenterY(ui::View& view, float y);

// Centring in whole points (halves away from zero); without a superview its size counts
// as zero.
void centerInSuperview(ui::View& view);
void centerHorizontallyInSuperview(ui::View& view);
void centerVerticallyInSuperview(ui::View& view);

// Removes the subviews the view has when the call starts.
void removeAllSubviews(ui::View& view);

// The view as it looks now (model values), at the screen's scale, transparent where it
// draws nothing; also for a view that is in no window.
std::shared_ptr<const gfx::Image> renderAsImage(ui::View& view);
