/*
 * Draws a button from images, backgrounds, titles and colours kept in maps keyed by control state.
 * The images are looked up afresh at drawing time, so a state change only needs a redraw for them.
 * The title lives in a label subview that holds its own text and colour, so updateTitle must copy
 * the current values into it. Title insets take effect in layout, image insets in drawing and
 * sizing.
 */
#include "platform/ui/Button.h"

#include <cairo.h>

#include "platform/graphics/Context.h"

namespace ui {

Button::Button(gfx::Rect frame, ButtonType type) : Control(frame), type_(type) {
    if (type == ButtonType::RoundedRect) setBackgroundColor(gfx::Color::whiteColor());
    setNeedsDisplay();
}

std::shared_ptr<Button> Button::buttonWithType(ButtonType type) { return std::make_shared<Button>(gfx::Rect{}, type); }

// For highlighted plus selected with only selected and normal values stored, the exact key misses
// and the second key finds the selected value. A stored null image counts as found, so it ends the
// search and shows no image instead of falling back to normal.
template <class V>
std::optional<V> Button::lookup(const std::map<unsigned, V>& values, unsigned state) {
    // The exact state, then the state without highlighting or disabling, then normal.
    for (unsigned s : {state, state & ~ControlStateHighlighted, state & ~ControlStateDisabled,
                       state & ControlStateSelected, unsigned(ControlStateNormal)}) {
        auto it = values.find(s);
        if (it != values.end()) return it->second;
    }
    return std::nullopt;
}

void Button::setImage(gfx::ImagePtr image, unsigned state) {
    images_[state] = std::move(image);
    setNeedsDisplay();
}

gfx::ImagePtr Button::imageForState(unsigned state) const { return lookup(images_, state).value_or(nullptr); }

void Button::setBackgroundImage(gfx::ImagePtr image, unsigned state) {
    backgrounds_[state] = std::move(image);
    setNeedsDisplay();
}

gfx::ImagePtr Button::backgroundImageForState(unsigned state) const {
    return lookup(backgrounds_, state).value_or(nullptr);
}

void Button::setTitle(std::string title, unsigned state) {
    titles_[state] = std::move(title);
    // The label is made once, with the first title. It needs a layout pass because its initial
    // frame, the full bounds, ignores the title insets.
    if (!titleLabel_) {
        titleLabel_ = std::make_shared<Label>(bounds());
        titleLabel_->setBackgroundColor(gfx::Color::clear());
        titleLabel_->setTextAlignment(gfx::TextAlignment::Center);
        titleLabel_->setFont(gfx::Font::boldSystemFont(15));
        addSubview(titleLabel_);
        setNeedsLayout();
    }
    updateTitle();
}

std::string Button::titleForState(unsigned state) const { return lookup(titles_, state).value_or(std::string()); }

void Button::setTitleColor(gfx::Color color, unsigned state) {
    titleColors_[state] = color;
    updateTitle();
}

gfx::Color Button::titleColorForState(unsigned state) const {
    auto fallback = type_ == ButtonType::Custom ? gfx::Color::whiteColor() : gfx::Color::rgb(0.196f, 0.31f, 0.522f);
    return lookup(titleColors_, state).value_or(fallback);
}

void Button::updateTitle() {
    // A colour set before any title just stays in the map; the first setTitle applies it.
    if (!titleLabel_) return;
    titleLabel_->setText(currentTitle());
    titleLabel_->setTextColor(titleColorForState(state()));
}

void Button::setImageEdgeInsets(gfx::EdgeInsets insets) {
    imageInsets_ = insets;
    setNeedsDisplay();
}

void Button::setTitleEdgeInsets(gfx::EdgeInsets insets) {
    titleInsets_ = insets;
    setNeedsLayout();
}

void Button::setAdjustsImageWhenHighlighted(bool adjusts) {
    adjustsImageWhenHighlighted_ = adjusts;
    setNeedsDisplay();
}

bool Button::isImageDarkened() const {
    // Only an entry under exactly the highlighted state prevents darkening; one for highlighted
    // plus selected does not.
    return isHighlighted() && adjustsImageWhenHighlighted_ && !images_.count(ControlStateHighlighted) &&
           type_ == ButtonType::Custom;
}

void Button::stateDidChange() {
    updateTitle();
    setNeedsDisplay();
}

gfx::Rect Button::imageRect() const {
    gfx::Rect b = bounds();
    gfx::Rect box(b.x() + imageInsets_.left, b.y() + imageInsets_.top,
                  b.width() - imageInsets_.left - imageInsets_.right, b.height() - imageInsets_.top - imageInsets_.bottom);
    gfx::ImagePtr img = currentImage();
    if (!img) return gfx::Rect(box.midX(), box.midY(), 0, 0);
    gfx::Size s = img->size();
    // The image keeps its own size and is centred in the inset box. With bounds 100 wide and a
    // left inset of 20, the box centre is 60, so an image 30 wide starts at 45: an inset on one
    // side moves the image by half its amount.
    return gfx::Rect(box.midX() - s.width / 2, box.midY() - s.height / 2, s.width, s.height);
}

gfx::Size Button::sizeThatFits(gfx::Size) const {
    gfx::ImagePtr img = currentImage();
    // The background counts only when there is no image, and the title never does. A 30 by 20
    // image with left and right insets of 5 gives 40 by 20.
    if (!img) img = currentBackgroundImage();
    gfx::Size s = img ? img->size() : gfx::Size{};
    return {s.width + imageInsets_.left + imageInsets_.right, s.height + imageInsets_.top + imageInsets_.bottom};
}

void Button::layoutSubviews() {
    if (!titleLabel_) return;
    gfx::Rect b = bounds();
    titleLabel_->setFrame(gfx::Rect(b.x() + titleInsets_.left, b.y() + titleInsets_.top,
                                    b.width() - titleInsets_.left - titleInsets_.right,
                                    b.height() - titleInsets_.top - titleInsets_.bottom));
}

void Button::drawRect(gfx::Context& context, const gfx::Rect&) {
    if (gfx::ImagePtr bg = currentBackgroundImage()) context.drawImage(*bg, bounds());
    gfx::ImagePtr img = currentImage();
    if (!img) return;
    gfx::Rect r = imageRect();
    if (!isImageDarkened()) {
        context.drawImage(*img, r);
        return;
    }
    // Pressed: the image's own pixels darkened, its transparent parts left alone.
    cairo_t* cr = context.cairo();
    // The group gives the image a surface of its own. ATOP paints only where something is already
    // drawn, so without the group the black would also darken the background image beneath.
    cairo_push_group(cr);
    context.drawImage(*img, r);
    cairo_set_operator(cr, CAIRO_OPERATOR_ATOP);
    // Black at 0.33 leaves 67 percent of each colour: a fully opaque channel of 1.0 becomes 0.67.
    cairo_set_source_rgba(cr, 0, 0, 0, 0.33);
    cairo_paint(cr);
    cairo_pop_group_to_source(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_paint(cr);
}

}  // namespace ui
