/*
 * Wraps a label in a plain view of bar height, so the label can keep its own offset inside the bar
 * item.
 */
#include "kit/NavigationTitle.h"

#include "kit/UIFontTQ.h"
#include "kit/UIViewTornsval.h"
#include "platform/ui/Label.h"

std::shared_ptr<ui::View> navigationTitleView(const std::string& text) {
    auto titleView = std::make_shared<ui::View>(gfx::Rect(0, 0, 100, 44));
    auto title = std::make_shared<ui::Label>(gfx::Rect(10, 30, 100, 40));
    // Replaces the origin given above: the label ends up at (15, 6), still 100 by 40.
    setLeft(*title, 15);
    setTop(*title, 6);
    title->setFont(tqRegularFont(17));
    title->setBackgroundColor(gfx::Color::clear());
    title->setTextColor(gfx::Color::darkGray());
    title->setText(text);
    titleView->addSubview(title);
    return titleView;
}
