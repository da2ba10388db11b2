/*
 * Turns one finger's phases into calls on gesture recognizers and on the view under it. sendTouch
 * hit-tests a new touch, keeps it in touch_ until it ends, and passes each phase it accepts to
 * deliver, where enabled recognizers hear it first and then decide whether the view hears it now,
 * later or not at all. releaseDelayedTouches replays what the view missed, and a cancel asked for
 * in the middle of a delivery waits until the outermost delivery is done. The window also enters
 * itself with the shared Application on construction and leaves it on destruction.
 */
#include "platform/ui/Window.h"

#include <typeinfo>

#include <algorithm>

#include "platform/ui/Application.h"

namespace ui {

Window::Window(gfx::Rect frame) : View(frame) {
    isWindow_ = true;
    layer()->isRootOfWindow_ = true;
    // Windows start hidden, until they are made key and visible.
    layer()->setHidden(true);
    Application::shared().addWindow(this);
}

bool Window::drawsNothingOfItsOwn() const { return typeid(*this) == typeid(Window); }

Window::~Window() { Application::shared().removeWindow(this); }

void Window::makeKeyAndVisible() {
    setHidden(false);
    makeKeyWindow();
    layer()->setNeedsComposite();
}

void Window::makeKeyWindow() { Application::shared().setKeyWindow(this); }

bool Window::isKeyWindow() const { return Application::shared().keyWindow() == this; }

bool Window::pointInside(gfx::Point point, const Event*) const { return bounds().contains(point); }

void Window::viewWillLeave(const View*) {
    // The touch keeps its view, as on the original platform: a control removed while
    // pressed still hears the end of the touch.
}

void Window::sendTouch(TouchPhase phase, gfx::Point windowPoint) {
    auto self = std::static_pointer_cast<Window>(weak_from_this().lock());
    fnd::Date now = fnd::Date::now();
    if (phase == TouchPhase::Began) {
        if (touch_) cancelTouches();
        // A window whose interaction is off takes no new touches, nor does any window
        // while the application ignores them.
        if (!isUserInteractionEnabled() || isHidden() || Application::shared().isIgnoringInteractionEvents()) return;
        View* hit = hitTest(windowPoint, nullptr);
        if (!hit) return;
        auto touch = std::make_shared<Touch>();
        touch->phase_ = TouchPhase::Began;
        touch->timestamp_ = now;
        touch->view_ = std::static_pointer_cast<View>(hit->weak_from_this().lock());
        touch->window_ = self;
        touch->location_ = touch->previousLocation_ = windowPoint;
        // Collected from the hit view upwards, innermost first, and fixed for the life of the
        // touch: recognizers added later do not hear it.
        for (View* v = hit; v; v = v->superview())
            for (auto& r : v->gestureRecognizers()) touch->recognizers_.push_back(r);
        touch_ = touch;
        viewHeldBack_ = viewBegan_ = viewCancelled_ = false;
        heldPhases_.clear();
        Event event(now, {touch});
        deliverAndCancelIfAsked(TouchPhase::Began, touch, event);
        return;
    }
    if (!touch_ || phase == TouchPhase::Stationary) return;
    auto touch = touch_;
    // The one Touch object is updated in place. A move from (10, 10) to (14, 10) leaves (10, 10)
    // as the previous location.
    touch->previousLocation_ = touch->location_;
    touch->location_ = windowPoint;
    touch->phase_ = phase;
    touch->timestamp_ = now;
    Event event(now, {touch});
    deliverAndCancelIfAsked(phase, touch, event);
    if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) {
        // A handler may have begun another touch meanwhile; that one must stay.
        if (touch_ == touch) touch_.reset();
        touch->recognizers_.clear();
    }
}

void Window::cancelTouches() {
    if (!touch_) return;
    // A touch that is ending already ends as it is.
    if (touch_->phase_ == TouchPhase::Ended || touch_->phase_ == TouchPhase::Cancelled) return;
    // Asked from inside a delivery (a touch-down that starts a transition): the handlers
    // hear the cancel once the phase they are in has reached them all.
    if (delivering_) {
        cancelAfterDelivery_ = true;
        return;
    }
    sendTouch(TouchPhase::Cancelled, touch_->location_);
}

void Window::deliverAndCancelIfAsked(TouchPhase phase, const TouchPtr& touch, const Event& event) {
    whileDelivering(touch, [&] { deliver(phase, {touch}, event); });
}

void Window::whileDelivering(const TouchPtr& touch, const std::function<void()>& delivery) {
    // A nested delivery just runs, leaving the flag and the waiting cancel to the outermost call,
    // so that the cancel cannot cut in between two handlers of one phase.
    if (delivering_) return delivery();
    delivering_ = true;
    delivery();
    delivering_ = false;
    if (cancelAfterDelivery_) {
        cancelAfterDelivery_ = false;
        if (touch_ == touch) cancelTouches();
    }
}

