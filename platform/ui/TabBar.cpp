/*
 * Turns the list of tab items into a row of custom buttons and keeps the selection in step with
 * them. Setting the items rebuilds the buttons, lays them out at once and lights the selected one.
 * A tap only calls the tap handler with the tab's index; the bar does not change its own
 * selection, so the handler's owner has to set it.
 */
#include "platform/ui/TabBar.h"

#include "platform/graphics/Context.h"
#include "platform/ui/Button.h"

namespace ui {

TabBar::TabBar(gfx::Rect frame) : View(frame) {
    setAutoresizingMask(ViewAutoresizingFlexibleWidth | ViewAutoresizingFlexibleTopMargin);
    setNeedsDisplay();
}

void TabBar::setItems(std::vector<std::shared_ptr<TabBarItem>> items) {
    for (auto& b : buttons_) b->removeFromSuperview();
    buttons_.clear();
    items_ = std::move(items);
    for (size_t i = 0; i < items_.size(); ++i) {
        auto button = std::make_shared<Button>(gfx::Rect{}, ButtonType::Custom);
        button->setImage(items_[i]->image());
        button->setImageEdgeInsets({0, 0, 14, 0});
        button->setTitle(items_[i]->title());
        button->setTitleEdgeInsets({33, 0, 2, 0});
        if (button->titleLabel()) button->titleLabel()->setFont(gfx::Font::boldSystemFont(10));
        button->setTitleColor(gfx::Color::white(0.6f));
        button->setTitleColor(gfx::Color::whiteColor(), ControlStateSelected);
        TabBar* self = this;  // the bar owns its buttons
        int index = static_cast<int>(i);
        // The handler is looked up at the time of the tap, so it can be replaced or cleared
        // without rebuilding the buttons.
        button->addAction(
            [self, index](fnd::Object*) {
                if (self->onTap_) self->onTap_(index);
            },
            ControlEventTouchUpInside);
        // Insert below views others have added on top of the buttons.
        insertSubviewAtIndex(button, i);
        buttons_.push_back(button);
    }
    // A selection beyond the new list is dropped: with index 4 selected and three new items it
    // becomes -1, and no button is lit.
    if (selected_ >= static_cast<int>(items_.size())) selected_ = -1;
    for (size_t i = 0; i < buttons_.size(); ++i) buttons_[i]->setSelected(static_cast<int>(i) == selected_);
    setNeedsLayout();
    // New buttons start with an empty frame; laying out here gives them their places before the
    // call returns.
    layoutIfNeeded();
}

void TabBar::setSelectedIndex(int index) {
    selected_ = index;
    for (size_t i = 0; i < buttons_.size(); ++i) buttons_[i]->setSelected(static_cast<int>(i) == selected_);
}

void TabBar::layoutSubviews() {
    gfx::Rect b = bounds();
    if (buttons_.empty()) return;
    // Equal shares of the width: 320 points and four tabs give 80 each, so the button at index 2
    // starts at 160.
    float w = b.width() / static_cast<float>(buttons_.size());
    for (size_t i = 0; i < buttons_.size(); ++i)
        buttons_[i]->setFrame(gfx::Rect(b.x() + w * static_cast<float>(i), b.y(), w, b.height()));
}

void TabBar::drawRect(gfx::Context& context, const gfx::Rect&) {
    context.setFillColor(gfx::Color::white(0.1f));
    context.fillRect(bounds());
    if (selected_ >= 0 && selected_ < static_cast<int>(buttons_.size())) {
        context.setFillColor(gfx::Color::white(1, 0.15f));
        context.fillRect(buttons_[selected_]->frame().insetBy(2, 2));
    }
}

}  // namespace ui
