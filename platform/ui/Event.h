#pragma once

#include <memory>

#include "platform/foundation/Date.h"
#include "platform/foundation/Object.h"
#include "platform/ui/Touch.h"

namespace ui {

// A touch event (the original's UIEvent).
class Event {
public:
    enum class Type { Touches = 0 };
    Type type() const { return Type::Touches; }
    fnd::Date timestamp() const { return timestamp_; }
    const TouchSet& allTouches() const { return touches_; }
    // The touches whose hit view is `view`.
    TouchSet touchesForView(const View* view) const;

    Event(fnd::Date timestamp, TouchSet touches) : timestamp_(timestamp), touches_(std::move(touches)) {}

private:
    fnd::Date timestamp_;
    TouchSet touches_;
};

// The window's side of gesture recognition: every gesture recognizer derives from this.
// For each phase of a touch, the window first hands the touches to the recognizers of the
// hit view and its ancestors (nearest first), then to the hit view, unless a recognizer
// holds them back (delaysTouchesBegan) or has taken the touch over (cancelsTouchesInView:
// the view hears touchesCancelled once, if it had heard touchesBegan, and nothing more).
// Touches held back reach the view when a recognizer calls Window::releaseDelayedTouches
// or when the finger lifts while no recognizer has taken the touch over.
class TouchInterceptor : public fnd::Object {
public:
    virtual void interceptTouchesBegan(const TouchSet&, const Event&) {}
    virtual void interceptTouchesMoved(const TouchSet&, const Event&) {}
    virtual void interceptTouchesEnded(const TouchSet&, const Event&) {}
    virtual void interceptTouchesCancelled(const TouchSet&, const Event&) {}
    // Asked after the recognizer has seen the began phase.
    virtual bool delaysTouchesBegan() const { return false; }
    // Asked after every phase the recognizer has seen.
    virtual bool cancelsTouchesInView() const { return false; }
    virtual bool isEnabled() const { return true; }

    // The view the recognizer is attached to (set by View::addGestureRecognizer, cleared
    // on removal or when the view goes).
    View* view() const { return view_; }

protected:
    // Called when the recognizer is attached to a view or detached (null).
    virtual void didAttachToView(View*) {}

private:
    friend class View;
    View* view_ = nullptr;  // the view owns its recognizers and clears this when letting go
};

}  // namespace ui
