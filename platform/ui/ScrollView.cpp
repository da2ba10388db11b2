/*
 * Scrolls content by moving the bounds origin and tells the delegate about drags, decelerations
 * and animations. Touches reach Pan first, which leaves them to the content or turns them into a
 * drag; wheel turns form a drag of their own that ends after a pause. ScrollPhysics computes the
 * offsets, frames call advanceFrame while it moves, and applyOffset puts each result into the
 * bounds. syncPhysics has to run before limits are relied on, because the sizes may have changed.
 * Delegate calls may move or release the view, so several methods hold a shared reference across
 * them.
 */
#include "platform/ui/ScrollView.h"

#include <typeinfo>

#include <algorithm>
#include <cmath>

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"

namespace ui {

// The scroll view's own watch on the finger. It sees every touch that lands in the scroll
// view (or its content) before the content does, holds content touches back for a moment
// and takes the touch over once it becomes a drag.
class ScrollView::Pan : public TouchInterceptor {
public:
    bool delaysTouchesBegan() const override {
        auto* sv = scrollView();
        return sv && sv->delaysContentTouches_;
    }
    // A touch that stopped a motion is kept from the content whatever canCancelContentTouches_
    // says; a touch that became a drag is taken over only if that flag allows it.
    bool cancelsTouchesInView() const override {
        auto* sv = scrollView();
        return stoppedMotion_ || (dragging_ && sv && sv->canCancelContentTouches_);
    }
    bool isDragging() const { return dragging_; }
    bool stoppedMotion() const { return stoppedMotion_; }

    void interceptTouchesBegan(const TouchSet& touches, const Event&) override {
        ScrollView* sv = scrollView();
        if (!sv || touches.empty()) return;
        // The finger takes over from the wheel: its drag ends first, as if the wheel had paused.
        sv->endWheelDrag();
        // Only the first touch of the set is followed; isOurs turns the others away.
        touch_ = touches.front();
        dragging_ = false;
        // Reset only here, so touchStoppedMotion still answers for the last touch after the finger
        // has lifted.
        stoppedMotion_ = false;
        sv->tracking_ = true;
        start_ = where(*touches.front());
        // Put down again before the last finger's content went on to rest: it is still held.
        if (sv->cancelStillRelease()) {
            stoppedMotion_ = true;
            return;
        }
        if (sv->physics_.isMoving()) {
            // A touch on a moving view stops it; the content never hears of it, but the
            // finger may drag on from there.
            sv->stopMotion(true);
            stoppedMotion_ = true;
            return;
        }
        if (sv->delaysContentTouches_) {
            // Weak, so that the pending call does not keep the recognizer alive. When it fires,
            // the content gets its touches only if the finger is still down and has neither begun
            // a drag nor stopped a motion.
            std::weak_ptr<TouchInterceptor> weak = weak_from_this_interceptor();
            auto& loop = fnd::RunLoop::main();
            loop.cancel(delayCall_);
            delayCall_ = loop.callAfter(kContentTouchDelay, [weak] {
                auto self = std::static_pointer_cast<Pan>(weak.lock());
                if (!self || self->dragging_ || self->stoppedMotion_ || self->touch_.expired()) return;
                ScrollView* v = self->scrollView();
                if (v && v->tracking_)
                    if (Window* w = v->window()) w->releaseDelayedTouches();
            });
        }
    }

