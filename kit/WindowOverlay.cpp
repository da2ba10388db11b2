/*
 * Lays one shared view over the window for as long as a drink picture or a loading item needs it.
 * setWindowInstance builds the views and has to come first. Loading items queue in overlayItems_:
 * the first to arrive covers the window and fades the box in, the front one supplies the text, and
 * removing the last schedules a delayed fade-out that checks the queue again before it uncovers
 * anything. The picture and the box share view_ and the window's touch setting, so removing the
 * picture also takes a visible box off the window.
 */
#include "kit/WindowOverlay.h"

#include <algorithm>

#include "kit/UIViewTornsval.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Font.h"

namespace {

// Held by a shared_ptr because removeLoadingItemInstance calls shared_from_this, which needs a
// shared owner. Resetting it leaves a null pointer, which singleton() fills again.
std::shared_ptr<WindowOverlay>& instance() {
    static std::shared_ptr<WindowOverlay> one;
    return one;
}

constexpr unsigned kFlexibleSize = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight;
constexpr unsigned kFlexibleMargins = ui::ViewAutoresizingFlexibleLeftMargin |
                                      ui::ViewAutoresizingFlexibleRightMargin | ui::ViewAutoresizingFlexibleTopMargin |
                                      ui::ViewAutoresizingFlexibleBottomMargin;

}  // namespace

WindowOverlay& WindowOverlay::singleton() {
    auto& one = instance();
    if (!one) one = std::make_shared<WindowOverlay>();
    return *one;
}

void WindowOverlay::resetSingleton() { instance().reset(); }

void WindowOverlay::setWindowInstance(std::shared_ptr<ui::Window> window) {
    window_ = std::move(window);

    view_ = std::make_shared<ui::View>(gfx::Rect{});
    view_->setAutoresizingMask(kFlexibleSize);
    view_->setAutoresizesSubviews(true);

    // Only the size of "bottle" is used: every big drink picture shares it.
    gfx::Size pictureSize{};
    // Without the picture the size stays 0 by 0 and the drink view is built all the same.
    if (gfx::ImagePtr bottle = gfx::Image::named("bottle")) pictureSize = bottle->size();
    drinkView_ = std::make_shared<ui::ImageView>(gfx::Rect(0, 0, pictureSize.width, pictureSize.height));
    view_->addSubview(drinkView_);
    // addDrinkView works out the horizontal place anew each time, so of this point only the top of
    // 64 lasts.
    setOrigin(*drinkView_, gfx::Point{129, 64});
    drinkView_->setHidden(true);

    buildLoadingContent();
}

// A small dark box in the middle of the window with the active item's text in it,
// invisible until the first item arrives.
void WindowOverlay::buildLoadingContent() {
    contentView_ = std::make_shared<ui::View>(gfx::Rect(0, 0, 200, 64));
    contentView_->setBackgroundColor(gfx::Color::black().withAlpha(0.75f));
    contentView_->setAutoresizingMask(kFlexibleMargins);
    contentView_->setUserInteractionEnabled(false);
    contentView_->setAlpha(0);

    // Leaves 10 points free on both sides of the text: 10 + 180 + 10 is the box width of 200.
    label_ = std::make_shared<ui::Label>(gfx::Rect(10, 0, 180, 64));
    label_->setBackgroundColor(gfx::Color::clear());
    label_->setFont(gfx::Font::boldSystemFont(13));
    label_->setTextColor(gfx::Color::whiteColor());
    label_->setTextAlignment(gfx::TextAlignment::Center);
    label_->setNumberOfLines(2);
    label_->setAutoresizingMask(kFlexibleSize);
    contentView_->addSubview(label_);

    view_->addSubview(contentView_);
}

void WindowOverlay::coverWindow() {
    // Uses the window's bounds, not its frame, because a subview is placed in its parent's own
    // coordinates.
    view_->setFrame(window_->bounds());
    window_->addSubview(view_);
    // The frame changed before the content was in place when the window was not laid out
    // yet: centre the box in whatever the overlay now covers.
    centerInSuperview(*contentView_);
}

