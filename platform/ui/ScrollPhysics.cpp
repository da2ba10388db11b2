/*
 * Works out where scrolled content stands at a given time, with no clock of its own. A drag turns
 * finger positions into offsets and keeps recent samples; lifting the finger turns those into a
 * velocity, and each axis then takes a phase: coast, spring, timed glide or rest. step() evaluates
 * the phase in closed form from its start values, so frame spacing adds no error within a phase,
 * and may hand the axis on to a following phase. Limits, bounce and page size must be current
 * before a drag or release, which read them.
 */
#include "platform/ui/ScrollPhysics.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace ui {

namespace {

// Below this speed (points per millisecond) a coasting axis comes to rest.
constexpr double kRestSpeed = 0.01;
// Spring stiffness of the bounce, per second: critically damped, it settles in about 0.5 s.
constexpr double kSpringOmega = 12.0;
// A spring closer than this to its edge, and slower than kSpringRestSpeed, lands on the edge.
constexpr double kSpringRestDistance = 0.5;
constexpr double kSpringRestSpeed = 20.0;  // points per second
// A flick faster than this (points per second) turns the page in its direction.
constexpr double kPageFlickSpeed = 200.0;
// Serves twice: the velocity is measured over this span, and a finger still for longer than this
// before it lifts has no velocity.
constexpr fnd::TimeInterval kVelocityWindow = 0.1;

// Cubic easing for u from 0 to 1. EaseOut has covered 0.875 of the way at half time; EaseInOut has
// covered 0.0625 at a quarter, 0.5 at half and 0.9375 at three quarters.
double curveValue(ScrollPhysics::Curve curve, double u) {
    if (curve == ScrollPhysics::Curve::EaseOut) {
        double r = 1.0 - u;
        return 1.0 - r * r * r;
    }
    if (u < 0.5) return 4.0 * u * u * u;
    double r = -2.0 * u + 2.0;
    return 1.0 - r * r * r / 2.0;
}

}  // namespace

void ScrollPhysics::setLimits(gfx::Point min, gfx::Point max) {
    min_ = min;
    // Content smaller than the view would give a negative maximum. Raising it to the minimum makes
    // the axis count as not scrolling.
    max_ = {std::max(min.x, max.x), std::max(min.y, max.y)};
}

// Past an edge the content follows at half the finger's travel: with max 520, a raw 560 gives 540.
// beginDrag inverts this, so the factors 0.5 and 2 must change together.
float ScrollPhysics::rubberBand(float raw, float min, float max) const {
    if (raw < min) return bounces_ ? min + (raw - min) * 0.5f : min;
    if (raw > max) return bounces_ ? max + (raw - max) * 0.5f : max;
    return raw;
}

void ScrollPhysics::beginDrag(gfx::Point offset, gfx::Point touch, fnd::TimeInterval time) {
    mode_ = Mode::Dragging;
    x_.phase = y_.phase = Axis::Phase::Rest;
    offset_ = offset;
    // Grabbed while past an edge: undo the rubber band so that the content stays under the finger.
    auto unband = [this](float v, float min, float max) {
        if (!bounces_) return v;
        if (v < min) return min + (v - min) * 2.0f;
        if (v > max) return max + (v - max) * 2.0f;
        return v;
    };
    dragStartOffset_ = {unband(offset.x, min_.x, max_.x), unband(offset.y, min_.y, max_.y)};
    dragStartTouch_ = touch;
    samples_.clear();
    samples_.push_back({time, touch});
}

gfx::Point ScrollPhysics::dragTo(gfx::Point touch, fnd::TimeInterval time) {
    if (mode_ != Mode::Dragging) return offset_;
    samples_.push_back({time, touch});
    while (samples_.size() > 2 && samples_.front().time < time - 2 * kVelocityWindow) samples_.pop_front();
    // Computed from the start of the drag, not from the previous offset, so the rubber band is not
    // applied on top of itself. Offset 100 with the finger moving from 300 to 260 gives 140.
    if (scrollsHorizontally())
        offset_.x = rubberBand(dragStartOffset_.x - (touch.x - dragStartTouch_.x), min_.x, max_.x);
    if (scrollsVertically())
        offset_.y = rubberBand(dragStartOffset_.y - (touch.y - dragStartTouch_.y), min_.y, max_.y);
    return offset_;
}

gfx::Point ScrollPhysics::releaseVelocity(fnd::TimeInterval time) const {
    if (samples_.size() < 2) return {};
    const Sample& last = samples_.back();
    if (time - last.time > kVelocityWindow) return {};  // the finger rested before it lifted
    const Sample* first = &last;
    for (const Sample& s : samples_) {
        if (s.time >= last.time - kVelocityWindow) {
            first = &s;
            break;
        }
    }
    // The offset runs against the finger, hence the minus signs below: 300 to 260 in 0.08 s is
    // +500 points per second. If only the last sample lies in the window, dt is 0 and must not
    // divide.
    double dt = last.time - first->time;
    if (dt <= 0) return {};
    gfx::Point v{static_cast<float>(-(last.touch.x - first->touch.x) / dt),
                 static_cast<float>(-(last.touch.y - first->touch.y) / dt)};
    if (!scrollsHorizontally()) v.x = 0;
    if (!scrollsVertically()) v.y = 0;
    return v;
}

