#pragma once

#include <memory>
#include <vector>

#include "platform/foundation/Date.h"
#include "platform/foundation/Object.h"
#include "platform/graphics/Geometry.h"

namespace ui {

class View;
class Window;
class TouchInterceptor;

enum class TouchPhase { Began = 0, Moved = 1, Stationary = 2, Ended = 3, Cancelled = 4 };

// One finger on the screen, from touch-down to lift (the original's UITouch). The window
// keeps it up to date; views read it.
class Touch : public fnd::Object {
public:
    TouchPhase phase() const { return phase_; }
    fnd::Date timestamp() const { return timestamp_; }
    int tapCount() const { return tapCount_; }
    // The view the touch began in (the hit view); it keeps getting the touch's phases
    // even when it leaves the window meanwhile. Held weakly: null once the view is gone.
    View* view() const;
    // The window that delivers the touch; null once the window is gone.
    Window* window() const;

    // Where the finger is, in the coordinates of `view` (the window's when null).
    gfx::Point locationInView(const View* view) const;
    gfx::Point previousLocationInView(const View* view) const;

    // The gesture recognizers that see this touch: those of the hit view and of its
    // ancestors, nearest first, fixed when the touch begins.
    const std::vector<std::shared_ptr<TouchInterceptor>>& gestureRecognizers() const { return recognizers_; }

private:
    friend class Window;
    TouchPhase phase_ = TouchPhase::Began;
    fnd::Date timestamp_;
    int tapCount_ = 1;
    std::weak_ptr<View> view_;
    std::weak_ptr<View> window_;
    gfx::Point location_;          // in the window
    gfx::Point previousLocation_;  // in the window
    std::vector<std::shared_ptr<TouchInterceptor>> recognizers_;
};

using TouchPtr = std::shared_ptr<Touch>;
// The touches of one delivery (one finger on this platform).
using TouchSet = std::vector<TouchPtr>;

}  // namespace ui
