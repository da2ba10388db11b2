#pragma once

#include <deque>

#include "platform/foundation/Date.h"
#include "platform/graphics/Geometry.h"

namespace ui {

// How a scroll view's offset moves: with the finger (rubber-banded past the edges), coasting
// after a flick (the velocity falls to 0.998 of itself every millisecond), springing back
// onto an edge, snapping to a page, or gliding to a target set by code. Pure arithmetic on
// times and offsets: the scroll view feeds it touches and frame times and reports what
// comes out. Every motion ends exactly on its resting offset.
class ScrollPhysics {
public:
    static constexpr double kDecelerationPerMillisecond = 0.998;
    static constexpr fnd::TimeInterval kAnimatedMoveDuration = 0.3;
    static constexpr fnd::TimeInterval kPageSnapDuration = 0.3;

    enum class Mode { Idle, Dragging, Decelerating, Animating };
    enum class Curve { EaseOut, EaseInOut };

    // The offsets the content may rest at: min is (0, 0), max is content size minus bounds
    // size, never below min. An axis scrolls only when its max exceeds its min.
    void setLimits(gfx::Point min, gfx::Point max);
    gfx::Point minOffset() const { return min_; }
    gfx::Point maxOffset() const { return max_; }
    bool scrollsHorizontally() const { return max_.x > min_.x; }
    bool scrollsVertically() const { return max_.y > min_.y; }

    void setBounces(bool bounces) { bounces_ = bounces; }
    bool bounces() const { return bounces_; }
    // A page size of zero on an axis means no paging there.
    void setPageSize(gfx::Size page) { page_ = page; }
    gfx::Size pageSize() const { return page_; }

    Mode mode() const { return mode_; }
    bool isMoving() const { return mode_ == Mode::Decelerating || mode_ == Mode::Animating; }
    gfx::Point offset() const { return offset_; }

    // Dragging. `touch` is the finger in the scroll view's superview (content moves with it).
    void beginDrag(gfx::Point offset, gfx::Point touch, fnd::TimeInterval time);
    gfx::Point dragTo(gfx::Point touch, fnd::TimeInterval time);
    // Lifts the finger; answers whether a motion follows (coasting, a bounce or a page snap).
    bool endDrag(fnd::TimeInterval time);
    // Content that stands still where it may not rest (between two pages, past an edge),
    // let go by a finger that stopped it without dragging: the motion that brings it onto
    // its resting offset begins, as after a release without velocity. Answers whether one
    // follows.
    bool releaseStill(fnd::TimeInterval time);
    // Whether content standing still at the offset may rest there: on a page where paging
    // is on, and within the edges where it bounces.
    bool mayRestAt(gfx::Point offset) const;
    // The finger's velocity in points per second, from the last tenth of a second of samples.
    gfx::Point releaseVelocity(fnd::TimeInterval time) const;

    // A move by code from `from` to `target`, reaching it exactly after `duration`.
    void animateTo(gfx::Point from, gfx::Point target, fnd::TimeInterval time,
                   fnd::TimeInterval duration = kAnimatedMoveDuration, Curve curve = Curve::EaseInOut);

    // The offset at `time` for a moving scroll view; when the motion ends there, mode()
    // becomes Idle and the offset is the exact resting place.
    gfx::Point step(fnd::TimeInterval time);
    // Stops any motion where it stands.
    void stop() { mode_ = Mode::Idle; }
    // Ends any motion on the offset where it would come to rest, and answers it.
    gfx::Point settle();
    void setOffset(gfx::Point offset) { offset_ = offset; }

    // The resting offset for a paging release on one axis.
    static float pageTarget(float offset, float velocity, float page, float min, float max);

private:
    struct Axis {
        enum class Phase { Rest, Coast, Spring, Timed };
        Phase phase = Phase::Rest;
        fnd::TimeInterval t0 = 0;
        float x0 = 0;         // coast: start offset; spring: edge; timed: start offset
        double v0 = 0;        // coast: points per millisecond at t0
        double a = 0, b = 0;  // spring: displacement (a + b·t)·e^(−ω·t), t in seconds
        float target = 0;     // timed
        fnd::TimeInterval duration = 0;
        Curve curve = Curve::EaseOut;
    };

    // Starts each axis towards where it rests, leaving with `velocity` (points per second).
    bool release(gfx::Point velocity, fnd::TimeInterval time);
    void startAxis(Axis& axis, float offset, double velocityPerSecond, float min, float max, float page,
                   fnd::TimeInterval time);
    float stepAxis(Axis& axis, float current, float min, float max, fnd::TimeInterval time);
    void startSpring(Axis& axis, float edge, float offset, double velocityPerSecond, fnd::TimeInterval time);
    float rubberBand(float raw, float min, float max) const;

    gfx::Point min_, max_;
    bool bounces_ = true;
    gfx::Size page_;
    Mode mode_ = Mode::Idle;
    gfx::Point offset_;

    gfx::Point dragStartOffset_, dragStartTouch_;
    struct Sample {
        fnd::TimeInterval time;
        gfx::Point touch;
    };
    std::deque<Sample> samples_;

    Axis x_, y_;
};

}  // namespace ui
