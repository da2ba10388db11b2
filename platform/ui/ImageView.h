#pragma once

#include <memory>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Image.h"
#include "platform/ui/View.h"

namespace ui {

// A view that shows an image (the original's UIImageView), placed by the content mode
// (scale to fill by default); takes no touches by default. It can show a highlighted
// image instead, and play a list of frames.
class ImageView : public View {
public:
    explicit ImageView(gfx::Rect frame = {});
    // The original's initWithImage:: the frame is the image's size at the origin.
    explicit ImageView(gfx::ImagePtr image);
    ImageView(gfx::ImagePtr image, gfx::ImagePtr highlightedImage);
    ~ImageView() override;

    const gfx::ImagePtr& image() const { return image_; }
    void setImage(gfx::ImagePtr image);
    const gfx::ImagePtr& highlightedImage() const { return highlightedImage_; }
    void setHighlightedImage(gfx::ImagePtr image);
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted);

    // Frame animation: the frames share the duration (0: 1/30 s a frame); a repeat count
    // of 0 repeats without end. When the frames end the still image shows again.
    const std::vector<gfx::ImagePtr>& animationImages() const { return animationImages_; }
    void setAnimationImages(std::vector<gfx::ImagePtr> images);
    double animationDuration() const { return animationDuration_; }
    void setAnimationDuration(double seconds) { animationDuration_ = seconds; }
    int animationRepeatCount() const { return animationRepeatCount_; }
    void setAnimationRepeatCount(int count) { animationRepeatCount_ = count; }
    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return animating_; }

    void setContentMode(ContentMode mode) override;
    // The image's size.
    gfx::Size sizeThatFits(gfx::Size size) const override;
    void drawRect(gfx::Context& context, const gfx::Rect& rect) override;
    bool drawsNothingOfItsOwn() const override;

private:
    void updateContents();
    void showFrame(size_t index);

    gfx::ImagePtr image_, highlightedImage_;
    bool highlighted_ = false;
    std::vector<gfx::ImagePtr> animationImages_;
    double animationDuration_ = 0;
    int animationRepeatCount_ = 0;
    bool animating_ = false;
    std::shared_ptr<fnd::Timer> frameTimer_;
    size_t frameIndex_ = 0;
    int playedRounds_ = 0;
    gfx::ImagePtr shownFrame_;
};

using ImageViewPtr = std::shared_ptr<ImageView>;

}  // namespace ui
