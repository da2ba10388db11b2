/*
 * Chooses which image a view's layer displays: the current animation frame, the highlighted image
 * or the still one. Setters change their field and then call updateContents, which makes that
 * choice afresh. Playing runs on a repeating timer that steps frameIndex_ through the list and
 * counts finished rounds until stopAnimating brings the still or highlighted image back.
 */
#include "platform/ui/ImageView.h"

#include <typeinfo>

namespace ui {

ImageView::ImageView(gfx::Rect frame) : View(frame) { setUserInteractionEnabled(false); }

ImageView::ImageView(gfx::ImagePtr image) : ImageView(image, nullptr) {}

ImageView::ImageView(gfx::ImagePtr image, gfx::ImagePtr highlightedImage)
    : View(image ? gfx::Rect(gfx::Point{}, image->size()) : gfx::Rect()) {
    setUserInteractionEnabled(false);
    image_ = std::move(image);
    highlightedImage_ = std::move(highlightedImage);
    updateContents();
}

ImageView::~ImageView() {
    if (frameTimer_) frameTimer_->invalidate();
}

void ImageView::updateContents() {
    gfx::ImagePtr shown;
    // A running animation wins over the highlight, and a highlight without an image of its own
    // falls back to the still image.
    if (animating_)
        shown = shownFrame_;
    else if (highlighted_ && highlightedImage_)
        shown = highlightedImage_;
    else
        shown = image_;
    layer()->setContents(shown);
}

void ImageView::setImage(gfx::ImagePtr image) {
    image_ = std::move(image);
    updateContents();
}

void ImageView::setHighlightedImage(gfx::ImagePtr image) {
    highlightedImage_ = std::move(image);
    updateContents();
}

void ImageView::setHighlighted(bool highlighted) {
    highlighted_ = highlighted;
    updateContents();
}

void ImageView::setAnimationImages(std::vector<gfx::ImagePtr> images) {
    animationImages_ = std::move(images);
    if (animating_ && animationImages_.empty()) stopAnimating();
}

void ImageView::showFrame(size_t index) {
    frameIndex_ = index;
    shownFrame_ = index < animationImages_.size() ? animationImages_[index] : nullptr;
    updateContents();
}

void ImageView::startAnimating() {
    if (animationImages_.empty()) return;
    // The timer needs a shared owner as its target, so a view not held by a shared_ptr does not
    // start.
    auto self = weak_from_this().lock();
    if (!self) return;
    if (frameTimer_) frameTimer_->invalidate();
    animating_ = true;
    playedRounds_ = 0;
    showFrame(0);
    double count = static_cast<double>(animationImages_.size());
    // Four frames with a duration of 2 s get 0.5 s each. The interval is fixed here; a new
    // duration or list takes effect on it at the next startAnimating.
    double perFrame = animationDuration_ > 0 ? animationDuration_ / count : 1.0 / 30.0;
    frameTimer_ = fnd::Timer::scheduledTimer(perFrame, true, self, [](fnd::Object& target, fnd::Timer&) {
        auto& view = static_cast<ImageView&>(target);
        size_t next = view.frameIndex_ + 1;
        // The size is read at each tick, so a shorter list set while playing wraps round instead
        // of being indexed past its end.
        if (next >= view.animationImages_.size()) {
            ++view.playedRounds_;
            // With 3 frames and a repeat count of 2, the sixth tick completes the second round and
            // stops.
            if (view.animationRepeatCount_ > 0 && view.playedRounds_ >= view.animationRepeatCount_) {
                view.stopAnimating();
                return;
            }
            next = 0;
        }
        view.showFrame(next);
    });
}

void ImageView::stopAnimating() {
    if (frameTimer_) {
        // The local keeps the timer alive through invalidate() while the member is already null.
        auto timer = std::move(frameTimer_);
        timer->invalidate();
    }
    animating_ = false;
    shownFrame_.reset();
    updateContents();
}

void ImageView::setContentMode(ContentMode mode) { View::setContentMode(mode); }

gfx::Size ImageView::sizeThatFits(gfx::Size) const { return image_ ? image_->size() : gfx::Size{}; }

// Exact type only: a subclass may draw in drawRect, so it answers false.
bool ImageView::drawsNothingOfItsOwn() const { return typeid(*this) == typeid(ImageView); }

void ImageView::drawRect(gfx::Context& context, const gfx::Rect& rect) {
    // The image is the layer's contents; the view draws nothing of its own.
    View::drawRect(context, rect);
}

}  // namespace ui
