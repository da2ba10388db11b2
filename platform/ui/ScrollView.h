#pragma once

#include <memory>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/ScrollPhysics.h"
#include "platform/ui/View.h"

namespace ui {

class ScrollView;

// The original's UIScrollViewDelegate; every message is optional.
class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(ScrollView&) {}
    virtual void scrollViewWillBeginDragging(ScrollView&) {}
    virtual void scrollViewDidEndDraggingWillDecelerate(ScrollView&, bool /*decelerate*/) {}
    virtual void scrollViewWillBeginDecelerating(ScrollView&) {}
    virtual void scrollViewDidEndDecelerating(ScrollView&) {}
    virtual void scrollViewDidEndScrollingAnimation(ScrollView&) {}
};

// A view that shows a part of its content and moves it with the finger (the original's
// UIScrollView). The content offset is the bounds' origin. The delegate hears:
// - scrollViewDidScroll at every change of the offset: during a drag, at every frame of
//   coasting, bouncing, page snapping and animated moves (the last one exactly at the
//   resting place), and synchronously inside setContentOffset when the offset changes;
// - scrollViewWillBeginDragging once the finger has moved 10 points;
// - scrollViewDidEndDraggingWillDecelerate when it lifts, then, if the content moves on,
//   scrollViewWillBeginDecelerating and, once it rests, scrollViewDidEndDecelerating;
// - scrollViewDidEndScrollingAnimation after an animated move by code (0.3 s).
// Touches on subviews are held back for 150 ms and cancelled when the finger drags. A
// touch on a moving scroll view stops it (a coast or a page snap then reports
// scrollViewDidEndDecelerating); when that finger lifts, or is lost, without having dragged,
// content it left between two pages or past an edge goes on to the nearest page or back to
// the edge as after a release without velocity: scrollViewWillBeginDecelerating, the frames,
// scrollViewDidEndDecelerating. No drag began, so no end of one is reported. A tap whose
// action moves the content itself goes first, and its move is the one that brings the
// content to rest. A drag cancelled because the app leaves the foreground does not move on
// in frames: the bounce or page snap that follows it ends at once, with its did-scroll and
// did-end-decelerating, before the app saves, and so does content that a finger held still
// between pages or past an edge. Of two nested scroll views the one whose axis matches the
// finger's direction takes the drag.
//
// The wheel and the touchpad are a finger by other means: the first turn that moves the
// content begins a drag (a moving view stops first, as under a finger), each turn moves
// the content within its edges, and once the wheel has been still for kWheelPause the drag
// ends without velocity: scrollViewDidEndDraggingWillDecelerate (decelerating), then
// scrollViewWillBeginDecelerating, the page snap where paging is on, and
// scrollViewDidEndDecelerating. It always comes to rest that way, also where it stands
// already, so whatever acts when the content rests acts after the wheel as well; an app
// that resigns active ends the drag at once and the content rests before it saves. A turn
// that cannot move the content goes on to the superview.
class ScrollView : public View {
public:
    static constexpr float kDragSlop = 10.0f;
    static constexpr fnd::TimeInterval kContentTouchDelay = 0.15;
    static constexpr float kIndicatorThickness = 3.0f;
    // How long the wheel stays still before its drag ends.
    static constexpr fnd::TimeInterval kWheelPause = 0.15;

    explicit ScrollView(gfx::Rect frame = {});
    ~ScrollView() override;
    bool drawsNothingOfItsOwn() const override;

