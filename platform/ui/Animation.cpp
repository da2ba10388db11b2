/*
 * Turns elapsed time into layer values. The time is divided by the duration, clamped, eased by the
 * timing function and used to blend a start and an end value, which is then written under the
 * animation's key path. A group maps the time to its own clock first and hands that to its
 * children, whose own easing applies on top. Children write into the same values in list order, so
 * a later child wins over an earlier one on the same key path.
 */
#include "platform/ui/Animation.h"
#include "platform/ui/AnimationValues.h"

#include <algorithm>
#include <cmath>

namespace ui {

// ---- Timing functions

TimingFunction TimingFunction::functionWithName(Name name) {
    switch (name) {
        case Name::Linear: return TimingFunction(0, 0, 1, 1);
        case Name::EaseIn: return TimingFunction(0.42f, 0, 1, 1);
        case Name::EaseOut: return TimingFunction(0, 0, 0.58f, 1);
        case Name::EaseInEaseOut: return TimingFunction(0.42f, 0, 0.58f, 1);
        case Name::Default: return TimingFunction(0.25f, 0.1f, 0.25f, 1);
    }
    return TimingFunction();
}

// Keeping both x values in [0, 1] means the curve's x never runs backwards, so evaluate finds one
// y for each progress. The y values are not limited.
TimingFunction TimingFunction::functionWithControlPoints(float x1, float y1, float x2, float y2) {
    return TimingFunction(std::clamp(x1, 0.0f, 1.0f), y1, std::clamp(x2, 0.0f, 1.0f), y2);
}

namespace {
// One coordinate of a cubic Bézier from 0 to 1 with the two inner control values.
double bezier(double t, double p1, double p2) {
    double u = 1.0 - t;
    return 3.0 * u * u * t * p1 + 3.0 * u * t * t * p2 + t * t * t;
}
double bezierSlope(double t, double p1, double p2) {
    double u = 1.0 - t;
    return 3.0 * u * u * p1 + 6.0 * u * t * (p2 - p1) + 3.0 * t * t * (1.0 - p2);
}
}  // namespace

double TimingFunction::evaluate(double x) const {
    // Written as a negation so that NaN also returns 0 instead of entering the solver.
    if (!(x > 0.0)) return 0.0;
    if (x >= 1.0) return 1.0;
    if (x1_ == y1_ && x2_ == y2_) return x;  // linear
    // Solve bezierX(t) = x: Newton steps, falling back to bisection where the slope is flat.
    double t = x;
    for (int i = 0; i < 8; ++i) {
        double err = bezier(t, x1_, x2_) - x;
        if (std::fabs(err) < 1e-7) return bezier(t, y1_, y2_);
        double slope = bezierSlope(t, x1_, x2_);
        if (std::fabs(slope) < 1e-6) break;
        t -= err / slope;
    }
    // Reached on a flat slope or when eight Newton steps did not converge. Because x never
    // decreases with t, the solution stays between lo and hi while each pass halves the gap. The
    // search restarts from x because the Newton steps may have left [0, 1].
    double lo = 0.0, hi = 1.0;
    t = x;
    for (int i = 0; i < 60; ++i) {
        double v = bezier(t, x1_, x2_);
        if (std::fabs(v - x) < 1e-9) break;
        if (v < x) lo = t; else hi = t;
        t = 0.5 * (lo + hi);
    }
    return bezier(t, y1_, y2_);
}

// ---- Animation

void Animation::copyTimingTo(Animation& other) const {
    // Both delegate pointers are copied, not the objects behind them, so a copy reports to the
    // same delegates as its source.
    other.duration_ = duration_;
    other.beginOffset_ = beginOffset_;
    other.timing_ = timing_;
    other.removedOnCompletion_ = removedOnCompletion_;
    other.delegate_ = delegate_;
    other.retained_ = retained_;
}

double Animation::easedProgress(fnd::TimeInterval t) const {
    double d = effectiveDuration();
    double p = d > 0 ? t / d : 1.0;
    // Times before the start hold at 0 and times past the end at 1. For example, 0.1 s into the
    // default 0.25 s gives 0.4 before easing.
    p = std::clamp(p, 0.0, 1.0);
    return timing_ ? timing_->evaluate(p) : p;
}

namespace {

// The ends are returned as they are, so a finished animation lands exactly on its target without
// rounding. Progress outside [0, 1], which a curve with such y values can yield, holds at the
// nearer end.
float lerp(float a, float b, double p) {
    if (p <= 0.0) return a;
    if (p >= 1.0) return b;
    return static_cast<float>(a + (static_cast<double>(b) - a) * p);
}

AnimationValue interpolate(const AnimationValue& from, const AnimationValue& to, double p) {
    // Values of different kinds cannot be blended: the start value holds until progress reaches 1,
    // then the end value takes over. This check also makes the std::get calls below valid, since
    // they throw on another kind.
    if (from.index() != to.index()) return p < 1.0 ? from : to;
    if (auto* f = std::get_if<float>(&from)) return lerp(*f, std::get<float>(to), p);
    if (auto* f = std::get_if<gfx::Point>(&from)) {
        auto& t = std::get<gfx::Point>(to);
        return gfx::Point{lerp(f->x, t.x, p), lerp(f->y, t.y, p)};
    }
    if (auto* f = std::get_if<gfx::Rect>(&from)) {
        auto& t = std::get<gfx::Rect>(to);
        return gfx::Rect(lerp(f->x(), t.x(), p), lerp(f->y(), t.y(), p), lerp(f->width(), t.width(), p),
                         lerp(f->height(), t.height(), p));
    }
    // Transforms interpolate component-wise, which is exact for the scales and translations
    // the app animates.
    auto& a = std::get<gfx::AffineTransform>(from);
    auto& b = std::get<gfx::AffineTransform>(to);
    return gfx::AffineTransform{lerp(a.a, b.a, p), lerp(a.b, b.b, p),   lerp(a.c, b.c, p),
                                lerp(a.d, b.d, p), lerp(a.tx, b.tx, p), lerp(a.ty, b.ty, p)};
}

}  // namespace

std::optional<AnimationValue> valueForKeyPath(const Animation::Values& v, const std::string& key) {
    if (key == "opacity") return AnimationValue(v.opacity);
    if (key == "position") return AnimationValue(v.position);
    if (key == "bounds") return AnimationValue(v.bounds);
    if (key == "transform") return AnimationValue(v.transform);
    return std::nullopt;
}

// An unknown key, or a value of the wrong kind for its key, leaves the values untouched.
void setValueForKeyPath(Animation::Values& v, const std::string& key, const AnimationValue& value) {
    if (key == "opacity") {
        if (auto* f = std::get_if<float>(&value)) v.opacity = *f;
    } else if (key == "position") {
        if (auto* p = std::get_if<gfx::Point>(&value)) v.position = *p;
    } else if (key == "bounds") {
        if (auto* r = std::get_if<gfx::Rect>(&value)) v.bounds = *r;
    } else if (key == "transform") {
        if (auto* t = std::get_if<gfx::AffineTransform>(&value)) v.transform = *t;
    }
}

// ---- Basic animation

std::shared_ptr<BasicAnimation> BasicAnimation::animationWithKeyPath(std::string keyPath) {
    auto a = std::make_shared<BasicAnimation>();
    a->setKeyPath(std::move(keyPath));
    return a;
}

// An end left unset falls back to the model value, so a lone from-value animates back to the
// model. An unknown key path writes nothing.
void BasicAnimation::apply(fnd::TimeInterval t, Values& values, const Values& model) const {
    auto modelValue = valueForKeyPath(model, keyPath_);
    if (!modelValue) return;
    AnimationValue from = from_ ? *from_ : *modelValue;
    AnimationValue to = to_ ? *to_ : *modelValue;
    setValueForKeyPath(values, keyPath_, interpolate(from, to, easedProgress(t)));
}

std::shared_ptr<Animation> BasicAnimation::copy() const {
    auto a = std::make_shared<BasicAnimation>();
    copyTimingTo(*a);
    a->keyPath_ = keyPath_;
    a->from_ = from_;
    a->to_ = to_;
    return a;
}

// ---- Group

void AnimationGroup::apply(fnd::TimeInterval t, Values& values, const Values& model) const {
    // The group's timing function maps the group's clock; the children run on it.
    double d = effectiveDuration();
    // Time on the group's clock, from which each child's offset is taken. Without group easing, in
    // a 2 s group at t = 1.2, a child with offset 0.5 is at 0.7. At t = 3 the clock stays at 2, so
    // that child stays at 1.5.
    double local = timingFunction() ? easedProgress(t) * d : std::clamp(t, 0.0, d);
    for (auto& child : animations_) {
        if (!child) continue;
        double ct = local - child->beginOffset();
        if (ct < 0) ct = 0;  // backwards fill until the child starts
        child->apply(ct, values, model);
    }
}

// Children are copied too, so later changes to the originals do not reach the copy. Null entries
// are dropped.
std::shared_ptr<Animation> AnimationGroup::copy() const {
    auto g = std::make_shared<AnimationGroup>();
    copyTimingTo(*g);
    for (auto& child : animations_)
        if (child) g->animations_.push_back(child->copy());
    return g;
}

}  // namespace ui