void Window::deliver(TouchPhase phase, const TouchSet& touches, const Event& event) {
    // A copy, since a handler that ends the touch through sendTouch empties the original list.
    auto recognizers = touches.front()->recognizers_;
    for (auto& r : recognizers) {
        if (!r->isEnabled()) continue;
        switch (phase) {
            case TouchPhase::Began: r->interceptTouchesBegan(touches, event); break;
            case TouchPhase::Moved: r->interceptTouchesMoved(touches, event); break;
            case TouchPhase::Ended: r->interceptTouchesEnded(touches, event); break;
            case TouchPhase::Cancelled: r->interceptTouchesCancelled(touches, event); break;
            case TouchPhase::Stationary: break;
        }
    }
    // Asked only after the enabled recognizers have heard the phase, so the answers include what
    // this phase made them decide.
    bool takenOver = false, delays = false;
    for (auto& r : recognizers) {
        if (!r->isEnabled()) continue;
        takenOver = takenOver || r->cancelsTouchesInView();
        delays = delays || r->delaysTouchesBegan();
    }
    if (phase == TouchPhase::Began) {
        if (takenOver) {
            viewCancelled_ = true;
        } else if (delays) {
            viewHeldBack_ = true;
        } else {
            viewBegan_ = true;
            deliverToView(TouchPhase::Began, touches, event);
        }
        return;
    }
    // Once taken over, the touch stays lost to the view until the next Began resets the flags.
    if (viewCancelled_) return;
    if (takenOver) {
        viewCancelled_ = true;
        // The view gets a cancel only if it heard the beginning. With Began delivered and a
        // recognizer taking over on the first move, it hears touchesCancelled in place of that
        // move and nothing afterwards.
        bool began = viewBegan_;
        viewHeldBack_ = false;
        heldPhases_.clear();
        if (began) deliverToView(TouchPhase::Cancelled, touches, event);
        return;
    }
    if (viewHeldBack_) {
        if (phase == TouchPhase::Moved) {
            heldPhases_.push_back(phase);
        } else if (phase == TouchPhase::Ended) {
            // Lifted while held back and nobody took it: the view hears the whole touch.
            releaseDelayedTouches();
            if (viewBegan_) deliverToView(TouchPhase::Ended, touches, event);
        } else {
            viewHeldBack_ = false;
            heldPhases_.clear();
        }
        return;
    }
    if (viewBegan_) deliverToView(phase, touches, event);
}

void Window::releaseDelayedTouches() {
    if (!touch_ || !viewHeldBack_ || viewCancelled_) return;
    viewHeldBack_ = false;
    // However many moves were held, the view gets one, at the touch's current location. Three held
    // moves and a lift become Began, Moved and Ended, the last one sent by deliver.
    bool moved = std::find(heldPhases_.begin(), heldPhases_.end(), TouchPhase::Moved) != heldPhases_.end();
    heldPhases_.clear();
    auto touch = touch_;
    // The phase is wound back for the replay, so that handlers reading it from the touch see the
    // one they are being called for, and is put back afterwards.
    TouchPhase actual = touch->phase_;
    Event event(touch->timestamp_, {touch});
    viewBegan_ = true;
    whileDelivering(touch, [&] {
        touch->phase_ = TouchPhase::Began;
        deliverToView(TouchPhase::Began, {touch}, event);
        if (moved && touch_ == touch) {
            touch->phase_ = TouchPhase::Moved;
            deliverToView(TouchPhase::Moved, {touch}, event);
        }
        touch->phase_ = actual;
    });
}

void Window::deliverToView(TouchPhase phase, const TouchSet& touches, const Event& event) {
    auto view = touches.front()->view_.lock();
    if (!view) return;
    switch (phase) {
        case TouchPhase::Began: view->touchesBegan(touches, event); break;
        case TouchPhase::Moved: view->touchesMoved(touches, event); break;
        case TouchPhase::Ended: view->touchesEnded(touches, event); break;
        case TouchPhase::Cancelled: view->touchesCancelled(touches, event); break;
        case TouchPhase::Stationary: break;
    }
}

bool Window::sendScroll(gfx::Point windowPoint, float dx, float dy) {
    // The wheel is a finger by other means: it too waits for a transition to end.
    if (!isUserInteractionEnabled() || isHidden() || Application::shared().isIgnoringInteractionEvents()) return false;
    View* hit = hitTest(windowPoint, nullptr);
    if (!hit) return false;
    // Keeps the view alive while its handler runs, which may remove it from the hierarchy.
    auto keep = hit->weak_from_this().lock();
    return hit->scrollWheel(dx, dy);
}

}  // namespace ui
