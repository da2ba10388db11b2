/*
 * Builds the bar's subviews from the top item and the one beneath it, places them and paints the
 * background. Setting the items, or a call to the top item's change handler, leads to refresh,
 * which drops the old subviews, makes new ones and lays them out at once. A tap on the back button
 * only calls the handler that the bar's owner has set. The change handler holds a plain pointer to
 * the bar, so it has to be taken off an item before the bar lets go of it.
 */
#include "platform/ui/NavigationBar.h"

#include "platform/graphics/Context.h"

namespace ui {

NavigationBar::NavigationBar(gfx::Rect frame) : View(frame) {
    setAutoresizingMask(ViewAutoresizingFlexibleWidth);
    setNeedsDisplay();
}

NavigationBar::~NavigationBar() {
    if (top_) top_->setChangeHandler(nullptr);
}

void NavigationBar::setTintColor(std::optional<gfx::Color> tint) {
    if (tint_ == tint) return;  // drawRect of a subclass may set it on every draw
    tint_ = tint;
    setNeedsDisplay();
}

void NavigationBar::setItems(std::shared_ptr<NavigationItem> top, std::shared_ptr<NavigationItem> back) {
    // The old top may live on, for instance as the new back item, and a handler left on it would
    // keep rebuilding this bar.
    if (top_ && top_ != top) top_->setChangeHandler(nullptr);
    top_ = std::move(top);
    back_ = std::move(back);
    if (top_) {
        NavigationBar* self = this;  // the bar clears the handler before it goes
        top_->setChangeHandler([self] { self->refresh(); });
    }
    refresh();
}

// Gives null for a null item, so refresh can pass an absent item straight in. Title and enabled
// state are copied into a new button, so a later change of the item shows only after a refresh.
std::shared_ptr<View> NavigationBar::viewForItem(const BarButtonItemPtr& item) {
    if (!item) return nullptr;
    if (item->customView()) return item->customView();
    auto button = std::make_shared<Button>(gfx::Rect(0, 0, 60, 30), ButtonType::Custom);
    button->setTitle(item->title());
    button->setEnabled(item->isEnabled());
    // The action is looked up at the time of the tap, and the button does not keep the item alive;
    // once the item is gone a tap does nothing.
    std::weak_ptr<BarButtonItem> weak = item;
    button->addAction(
        [weak](fnd::Object* sender) {
            if (auto i = weak.lock(); i && i->action()) i->action()(sender);
        },
        ControlEventTouchUpInside);
    return button;
}

void NavigationBar::refresh() {
    // The superview test leaves a custom view alone when another bar has taken it over in the
    // meantime.
    for (View* v : std::initializer_list<View*>{left_.get(), right_.get(), titleView_.get(), backButton_.get(), titleLabel_.get()})
        if (v && v->superview() == this) v->removeFromSuperview();
    left_.reset();
    right_.reset();
    titleView_.reset();
    backButton_.reset();
    titleLabel_.reset();
    if (!top_) return;

    if (top_->titleView()) {
        titleView_ = top_->titleView();
    } else if (!top_->title().empty()) {
        titleLabel_ = std::make_shared<Label>(gfx::Rect(0, 0, 160, kHeight));
        titleLabel_->setBackgroundColor(gfx::Color::clear());
        titleLabel_->setTextColor(gfx::Color::whiteColor());
        titleLabel_->setTextAlignment(gfx::TextAlignment::Center);
        titleLabel_->setFont(gfx::Font::boldSystemFont(20));
        titleLabel_->setText(top_->title());
    }
    // A left item takes the place of the back button, even when there is a screen beneath.
    if (top_->leftBarButtonItem()) {
        left_ = viewForItem(top_->leftBarButtonItem());
    } else if (back_ && !top_->hidesBackButton()) {
        // An item titled Inbox without a back item of its own gives a button reading Inbox; an
        // empty title gives Back.
        std::string title = back_->backBarButtonItem() ? back_->backBarButtonItem()->title() : back_->title();
        backButton_ = std::make_shared<Button>(gfx::Rect(0, 0, 70, 30), ButtonType::Custom);
        backButton_->setTitle(title.empty() ? "Back" : title);
        backButton_->setBackgroundColor(gfx::Color::white(0, 0.25f));
        NavigationBar* self = this;  // the button lives in the bar
        backButton_->addAction([self](fnd::Object* s) { self->backTapped(s); }, ControlEventTouchUpInside);
    }
    right_ = viewForItem(top_->rightBarButtonItem());
    for (View* v : std::initializer_list<View*>{titleView_.get(), left_.get(), right_.get()})
        if (v) v->removeFromSuperview();  // a custom view shown by another bar comes over
    if (titleView_) addSubview(titleView_);
    if (titleLabel_) addSubview(titleLabel_);
    if (left_) addSubview(left_);
    if (backButton_) addSubview(backButton_);
    if (right_) addSubview(right_);
    layoutSubviews();
}

void NavigationBar::backTapped(fnd::Object*) {
    if (onBack_) onBack_();
}

void NavigationBar::layoutSubviews() {
    gfx::Rect b = bounds();
    // Keeps the view's size and centres it vertically: a button 30 high in a bar 44 high sits at y
    // = 7. In a bar 320 wide, a right view 60 wide goes to x = 255 and a title 160 wide to x = 80.
    auto centreY = [&](View& v, float x) {
        gfx::Rect f = v.frame();
        v.setFrame(gfx::Rect(x, b.y() + (b.height() - f.height()) / 2, f.width(), f.height()));
    };
    if (left_) centreY(*left_, kItemMargin);
    if (backButton_) centreY(*backButton_, kItemMargin);
    if (right_) centreY(*right_, b.width() - kItemMargin - right_->frame().width());
    View* title = titleView_ ? titleView_.get() : titleLabel_.get();
    if (title) centreY(*title, (b.width() - title->frame().width()) / 2);
}

void NavigationBar::drawRect(gfx::Context& context, const gfx::Rect&) {
    // The standard bar: the tint (a slate blue without one), lighter at the top.
    gfx::Color base = tint_.value_or(gfx::Color::rgb(0.43f, 0.52f, 0.64f));
    gfx::Rect b = bounds();
    context.setFillColor(base);
    context.fillRect(b);
    context.setFillColor(gfx::Color::white(1, 0.12f));
    context.fillRect(gfx::Rect(b.x(), b.y(), b.width(), b.height() / 2));
    context.setFillColor(gfx::Color::white(0, 0.35f));
    context.fillRect(gfx::Rect(b.x(), b.maxY() - 1, b.width(), 1));
}

}  // namespace ui