float ScrollPhysics::pageTarget(float offset, float velocity, float page, float min, float max) {
    if (page <= 0) return offset;
    // With pages of 320 at offset 400 (1.25 pages), a velocity of 300 leads to page 2 at 640, -300
    // to page 1 at 320, and a slow release rounds to 320.
    double p = offset / page;
    double index;
    if (velocity > kPageFlickSpeed)
        index = std::floor(p) + 1;
    else if (velocity < -kPageFlickSpeed)
        index = std::ceil(p) - 1;
    else
        index = std::round(p);
    // The tolerance absorbs float error: a maximum of 959.99 still counts as page 3 of 320, and
    // the last clamp then holds the result to 959.99.
    double lastPage = std::floor(max / page + 1e-4);
    index = std::clamp(index, std::ceil(min / page - 1e-4), lastPage);
    return std::clamp(static_cast<float>(index * page), min, max);
}

void ScrollPhysics::startSpring(Axis& axis, float edge, float offset, double velocityPerSecond,
                                fnd::TimeInterval time) {
    axis.phase = Axis::Phase::Spring;
    axis.t0 = time;
    axis.x0 = edge;
    axis.a = offset - edge;
    // Chosen so that the speed at t0, which is b minus omega times a, equals the given velocity.
    // Let go without speed 40 points past an edge, a is 40 and b is 480.
    axis.b = velocityPerSecond + kSpringOmega * axis.a;
}

void ScrollPhysics::startAxis(Axis& axis, float offset, double velocity, float min, float max, float page,
                              fnd::TimeInterval time) {
    axis.phase = Axis::Phase::Rest;
    // Paging is settled before the edges are looked at, so a paged axis let go past an edge glides
    // to its page instead of springing.
    if (page > 0) {
        float target = pageTarget(offset, static_cast<float>(velocity), page, min, max);
        if (target != offset) {
            axis.phase = Axis::Phase::Timed;
            axis.t0 = time;
            axis.x0 = offset;
            axis.target = target;
            axis.duration = kPageSnapDuration;
            axis.curve = Curve::EaseOut;
        }
        return;
    }
    if (offset < min || offset > max) {
        if (bounces_) startSpring(axis, offset < min ? min : max, offset, velocity, time);
        return;
    }
    if (std::abs(velocity / 1000.0) >= kRestSpeed) {
        axis.phase = Axis::Phase::Coast;
        axis.t0 = time;
        axis.x0 = offset;
        axis.v0 = velocity / 1000.0;
    }
}

bool ScrollPhysics::release(gfx::Point velocity, fnd::TimeInterval time) {
    x_.phase = y_.phase = Axis::Phase::Rest;
    if (scrollsHorizontally()) startAxis(x_, offset_.x, velocity.x, min_.x, max_.x, page_.width, time);
    if (scrollsVertically()) startAxis(y_, offset_.y, velocity.y, min_.y, max_.y, page_.height, time);
    bool moving = x_.phase != Axis::Phase::Rest || y_.phase != Axis::Phase::Rest;
    mode_ = moving ? Mode::Decelerating : Mode::Idle;
    return moving;
}

bool ScrollPhysics::endDrag(fnd::TimeInterval time) {
    if (mode_ != Mode::Dragging) return false;
    // Read before the samples are cleared, since they are its only source.
    gfx::Point v = releaseVelocity(time);
    samples_.clear();
    return release(v, time);
}

bool ScrollPhysics::mayRestAt(gfx::Point offset) const {
    auto axisMayRest = [this](bool scrolls, float at, float min, float max, float page) {
        if (!scrolls) return true;
        // pageTarget gives a page's own offset back unchanged, so an exact comparison tells
        // whether the content is on a page.
        if (page > 0) return pageTarget(at, 0, page, min, max) == at;
        return !bounces_ || (at >= min && at <= max);
    };
    return axisMayRest(scrollsHorizontally(), offset.x, min_.x, max_.x, page_.width) &&
           axisMayRest(scrollsVertically(), offset.y, min_.y, max_.y, page_.height);
}

bool ScrollPhysics::releaseStill(fnd::TimeInterval time) {
    if (mode_ != Mode::Idle) return false;
    return release({}, time);
}

