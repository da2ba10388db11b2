#pragma once

#include <memory>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/View.h"

namespace ui {

enum class ActivityIndicatorViewStyle { WhiteLarge = 0, White = 1, Gray = 2 };

// A spinning wheel of twelve spokes (the original's UIActivityIndicatorView): 37 points
// for the large style, 20 otherwise. Hidden while stopped unless told otherwise.
class ActivityIndicatorView : public View {
public:
    static constexpr double kStepInterval = 1.0 / 12.0;

    explicit ActivityIndicatorView(gfx::Rect frame = {});
    explicit ActivityIndicatorView(ActivityIndicatorViewStyle style);
    ~ActivityIndicatorView() override;

    ActivityIndicatorViewStyle style() const { return style_; }
    void setActivityIndicatorViewStyle(ActivityIndicatorViewStyle style);
    bool hidesWhenStopped() const { return hidesWhenStopped_; }
    void setHidesWhenStopped(bool hides);

    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return animating_; }
    // The spoke drawn brightest now (0 … 11).
    int step() const { return step_; }

    gfx::Size sizeThatFits(gfx::Size size) const override;
    void drawRect(gfx::Context& context, const gfx::Rect& rect) override;
    void didMoveToWindow() override;

private:
    // The wheel only turns while someone can see it: a spinner that is animating but in
    // no window keeps no timer, so an idle app is not woken twelve times a second.
    void updateTicking();

    ActivityIndicatorViewStyle style_ = ActivityIndicatorViewStyle::White;
    bool hidesWhenStopped_ = true;
    std::shared_ptr<fnd::Timer> timer_;
    bool animating_ = false;
    int step_ = 0;
};

}  // namespace ui