    // The delegate is not retained.
    void setDelegate(std::weak_ptr<ScrollViewDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<ScrollViewDelegate> delegate() const { return delegate_.lock(); }

    gfx::Size contentSize() const { return contentSize_; }
    // Never moves the offset.
    void setContentSize(gfx::Size size);
    gfx::Point contentOffset() const { return bounds().origin; }
    // At once, reporting inside the call when the offset changes; stops a running motion.
    void setContentOffset(gfx::Point offset);
    // Animated: a 0.3 s move reported at every frame, then scrollViewDidEndScrollingAnimation.
    void setContentOffset(gfx::Point offset, bool animated);
    // Scrolls the least distance that shows the rect (of the content), clamped to the content.
    void scrollRectToVisible(const gfx::Rect& rect, bool animated);

    bool bounces() const { return bounces_; }
    void setBounces(bool bounces) { bounces_ = bounces; }
    bool isPagingEnabled() const { return paging_; }
    void setPagingEnabled(bool paging) { paging_ = paging; }
    bool isScrollEnabled() const { return scrollEnabled_; }
    void setScrollEnabled(bool enabled) { scrollEnabled_ = enabled; }
    bool showsHorizontalScrollIndicator() const { return showsHorizontal_; }
    void setShowsHorizontalScrollIndicator(bool shows) { showsHorizontal_ = shows; }
    bool showsVerticalScrollIndicator() const { return showsVertical_; }
    void setShowsVerticalScrollIndicator(bool shows) { showsVertical_ = shows; }
    bool delaysContentTouches() const { return delaysContentTouches_; }
    void setDelaysContentTouches(bool delays) { delaysContentTouches_ = delays; }
    bool canCancelContentTouches() const { return canCancelContentTouches_; }
    void setCanCancelContentTouches(bool cancels) { canCancelContentTouches_ = cancels; }

    bool isTracking() const { return tracking_; }
    bool isDragging() const { return physics_.mode() == ScrollPhysics::Mode::Dragging; }
    bool isDecelerating() const { return physics_.mode() == ScrollPhysics::Mode::Decelerating; }
    bool isScrollAnimating() const { return physics_.mode() == ScrollPhysics::Mode::Animating; }

    // The indicators shown while the content moves (null while they are hidden).
    View* horizontalIndicator() const { return hIndicator_.get(); }
    View* verticalIndicator() const { return vIndicator_.get(); }

    bool scrollWheel(float dx, float dy) override;

protected:
    // After every change of the offset, before the delegate hears of it.
    virtual void contentOffsetDidChange() {}
    // Whether the current (or last) touch landed on a moving view and stopped it.
    bool touchStoppedMotion() const;

private:
    class Pan;
    friend class Pan;

    void syncPhysics();
    // Moves the bounds and reports when the offset changed.
    void applyOffset(gfx::Point offset);
    void startFrames();
    void advanceFrame(fnd::Date now);
    // Ends the running motion on its resting place at once, reporting as its last frame would.
    void comeToRest();
    void endMotion(ScrollPhysics::Mode mode);
    void stopMotion(bool report);
    void updateIndicators();
    void hideIndicators();
    // Ends the wheel's drag; the page snap that follows runs its frames, or comes to rest now.
    void endWheelDrag(bool restNow = false);
    // The finger that stopped the content lifted without dragging: content left between
    // pages or past an edge goes on to where it rests (runs its frames, or comes to rest
    // now); content that may rest where it stands only hides its indicators.
    void releaseStill(bool restNow);
    // The same at the next turn of the loop, unless something has moved the content by then;
    // at once where the content may rest.
    void releaseStillSoon();
    // Answers whether a release was still to come.
    bool cancelStillRelease();

    std::weak_ptr<ScrollViewDelegate> delegate_;
    gfx::Size contentSize_;
    bool bounces_ = true, paging_ = false, scrollEnabled_ = true;
    bool showsHorizontal_ = true, showsVertical_ = true;
    bool delaysContentTouches_ = true, canCancelContentTouches_ = true;
    bool tracking_ = false;
    ScrollPhysics physics_;
    int frameHandler_ = 0;
    bool wheelDragging_ = false;
    fnd::RunLoop::CallId wheelPause_ = 0;
    fnd::RunLoop::CallId stillRelease_ = 0;
    std::shared_ptr<Pan> pan_;
    std::shared_ptr<View> hIndicator_, vIndicator_;
};

using ScrollViewPtr = std::shared_ptr<ScrollView>;

}  // namespace ui