void ScrollPhysics::animateTo(gfx::Point from, gfx::Point target, fnd::TimeInterval time,
                              fnd::TimeInterval duration, Curve curve) {
    offset_ = from;
    for (auto [axis, a, b] : {std::tuple{&x_, from.x, target.x}, std::tuple{&y_, from.y, target.y}}) {
        // An axis with no distance to cover rests at once; if that holds for both, the mode
        // becomes Idle and no frames are needed.
        axis->phase = a == b ? Axis::Phase::Rest : Axis::Phase::Timed;
        axis->t0 = time;
        axis->x0 = a;
        axis->target = b;
        axis->duration = duration;
        axis->curve = curve;
    }
    mode_ = (x_.phase == Axis::Phase::Rest && y_.phase == Axis::Phase::Rest) ? Mode::Idle : Mode::Animating;
}

float ScrollPhysics::stepAxis(Axis& axis, float current, float min, float max, fnd::TimeInterval time) {
    switch (axis.phase) {
        case Axis::Phase::Rest:
            return current;
        case Axis::Phase::Timed: {
            double u = axis.duration > 0 ? (time - axis.t0) / axis.duration : 1.0;
            if (u >= 1.0) {
                axis.phase = Axis::Phase::Rest;
                return axis.target;
            }
            if (u < 0) u = 0;
            return static_cast<float>(axis.x0 + (axis.target - axis.x0) * curveValue(axis.curve, u));
        }
        case Axis::Phase::Coast: {
            const double r = kDecelerationPerMillisecond;
            double ms = (time - axis.t0) * 1000.0;
            // The coast ends where its speed falls below the rest speed, however late the
            // frame that finds it (one after a stall, or after the app was away).
            const double restMs = std::log(kRestSpeed / std::abs(axis.v0)) / std::log(r);
            // At 1 point per millisecond the rest speed is reached after about 2300 ms, some 494
            // points on. Holding ms there makes a later frame give the same resting offset.
            bool resting = ms >= restMs;
            if (resting) ms = restMs;
            double decay = std::pow(r, ms);
            double x = axis.x0 + axis.v0 * (decay - 1.0) / std::log(r);
            double v = axis.v0 * decay;
            if (x < min || x > max) {
                float edge = x < min ? min : max;
                if (!bounces_) {
                    axis.phase = Axis::Phase::Rest;
                    return edge;
                }
                // The spring takes over with the speed that is left, converted to points per
                // second. x is returned as it is, past the edge, so that the content does not
                // jump.
                startSpring(axis, edge, static_cast<float>(x), v * 1000.0, time);
                return static_cast<float>(x);
            }
            if (resting || std::abs(v) < kRestSpeed) axis.phase = Axis::Phase::Rest;
            return static_cast<float>(x);
        }
        case Axis::Phase::Spring: {
            double t = time - axis.t0;
            double e = std::exp(-kSpringOmega * t);
            double d = (axis.a + axis.b * t) * e;
            double v = (axis.b - kSpringOmega * (axis.a + axis.b * t)) * e;
            // This takes an inward speed above omega times the distance: from 40 points out, more
            // than 480 points per second. A d of exactly 0, as when the exponential underflows,
            // falls through to the landing test.
            if ((d < 0) != (axis.a < 0) && d != 0) {
                // Swung back across the edge into the content: coast on from the edge.
                axis.phase = Axis::Phase::Coast;
                axis.t0 = time;
                axis.v0 = v / 1000.0;
                if (std::abs(axis.v0) < kRestSpeed) axis.phase = Axis::Phase::Rest;
                return axis.x0;
            }
            // Both tests are needed: content that has just crossed the edge at speed is close to
            // it too, but still has to swing out and back.
            if (std::abs(d) < kSpringRestDistance && std::abs(v) < kSpringRestSpeed) {
                axis.phase = Axis::Phase::Rest;
                return axis.x0;
            }
            return static_cast<float>(axis.x0 + d);
        }
    }
    return current;
}

gfx::Point ScrollPhysics::settle() {
    // An hour after any motion began, every phase has ended; a coast that reached an edge
    // only then starts its spring, which the next step ends.
    fnd::TimeInterval later = std::max(x_.t0, y_.t0);
    // One motion can pass through several phases, such as a coast and then a spring, and a step
    // handles one of them per axis.
    for (int i = 0; i < 4 && isMoving(); ++i) {
        later += 3600.0;
        step(later);
    }
    mode_ = Mode::Idle;
    x_.phase = y_.phase = Axis::Phase::Rest;
    return offset_;
}

gfx::Point ScrollPhysics::step(fnd::TimeInterval time) {
    if (!isMoving()) return offset_;
    offset_.x = stepAxis(x_, offset_.x, min_.x, max_.x, time);
    offset_.y = stepAxis(y_, offset_.y, min_.y, max_.y, time);
    if (x_.phase == Axis::Phase::Rest && y_.phase == Axis::Phase::Rest) mode_ = Mode::Idle;
    return offset_;
}

}  // namespace ui
