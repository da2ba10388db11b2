/*
 * Follows one finger and turns its movement into a tap, a swipe or a failure. The intercept
 * methods record the touch, its start and its last window position, then pass the phase to began,
 * moved or ended; the last two run only while the state is Possible. Those hooks answer through
 * recognize or fail, which settles the gesture until the next touch begins.
 */
#include "platform/ui/GestureRecognizer.h"

#include <cmath>

#include "platform/ui/SwipeGestureRecognizer.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/View.h"

namespace ui {

void GestureRecognizer::setEnabled(bool enabled) {
    enabled_ = enabled;
    if (!enabled && state_ != State::Possible) state_ = State::Failed;
}

gfx::Point GestureRecognizer::locationInView(const View* view) const {
    if (auto t = touch_.lock()) return t->locationInView(view);
    // Once the touch object is gone, the last recorded window position still answers.
    return view ? view->convertPointFromView(lastInWindow_, nullptr) : lastInWindow_;
}

void GestureRecognizer::didAttachToView(View*) {
    state_ = State::Possible;
    touch_.reset();
}

void GestureRecognizer::recognize() {
    if (state_ != State::Possible) return;
    state_ = State::Ended;
    // A handler may drop the last owner of the recognizer (its view goes); keep it alive.
    auto self = sharedAs<GestureRecognizer>();
    // Copied so that a handler may add or remove handlers without upsetting this loop.
    auto handlers = handlers_;
    for (auto& h : handlers) h(*this);
}

void GestureRecognizer::interceptTouchesBegan(const TouchSet& touches, const Event&) {
    if (touches.empty() || !enabled_) return;
    // One finger at a time; a touch left over from a disabled spell is over.
    if (auto old = touch_.lock(); old && old != touches.front() && old->phase() != TouchPhase::Ended &&
                                  old->phase() != TouchPhase::Cancelled)
        return;
    // Ended or Failed outlasts the lift; it is cleared here, when the next touch is taken.
    state_ = State::Possible;
    const auto& touch = touches.front();
    touch_ = touch;
    start_ = touch->locationInView(nullptr);
    lastInWindow_ = start_;
    startTime_ = touch->timestamp();
    began(*touch);
}

void GestureRecognizer::interceptTouchesMoved(const TouchSet& touches, const Event&) {
    if (!enabled_ || touches.empty() || touches.front() != touch_.lock()) return;
    const Touch& touch = *touches.front();
    lastInWindow_ = touch.locationInView(nullptr);
    if (state_ == State::Possible) moved(touch);
}

void GestureRecognizer::interceptTouchesEnded(const TouchSet& touches, const Event&) {
    if (!enabled_ || touches.empty() || touches.front() != touch_.lock()) return;
    const Touch& touch = *touches.front();
    lastInWindow_ = touch.locationInView(nullptr);
    if (state_ == State::Possible) ended(touch);
    if (state_ == State::Possible) fail();
    touch_.reset();
}

void GestureRecognizer::interceptTouchesCancelled(const TouchSet& touches, const Event&) {
    // Unlike the other phases, this one ignores enabled_, so a disabled recognizer still lets go
    // of a cancelled touch.
    if (touches.empty() || touches.front() != touch_.lock()) return;
    lastInWindow_ = touches.front()->locationInView(nullptr);
    if (state_ == State::Possible) state_ = State::Failed;
    touch_.reset();
}

void TapGestureRecognizer::moved(const Touch& touch) {
    gfx::Point p = touch.locationInView(nullptr), s = startInWindow();
    if (std::hypot(p.x - s.x, p.y - s.y) > kSlop) fail();
}

void TapGestureRecognizer::ended(const Touch& touch) {
    // The lift point may lie farther out than the last move, so it is held to the slop too.
    moved(touch);
    if (state() == State::Possible) recognize();
}

void SwipeGestureRecognizer::moved(const Touch& touch) {
    gfx::Point p = touch.locationInView(nullptr), s = startInWindow();
    float dx = p.x - s.x, dy = p.y - s.y;
    if (touch.timestamp() - startTime() > kMaximumDuration) {
        fail();
        return;
    }
    int dir = 0;
    float along = 0, across = 0;
    if (std::abs(dx) >= std::abs(dy)) {
        dir = dx > 0 ? Right : Left;
        along = std::abs(dx);
        across = std::abs(dy);
    } else {
        dir = dy > 0 ? Down : Up;
        along = std::abs(dy);
        across = std::abs(dx);
    }
    // Too short to judge: the state stays Possible and the next move tries again.
    if (along < kMinimumDistance) return;
    // With dx = 40 and dy = -25 the direction is Right, along is 40 and across is 25; 25 exceeds
    // 20, half of 40, so the swipe fails as too slanted.
    if (!(direction_ & dir) || across > along * 0.5f) {
        fail();
        return;
    }
    recognize();
}

}  // namespace ui