void WindowOverlay::addDrinkView(gfx::ImagePtr image) {
    if (!window_) return;
    coverWindow();
    window_->setUserInteractionEnabled(false);
    drinkView_->setHidden(false);
    drinkView_->setImage(std::move(image));
    centerHorizontallyInSuperview(*drinkView_);
    // Has to follow the centring, since it shifts the result: a picture 100 wide in a window 320
    // wide goes from 110 to 109.
    setLeft(*drinkView_, left(*drinkView_) - 1);
}

void WindowOverlay::removeDrinkView() {
    if (!window_) return;
    view_->removeFromSuperview();
    window_->setUserInteractionEnabled(true);
    drinkView_->setHidden(true);
    drinkView_->setImage(nullptr);
}

void WindowOverlay::addLoadingItemInstance(const std::shared_ptr<LoadingItem>& item) {
    if (!window_) return;
    overlayItems_.push_back(item);
    // Only the step from none to one brings the overlay up; later items wait in the queue. An item
    // that arrives after the last one has left makes the size 1 again, so the box is covered,
    // refilled and faded in anew.
    if (overlayItems_.size() != 1) return;
    coverWindow();
    updateContentForActiveItem();
    window_->setUserInteractionEnabled(false);
    contentView_->setAlpha(0);
    // The animation gets its own reference to the box, so it does not depend on this object or on
    // contentView_ staying the same.
    auto content = contentView_;
    ui::View::animateWithDurationDelayOptionsAnimationsCompletion(
        kFadeDuration, 0, ui::ViewAnimationOptionCurveLinear, [content] { content->setAlpha(1); }, [](bool) {});
}

void WindowOverlay::removeLoadingItemInstance(const std::shared_ptr<LoadingItem>& item) {
    if (!window_) return;
    // Takes out every entry equal to the item, so one that was added twice is gone after a single
    // removal.
    std::erase(overlayItems_, item);
    // Matters when the front item leaves: with A and B queued, removing A shows B's text, while
    // removing B leaves A's in place.
    updateContentForActiveItem();
    if (!overlayItems_.empty()) return;
    updateContentForActiveItem();
    // The grace period keeps the overlay from flickering between two loads that follow closely.
    // Scheduled checks are not cancelled here when an item arrives; each looks at the queue when
    // it runs.
    fnd::RunLoop::main().performAfterDelay(shared_from_this(), "fadeOutContentViewIfNeccessary", kFadeOutGrace,
                                           [](fnd::Object& self) {
                                               static_cast<WindowOverlay&>(self).fadeOutContentViewIfNeccessary();
                                           });
}

void WindowOverlay::fadeOutContentViewIfNeccessary() {
    if (!window_ || !overlayItems_.empty()) return;
    auto content = contentView_;
    // Held weakly so that a running fade does not keep the overlay alive after resetSingleton.
    std::weak_ptr<WindowOverlay> weak = weakAs<WindowOverlay>();
    ui::View::animateWithDurationDelayOptionsAnimationsCompletion(
        kFadeDuration, 0, ui::ViewAnimationOptionCurveLinear, [content] { content->setAlpha(0); },
        [weak](bool) {
            auto self = weak.lock();
            // Second look at the queue, for an item that arrived during the fade itself. With no
            // new item the check runs 0.5 s after the last removal and the window is uncovered
            // about 0.2 s later.
            if (!self || !self->overlayItems_.empty()) return;
            self->view_->removeFromSuperview();
            self->window_->setUserInteractionEnabled(true);
        });
}

void WindowOverlay::updateContentForActiveItem() {
    auto item = activeItem();
    // Keeping the old text for an empty queue lets the box fade out with its words still in it.
    if (!label_ || !item || item->text().empty()) return;
    label_->setText(item->text());
}

std::shared_ptr<LoadingItem> WindowOverlay::activeItem() const {
    return overlayItems_.empty() ? nullptr : overlayItems_.front();
}
