/*
 * Builds a table row from a content view and a bottom separator made up front, with a label, an
 * image view and a selection view made when first needed. The selected and highlighted flags share
 * one look: each setter stores its flag and passes the two, joined by "or", to showSelection, so
 * the look stays until both are off. Accessors that add or swap views call setNeedsLayout, and
 * layoutSubviews then gives the pieces their frames. The label and image view live in the content
 * view; the accessory, separator and selection view are children of the cell itself.
 */
#include "platform/ui/TableViewCell.h"

#include <cmath>

namespace ui {

TableViewCell::TableViewCell(gfx::Rect frame) : View(frame) { build(); }

TableViewCell::TableViewCell(TableViewCellStyle style, std::string reuseIdentifier)
    : View(gfx::Rect(0, 0, 320, 44)), style_(style), reuseIdentifier_(std::move(reuseIdentifier)) {
    build();
}

std::shared_ptr<TableViewCell> TableViewCell::initWithStyle(TableViewCellStyle style, std::string reuseIdentifier) {
    return std::make_shared<TableViewCell>(style, std::move(reuseIdentifier));
}

void TableViewCell::build() {
    setBackgroundColor(gfx::Color::whiteColor());
    contentView_ = std::make_shared<View>(bounds());
    contentView_->setAutoresizingMask(ViewAutoresizingFlexibleWidth | ViewAutoresizingFlexibleHeight);
    addSubview(contentView_);
    gfx::Rect b = bounds();
    // One point high at the bottom edge: y is 43 in a 44 point cell. The flexible top margin keeps
    // it there when the height changes.
    separator_ = std::make_shared<View>(gfx::Rect(0, b.height() - 1, b.width(), 1));
    separator_->setAutoresizingMask(ViewAutoresizingFlexibleWidth | ViewAutoresizingFlexibleTopMargin);
    separator_->setBackgroundColor(gfx::Color::white(0.88f));
    separator_->setUserInteractionEnabled(false);
    addSubview(separator_);
}

Label& TableViewCell::textLabel() {
    if (!textLabel_) {
        // A provisional frame; layoutSubviews sets the real one, which depends on the image and
        // the accessory.
        textLabel_ = std::make_shared<Label>(bounds().insetBy(10, 0));
        textLabel_->setBackgroundColor(gfx::Color::clear());
        textLabel_->setFont(gfx::Font::boldSystemFont(20));
        contentView_->addSubview(textLabel_);
        setNeedsLayout();
    }
    return *textLabel_;
}

ImageView& TableViewCell::imageView() {
    if (!imageView_) {
        imageView_ = std::make_shared<ImageView>(gfx::Rect{});
        contentView_->addSubview(imageView_);
        setNeedsLayout();
    }
    return *imageView_;
}

void TableViewCell::setAccessoryView(std::shared_ptr<View> view) {
    if (accessoryView_ == view) return;
    if (accessoryView_) accessoryView_->removeFromSuperview();
    accessoryView_ = std::move(view);
    if (accessoryView_) addSubview(accessoryView_);
    setNeedsLayout();
}

void TableViewCell::showSelection(bool on, bool animated) {
    if (selectionStyle_ == TableViewCellSelectionStyle::None) return;
    if (on) {
        if (!selection_) {
            selection_ = std::make_shared<View>(bounds());
            selection_->setAutoresizingMask(ViewAutoresizingFlexibleWidth | ViewAutoresizingFlexibleHeight);
            selection_->setUserInteractionEnabled(false);
        }
        selection_->setBackgroundColor(selectionStyle_ == TableViewCellSelectionStyle::Blue
                                           ? gfx::Color::rgb(0.02f, 0.55f, 0.96f)
                                           : gfx::Color::white(0.75f));
        // While detached, the selection view misses the cell's autoresizing, so its frame is set
        // again at each showing. The alpha is reset too, since a fade may have left it at 0.
        selection_->setFrame(bounds());
        selection_->setAlpha(1);
        if (selection_->superview() != this) insertSubviewAtIndex(selection_, 0);
        if (textLabel_) textLabel_->setHighlighted(true);
        return;
    }
    if (textLabel_) textLabel_->setHighlighted(false);
    if (!selection_ || selection_->superview() != this) return;
    auto view = selection_;
    if (!animated) {
        view->removeFromSuperview();
        return;
    }
    // The closures own the selection view but hold the cell weakly, so a running fade doesn't keep
    // the cell alive. If the cell is gone, the view is still detached.
    std::weak_ptr<TableViewCell> weak = sharedAs<TableViewCell>();
    View::animateWithDurationDelayOptionsAnimationsCompletion(
        kDeselectDuration, 0, ViewAnimationOptionAllowUserInteraction, [view] { view->setAlpha(0); },
        [weak, view](bool) {
            auto cell = weak.lock();
            // Selected again meanwhile: the look stays.
            if (cell && (cell->selected_ || cell->highlighted_)) return;
            view->removeFromSuperview();
            view->setAlpha(1);
        });
}

void TableViewCell::setSelectedAnimated(bool selected, bool animated) {
    selected_ = selected;
    showSelection(selected_ || highlighted_, animated);
}

void TableViewCell::setHighlightedAnimated(bool highlighted, bool animated) {
    highlighted_ = highlighted;
    showSelection(selected_ || highlighted_, animated);
}

void TableViewCell::setEditingAnimated(bool editing, bool) { editing_ = editing; }

void TableViewCell::prepareForReuse() {
    selected_ = highlighted_ = false;
    // Not animated, so a cell coming back for another row doesn't fade out the old row's
    // selection.
    showSelection(false, false);
}

void TableViewCell::layoutSubviews() {
    const gfx::Rect b = bounds();
    contentView_->setFrame(b);
    if (accessoryView_) {
        gfx::Size s = accessoryView_->frame().size;
        // A 20 by 20 accessory in a 320 by 44 cell gets x = 320 - 10 - 20 = 290 and y = 12, which
        // leaves the content view 290 wide.
        float x = b.width() - kAccessoryMargin - s.width;
        accessoryView_->setFrame(gfx::Rect(x, std::round((b.height() - s.height) / 2), s.width, s.height));
        contentView_->setFrame(gfx::Rect(0, 0, x, b.height()));
    }
    separator_->setFrame(gfx::Rect(0, b.height() - 1, b.width(), 1));
    const gfx::Rect content = contentView_->bounds();
    float x = 10;
    // An image view without an image takes no room. With an image 30 wide, the text starts at 10 +
    // 30 + 10 = 50.
    if (imageView_ && imageView_->image()) {
        gfx::Size s = imageView_->image()->size();
        imageView_->setFrame(gfx::Rect(x, (content.height() - s.height) / 2, s.width, s.height));
        x += s.width + 10;
    }
    if (textLabel_) textLabel_->setFrame(gfx::Rect(x, 0, content.width() - x - 10, content.height()));
}

}  // namespace ui
