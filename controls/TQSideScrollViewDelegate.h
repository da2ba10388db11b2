#pragma once

class TQSideScrollView;

// What a ruler picker tells its owner. Every message is optional. The value messages
// come at every change of the ruler's offset: while a finger drags it, at every frame
// of coasting and of an animated move made by code, and at once for a move made by code
// without animation, so an owner that writes the value somewhere stays in step with what
// the ruler shows.
class TQSideScrollViewDelegate {
public:
    virtual ~TQSideScrollViewDelegate() = default;

    // The value under the centre marker: the index for the sex ruler (0 woman, 1 man),
    // percent for the alcohol ruler, the whole number otherwise. Not clamped to the
    // ruler's range.
    virtual void tqSideScrollViewDidScrollToValue(TQSideScrollView&, float /*value*/) {}
    // The ruler stopped coasting.
    virtual void tqSideScrollViewDidEndDecelerating(TQSideScrollView&) {}
    // The finger lifted after a drag; whether the ruler coasts on.
    virtual void tqSideScrollViewDidEndDraggingWillDecelerate(TQSideScrollView&, bool /*decelerate*/) {}
    // A tap moved the ruler (the new value arrives through the value message).
    virtual void tqSideScrollViewDidTap(TQSideScrollView&) {}
    // An animated move by code came to its end.
    virtual void tqSideScrollViewDidEndScrollingAnimation(TQSideScrollView&) {}
};