    void interceptTouchesMoved(const TouchSet& touches, const Event&) override {
        ScrollView* sv = scrollView();
        if (!sv || !isOurs(touches)) return;
        const Touch& touch = *touches.front();
        gfx::Point p = where(touch);
        fnd::TimeInterval t = touch.timestamp().timeIntervalSinceReferenceDate();
        if (!dragging_) {
            if (!sv->scrollEnabled_) return;
            float dx = p.x - start_.x, dy = p.y - start_.y;
            // start_ stays where the finger landed, so slow movement adds up until it passes the
            // slop, and a movement refused below is tested again on the next move.
            if (std::hypot(dx, dy) <= kDragSlop) return;
            sv->syncPhysics();
            bool horizontal = std::abs(dx) >= std::abs(dy);
            // With one scrolling axis, the larger part of the movement must lie along it: in a
            // view that scrolls only vertically, 12 across and 5 down begins no drag. With two,
            // any direction will do.
            bool fits = (sv->physics_.scrollsHorizontally() && sv->physics_.scrollsVertically()) ||
                        (horizontal ? sv->physics_.scrollsHorizontally() : sv->physics_.scrollsVertically());
            if (!fits || anotherPanDrags(touch)) return;
            dragging_ = true;
            fnd::RunLoop::main().cancel(delayCall_);
            // The drag counts from the present point, not from start_, so the content does not
            // jump by the slop. The offset first changes on the next move.
            sv->physics_.beginDrag(sv->contentOffset(), p, t);
            auto keep = sv->sharedAs<ScrollView>();
            if (auto d = sv->delegate()) d->scrollViewWillBeginDragging(*sv);
            return;
        }
        sv->applyOffset(sv->physics_.dragTo(p, t));
    }

    void interceptTouchesEnded(const TouchSet& touches, const Event&) override {
        ScrollView* sv = scrollView();
        fnd::RunLoop::main().cancel(delayCall_);
        if (!sv || !isOurs(touches)) return;
        sv->tracking_ = false;
        touch_.reset();
        // A finger that only stopped a motion may leave the content between pages or past an edge,
        // so it still has to be brought to rest. After a plain touch there is nothing to do.
        if (dragging_)
            finishDrag(*sv, touches.front()->timestamp().timeIntervalSinceReferenceDate(), false);
        else if (stoppedMotion_)
            sv->releaseStillSoon();
    }

    void interceptTouchesCancelled(const TouchSet& touches, const Event&) override {
        ScrollView* sv = scrollView();
        fnd::RunLoop::main().cancel(delayCall_);
        if (!sv || !isOurs(touches)) return;
        // Must be cleared before the release below, because releaseStill does nothing while
        // tracking_ is set.
        sv->tracking_ = false;
        touch_.reset();
        if (dragging_)
            finishDrag(*sv, touches.front()->timestamp().timeIntervalSinceReferenceDate(), true);
        else if (stoppedMotion_ && Application::shared().isCancellingTouchesToResign())
            sv->releaseStill(true);
        else if (stoppedMotion_)
            sv->releaseStillSoon();
    }

    ~Pan() override { fnd::RunLoop::main().cancel(delayCall_); }

private:
    bool isOurs(const TouchSet& touches) const {
        return !touches.empty() && touches.front() == touch_.lock();
    }
    ScrollView* scrollView() const { return static_cast<ScrollView*>(view()); }
    std::weak_ptr<TouchInterceptor> weak_from_this_interceptor() {
        return std::static_pointer_cast<TouchInterceptor>(shared_from_this());
    }
    // The finger in the scroll view's superview: a place that does not move with the content.
    gfx::Point where(const Touch& touch) const {
        ScrollView* sv = scrollView();
        return touch.locationInView(sv ? sv->superview() : nullptr);
    }
    // In nested scroll views one touch can have several of these recognizers. The first to begin
    // dragging keeps the touch, and the others do not start while it drags.
    bool anotherPanDrags(const Touch& touch) const {
        for (const auto& r : touch.gestureRecognizers())
            if (r.get() != this)
                if (auto* other = dynamic_cast<const Pan*>(r.get()); other && other->dragging_) return true;
        return false;
    }
    void finishDrag(ScrollView& sv, fnd::TimeInterval t, bool cancelled) {
        dragging_ = false;
        auto keep = sv.sharedAs<ScrollView>();
        // A cancelled drag has no flick: only a bounce back from past an edge follows.
        bool decelerate = sv.physics_.endDrag(cancelled ? t + 1.0 : t);
        // The delegate hears that the drag ended before it hears of the deceleration, and both
        // come before the first frame moves the content.
        if (auto d = sv.delegate()) d->scrollViewDidEndDraggingWillDecelerate(sv, decelerate);
        if (decelerate) {
            if (auto d = sv.delegate()) d->scrollViewWillBeginDecelerating(sv);
            // The app is leaving: nothing runs in the background, so the content rests
            // now and its delegate knows where before the app saves.
            if (cancelled && Application::shared().isCancellingTouchesToResign())
                sv.comeToRest();
            else
                sv.startFrames();
        } else {
            sv.hideIndicators();
        }
    }

