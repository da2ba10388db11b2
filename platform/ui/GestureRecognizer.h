#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/foundation/Object.h"
#include "platform/graphics/Geometry.h"
#include "platform/ui/Event.h"

namespace ui {

class View;

// A recognizer attached to a view sees the touches that land on that view and on its
// descendants, before the hit view does. Discrete recognizers (tap, swipe) go from
// Possible straight to Ended (recognised, the actions run) or Failed; the state returns to
// Possible when the touch is over.
class GestureRecognizer : public TouchInterceptor {
public:
    enum class State { Possible = 0, Began = 1, Changed = 2, Ended = 3, Cancelled = 4, Failed = 5 };
    static constexpr State Recognized = State::Ended;
    using Handler = std::function<void(GestureRecognizer&)>;

    State state() const { return state_; }

    // Target-action: the target is held weakly; a gone target hears nothing.
    template <class T>
    void addTarget(const std::shared_ptr<T>& target, void (T::*action)(fnd::Object* sender)) {
        std::weak_ptr<T> weak = target;
        addHandler([weak, action](GestureRecognizer& r) {
            if (auto t = weak.lock()) ((*t).*action)(&r);
        });
    }
    void addHandler(Handler handler) { handlers_.push_back(std::move(handler)); }
    void removeAllTargets() { handlers_.clear(); }

    bool isEnabled() const override { return enabled_; }
    void setEnabled(bool enabled);
    bool cancelsTouchesInView() const override { return cancelsTouchesInView_ && state_ == State::Ended; }
    void setCancelsTouchesInView(bool cancels) { cancelsTouchesInView_ = cancels; }
    bool delaysTouchesBegan() const override { return delaysTouchesBegan_; }
    void setDelaysTouchesBegan(bool delays) { delaysTouchesBegan_ = delays; }

    // Where the gesture's touch is (or lifted), in the view's coordinates (the window's
    // when null).
    gfx::Point locationInView(const View* view) const;
    int numberOfTouches() const { return touch_.expired() ? 0 : 1; }

    void interceptTouchesBegan(const TouchSet&, const Event&) override;
    void interceptTouchesMoved(const TouchSet&, const Event&) override;
    void interceptTouchesEnded(const TouchSet&, const Event&) override;
    void interceptTouchesCancelled(const TouchSet&, const Event&) override;

protected:
    // The recognizer's own decisions, on its touch: what the subclass does with each phase.
    virtual void began(const Touch&) {}
    virtual void moved(const Touch&) {}
    virtual void ended(const Touch&) {}
    // Ends the gesture as recognised and runs the actions, or fails it.
    void recognize();
    void fail() { state_ = State::Failed; }
    void didAttachToView(View* view) override;
    gfx::Point startInWindow() const { return start_; }
    fnd::Date startTime() const { return startTime_; }

private:
    void finishTouch();

    State state_ = State::Possible;
    bool enabled_ = true;
    bool cancelsTouchesInView_ = true;
    bool delaysTouchesBegan_ = false;
    std::vector<Handler> handlers_;
    // Weak: the touch lists its recognizers, this one among them.
    std::weak_ptr<Touch> touch_;
    gfx::Point start_;
    gfx::Point lastInWindow_;
    fnd::Date startTime_;
};

}  // namespace ui
