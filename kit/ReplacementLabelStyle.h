#pragma once

#include <memory>

#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

// The look the loading view and the network-error view share for their text: bold system
// font at 13 points, grey text with a light shadow one point below, on nothing.
inline void applyReplacementLabelStyle(ui::Label& label) {
    label.setBackgroundColor(gfx::Color::clear());
    label.setFont(gfx::Font::boldSystemFont(13));
    label.setTextColor(gfx::Color::white(0.4f, 1.0f));
    label.setShadowColor(gfx::Color::white(0.95f, 1.0f));
    label.setShadowOffset(gfx::Size{0, 1});
}

// What the two replacement views are built on: they resize their subviews and follow their
// superview's size, show the grain background at its own size at the origin, and hold
// their content in a zero-sized container placed by its flexible margins. Returns the
// container, already added.
inline std::shared_ptr<ui::View> buildReplacementBackground(ui::View& view) {
    view.setAutoresizesSubviews(true);
    view.setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
    view.addSubview(std::make_shared<ui::ImageView>(gfx::Image::named("Graphics/ViewBackgroundGrain")));
    auto container = std::make_shared<ui::View>(gfx::Rect{});
    container->setAutoresizingMask(ui::ViewAutoresizingFlexibleLeftMargin | ui::ViewAutoresizingFlexibleRightMargin |
                                   ui::ViewAutoresizingFlexibleTopMargin | ui::ViewAutoresizingFlexibleBottomMargin);
    view.addSubview(container);
    return container;
}
