#include "shell/NavigationBar.h"

#include "platform/graphics/Context.h"

NavigationBar::NavigationBar(gfx::Rect frame) : ui::NavigationBar(frame) {
    // Every draw tints the bar black; starting black keeps the first draw from changing
    // the tint, which would ask for a second draw.
    setTintColor(gfx::Color::black());
}

void NavigationBar::setBackgroundImage(gfx::ImagePtr image) {
    backgroundImage_ = std::move(image);
    setNeedsDisplay();
}

void NavigationBar::drawRect(gfx::Context& context, const gfx::Rect& rect) {
    // Straight into the field: the setter's redraw request, made while drawing, would
    // draw the bar again on every frame.
    backgroundImage_ = gfx::Image::named("navbar_background");
    if (tintColor() != gfx::Color::black()) setTintColor(gfx::Color::black());
    if (backgroundImage_) {
        context.drawImage(*backgroundImage_, bounds());
    } else {
        ui::NavigationBar::drawRect(context, rect);
    }
}