    // Weak: the touch lists its recognizers, this one among them.
    std::weak_ptr<Touch> touch_;
    gfx::Point start_;
    bool dragging_ = false;
    bool stoppedMotion_ = false;
    fnd::RunLoop::CallId delayCall_ = 0;
};

ScrollView::ScrollView(gfx::Rect frame) : View(frame), pan_(std::make_shared<Pan>()) {
    setClipsToBounds(true);
    addGestureRecognizer(pan_);
}

// Compares the exact type, so a subclass, which may draw, gets false.
bool ScrollView::drawsNothingOfItsOwn() const { return typeid(*this) == typeid(ScrollView); }

ScrollView::~ScrollView() {
    // The callbacks hold the view weakly and would do nothing after its death, but the run loop
    // and the notification center would go on keeping them.
    if (frameHandler_) fnd::RunLoop::main().removeFrameHandler(frameHandler_);
    if (wheelPause_) fnd::RunLoop::main().cancel(wheelPause_);
    if (stillRelease_) fnd::RunLoop::main().cancel(stillRelease_);
    if (wheelDragging_) fnd::NotificationCenter::defaultCenter().removeObserver(this, kApplicationWillResignActiveNotification);
}

bool ScrollView::touchStoppedMotion() const { return pan_->stoppedMotion(); }

void ScrollView::setContentSize(gfx::Size size) {
    contentSize_ = size;
    syncPhysics();
}

// Content of 320 by 1000 in bounds of 320 by 480 gives a maximum of (0, 520), so only the vertical
// axis scrolls. With paging on, a page is as large as the bounds.
void ScrollView::syncPhysics() {
    gfx::Size b = bounds().size;
    physics_.setLimits({0, 0}, {contentSize_.width - b.width, contentSize_.height - b.height});
    physics_.setBounces(bounces_);
    physics_.setPageSize(paging_ ? b : gfx::Size{});
}

void ScrollView::applyOffset(gfx::Point offset) {
    gfx::Rect b = bounds();
    // Without a change there are no callbacks, so a delegate that sets the same offset again from
    // scrollViewDidScroll does not recurse.
    if (b.origin == offset) return;
    auto keep = sharedAs<ScrollView>();
    // The bounds and the physics both take the new offset before the subclass hook and the
    // delegate run, so these see a consistent state.
    setBounds(gfx::Rect(offset, b.size));
    physics_.setOffset(offset);
    if (isDragging() || physics_.isMoving()) updateIndicators();
    contentOffsetDidChange();
    if (auto d = delegate()) d->scrollViewDidScroll(*this);
}

void ScrollView::setContentOffset(gfx::Point offset) {
    if (physics_.isMoving()) stopMotion(false);
    // Set here as well because applyOffset returns early when the bounds already stand at the
    // offset. The offset is not clamped to the limits.
    physics_.setOffset(offset);
    applyOffset(offset);
}

void ScrollView::setContentOffset(gfx::Point offset, bool animated) {
    if (!animated) {
        setContentOffset(offset);
        return;
    }
    // A drag in progress wins: the animated move is dropped, not put off.
    if (physics_.mode() == ScrollPhysics::Mode::Dragging) return;
    syncPhysics();
    physics_.animateTo(contentOffset(), offset, fnd::Date::now().timeIntervalSinceReferenceDate());
    // If the content is already at the target, the physics stays Idle: no frame is requested and
    // no end of the animation is reported.
    if (physics_.isMoving()) startFrames();
}

void ScrollView::scrollRectToVisible(const gfx::Rect& rect, bool animated) {
    gfx::Rect b = bounds();
    gfx::Point o = b.origin;
    // The near edge is tested last and so wins when the rectangle is larger than the view: with 0
    // to 320 visible, 400 to 500 gives 180, while 100 to 500 gives 180 first and then 100.
    if (rect.maxX() > b.maxX()) o.x = rect.maxX() - b.width();
    if (rect.minX() < o.x) o.x = rect.minX();
    if (rect.maxY() > b.maxY()) o.y = rect.maxY() - b.height();
    if (rect.minY() < o.y) o.y = rect.minY();
    // The inner max keeps the upper bound at 0 or more when the content is smaller than the view,
    // as clamp requires.
    o.x = std::clamp(o.x, 0.0f, std::max(0.0f, contentSize_.width - b.width()));
    o.y = std::clamp(o.y, 0.0f, std::max(0.0f, contentSize_.height - b.height()));
    setContentOffset(o, animated);
}

void ScrollView::startFrames() {
    auto& loop = fnd::RunLoop::main();
    // One handler serves the whole motion; a motion that replaces another reuses it and only asks
    // for a frame.
    if (!frameHandler_) {
        std::weak_ptr<ScrollView> weak = sharedAs<ScrollView>();
        frameHandler_ = loop.addFrameHandler([weak](fnd::Date now) {
            if (auto sv = weak.lock()) sv->advanceFrame(now);
        });
    }
    loop.requestFrame();
}

void ScrollView::advanceFrame(fnd::Date now) {
    if (!physics_.isMoving()) return;
    // Read before step, which sets the mode to Idle when the motion ends; endMotion needs the old
    // mode to choose the delegate call.
    auto mode = physics_.mode();
    gfx::Point p = physics_.step(now.timeIntervalSinceReferenceDate());
    applyOffset(p);
    if (physics_.isMoving()) {
        fnd::RunLoop::main().requestFrame();
        return;
    }
    endMotion(mode);
}

// Does at once what the remaining frames would have done: the content goes to its resting offset,
// with at most one scroll report from here, and then the end is reported.
void ScrollView::comeToRest() {
    if (!physics_.isMoving()) return;
    auto mode = physics_.mode();
    applyOffset(physics_.settle());
    endMotion(mode);
}

void ScrollView::endMotion(ScrollPhysics::Mode mode) {
    // Removed before the delegate is called, so that a motion the delegate starts gets a new
    // handler from startFrames and keeps it.
    if (frameHandler_) {
        fnd::RunLoop::main().removeFrameHandler(frameHandler_);
        frameHandler_ = 0;
    }
    hideIndicators();
    auto keep = sharedAs<ScrollView>();
    if (auto d = delegate()) {
        if (mode == ScrollPhysics::Mode::Decelerating)
            d->scrollViewDidEndDecelerating(*this);
        else
            d->scrollViewDidEndScrollingAnimation(*this);
    }
}

void ScrollView::stopMotion(bool report) {
    auto mode = physics_.mode();
    physics_.stop();
    if (frameHandler_) {
        fnd::RunLoop::main().removeFrameHandler(frameHandler_);
        frameHandler_ = 0;
    }
    // Only a deceleration is reported as ended; an animation cut short here ends without a
    // delegate call.
    if (report && mode == ScrollPhysics::Mode::Decelerating)
        if (auto d = delegate()) d->scrollViewDidEndDecelerating(*this);
}

bool ScrollView::scrollWheel(float dx, float dy) {
    if (!scrollEnabled_) return View::scrollWheel(dx, dy);
    // A finger holds the content; the wheel does not pull it away.
    if (tracking_) return true;
    syncPhysics();
    const auto moved = [&] {
        gfx::Point o = contentOffset();
        gfx::Point mn = physics_.minOffset(), mx = physics_.maxOffset();
        gfx::Point next = o;
        // The wheel stops at the edges without a rubber band. The offset runs against the delta: a
        // dy of -30 at offset 0 gives 30.
        if (physics_.scrollsHorizontally()) next.x = std::clamp(o.x - dx, mn.x, mx.x);
        if (physics_.scrollsVertically()) next.y = std::clamp(o.y - dy, mn.y, mx.y);
        return next;
    };
    // With nothing left to scroll that way, the turn goes to the base class and no drag begins.
    if (moved() == contentOffset()) return View::scrollWheel(dx, dy);
    auto keep = sharedAs<ScrollView>();
    if (!wheelDragging_) {
        // The first turn is a finger landing and setting off: a moving view stops first.
        if (physics_.isMoving()) stopMotion(true);
        physics_.beginDrag(contentOffset(), {}, fnd::Date::now().timeIntervalSinceReferenceDate());
        wheelDragging_ = true;
        // Nothing runs in the background, the pause neither: the drag ends as the app
        // resigns, and the content rests before the app saves.
        fnd::NotificationCenter::defaultCenter().addObserver(
            this, kApplicationWillResignActiveNotification, nullptr, [weak = std::weak_ptr<ScrollView>(keep)](auto&) {
                if (auto self = weak.lock()) self->endWheelDrag(true);
            });
        if (auto d = delegate()) d->scrollViewWillBeginDragging(*this);
        if (!wheelDragging_) return true;  // a finger put down meanwhile ended it
    }
    auto& loop = fnd::RunLoop::main();
    // Each turn starts the pause anew, so the drag ends only once the wheel has been still for
    // kWheelPause.
    loop.cancel(wheelPause_);
    std::weak_ptr<ScrollView> weak = keep;
    wheelPause_ = loop.callAfter(kWheelPause, [weak] {
        if (auto self = weak.lock()) self->endWheelDrag();
    });
    // Worked out again, because stopping the motion or a delegate call may have moved the content
    // since the test above.
    applyOffset(moved());
    return true;
}

void ScrollView::endWheelDrag(bool restNow) {
    if (!wheelDragging_) return;
    // Cleared before any callback, so that a nested call returns at once and the end is reported a
    // single time.
    wheelDragging_ = false;
    fnd::NotificationCenter::defaultCenter().removeObserver(this, kApplicationWillResignActiveNotification);
    fnd::RunLoop::main().cancel(wheelPause_);
    wheelPause_ = 0;
    if (physics_.mode() != ScrollPhysics::Mode::Dragging) return;
    auto keep = sharedAs<ScrollView>();
    // The limits may have changed since the last turn. The wheel adds no samples after beginDrag,
    // so endDrag finds just one and takes the velocity as zero.
    syncPhysics();
    // Without velocity: the content rests where it stands, or snaps onto its page.
    const bool snaps = physics_.endDrag(fnd::Date::now().timeIntervalSinceReferenceDate());
    // Deceleration is announced even when nothing moves, so the delegate gets the same sequence
    // either way; its end comes from endMotion after a snap and from the last line here otherwise.
    if (auto d = delegate()) d->scrollViewDidEndDraggingWillDecelerate(*this, true);
    if (auto d = delegate()) d->scrollViewWillBeginDecelerating(*this);
    if (snaps) {
        if (restNow)
            comeToRest();
        else
            startFrames();
        return;
    }
    hideIndicators();
    if (auto d = delegate()) d->scrollViewDidEndDecelerating(*this);
}

void ScrollView::releaseStillSoon() {
    auto& loop = fnd::RunLoop::main();
    loop.cancel(stillRelease_);
    stillRelease_ = 0;
    syncPhysics();
    // Content that already stands at a permitted offset needs no motion, so only the indicators
    // go.
    if (physics_.mayRestAt(contentOffset())) {
        hideIndicators();
        return;
    }
    // Once the lift has reached every recognizer of the touch: a tap's action may move the
    // content itself, and then that move is the one that brings it to rest.
    std::weak_ptr<ScrollView> weak = sharedAs<ScrollView>();
    const gfx::Point liftedAt = contentOffset();
    stillRelease_ = loop.post([weak, liftedAt] {
        auto self = weak.lock();
        if (!self) return;
        self->stillRelease_ = 0;
        // An unchanged offset means nothing else has moved the content since the lift. Otherwise
        // the indicators go, unless a drag or motion is under way that still needs them.
        if (self->contentOffset() == liftedAt)
            self->releaseStill(false);
        else if (!self->isDragging() && !self->physics_.isMoving())
            self->hideIndicators();
    });
}

// Answers whether a release was waiting. interceptTouchesBegan then treats the new touch as one
// that stopped a motion, although the physics is Idle.
bool ScrollView::cancelStillRelease() {
    if (!stillRelease_) return false;
    fnd::RunLoop::main().cancel(stillRelease_);
    stillRelease_ = 0;
    return true;
}

void ScrollView::releaseStill(bool restNow) {
    // A finger on the view, or a motion begun in the meantime, decides the offset itself.
    if (tracking_ || physics_.mode() != ScrollPhysics::Mode::Idle) return;
    syncPhysics();
    // The release starts from the offset the physics holds, so it is first matched to where the
    // content really is.
    physics_.setOffset(contentOffset());
    if (!physics_.releaseStill(fnd::Date::now().timeIntervalSinceReferenceDate())) {
        hideIndicators();
        return;
    }
    auto keep = sharedAs<ScrollView>();
    if (auto d = delegate()) d->scrollViewWillBeginDecelerating(*this);
    if (restNow)
        comeToRest();
    else
        startFrames();
}

// The indicators are subviews and would move with the content, so each offset change places them
// anew against the visible bounds.
void ScrollView::updateIndicators() {
    gfx::Rect b = bounds();
    auto place = [&](std::shared_ptr<View>& indicator, bool wanted, bool horizontal) {
        float content = horizontal ? contentSize_.width : contentSize_.height;
        float visible = horizontal ? b.width() : b.height();
        // An indicator is dropped when there is nothing to scroll. This also keeps zero out of the
        // divisions below, as content is then larger than visible.
        if (!wanted || content <= visible || visible <= 0) {
            if (indicator) indicator->removeFromSuperview();
            indicator.reset();
            return;
        }
        if (!indicator) {
            indicator = std::make_shared<View>();
            indicator->setBackgroundColor(gfx::Color::white(0, 0.5f));
            indicator->setUserInteractionEnabled(false);
        }
        // The bar's share of the view is the view's share of the content: 480 visible of 1000
        // gives 230.4. At the greatest offset, 520, it has moved 249.6 and its end meets the
        // view's end.
        float length = std::max(7.0f, visible * visible / content);
        float offset = horizontal ? b.x() : b.y();
        // The clamp keeps the bar inside the view while the content is pulled past an edge.
        float along = std::clamp(offset / (content - visible), 0.0f, 1.0f) * (visible - length);
        if (horizontal)
            indicator->setFrame(gfx::Rect(b.x() + along, b.maxY() - kIndicatorThickness, length, kIndicatorThickness));
        else
            indicator->setFrame(gfx::Rect(b.maxX() - kIndicatorThickness, b.y() + along, kIndicatorThickness, length));
        // Content added later would cover the indicator, so it is brought to the front again. The
        // superview test comes first and ensures that subviews() has a last element.
        if (indicator->superview() != this || subviews().back() != indicator) addSubview(indicator);
    };
    place(hIndicator_, showsHorizontal_, true);
    place(vIndicator_, showsVertical_, false);
}

// Releases the views as well as removing them; updateIndicators makes new ones when the content
// next moves.
void ScrollView::hideIndicators() {
    if (hIndicator_) hIndicator_->removeFromSuperview();
    if (vIndicator_) vIndicator_->removeFromSuperview();
    hIndicator_.reset();
    vIndicator_.reset();
}

}  // namespace ui
