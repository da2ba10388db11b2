#pragma once

#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/foundation/Date.h"
#include "platform/foundation/Object.h"
#include "platform/graphics/Geometry.h"

namespace ui {

class Layer;
class Animation;

// The pace of an animation: a cubic Bézier from (0, 0) to (1, 1) through two control
// points, like the original platform's media timing functions.
class TimingFunction {
public:
    enum class Name { Linear, EaseIn, EaseOut, EaseInEaseOut, Default };

    static TimingFunction functionWithName(Name name);
    static TimingFunction functionWithControlPoints(float x1, float y1, float x2, float y2);
    static TimingFunction linear() { return functionWithName(Name::Linear); }
    static TimingFunction easeIn() { return functionWithName(Name::EaseIn); }
    static TimingFunction easeOut() { return functionWithName(Name::EaseOut); }
    static TimingFunction easeInEaseOut() { return functionWithName(Name::EaseInEaseOut); }

    TimingFunction() = default;  // linear

    // The eased progress for a linear progress in [0, 1]; exact at 0 and 1.
    double evaluate(double t) const;
    bool operator==(const TimingFunction&) const = default;

private:
    TimingFunction(float x1, float y1, float x2, float y2) : x1_(x1), y1_(y1), x2_(x2), y2_(y2) {}
    float x1_ = 0, y1_ = 0, x2_ = 1, y2_ = 1;
};

// The values a layer animation moves between: "opacity" takes a float, "position" a point,
// "bounds" a rect, "transform" an affine transform (the original's 3-D transforms reduce
// to 2-D here: a scale of 0.8 by 0.8 by 1 is AffineTransform::makeScale(0.8, 0.8)).
using AnimationValue = std::variant<float, gfx::Point, gfx::Rect, gfx::AffineTransform>;

// What a layer animation tells its delegate. The delegate is not retained; callbacks come
// from the run loop, never from inside the call that started, replaced or removed the
// animation.
class AnimationDelegate {
public:
    virtual ~AnimationDelegate() = default;
    virtual void animationDidStart(Animation&) {}
    // `finished` is NO when the animation was removed or replaced before its end.
    virtual void animationDidStopFinished(Animation&, bool) {}
};

// A layer animation (the original's CAAnimation). Made with std::make_shared, configured,
// then handed to Layer::addAnimation; changing it after that has no effect on the running
// copy's timing.
class Animation : public fnd::Object {
public:
    fnd::TimeInterval duration() const { return duration_; }
    // 0 means the platform default of 0.25 s.
    void setDuration(fnd::TimeInterval d) { duration_ = d; }
    // Seconds after it is added that the animation starts; before that it shows its
    // start value (backwards fill), as delayed view animations do.
    fnd::TimeInterval beginOffset() const { return beginOffset_; }
    void setBeginOffset(fnd::TimeInterval t) { beginOffset_ = t; }
    const std::optional<TimingFunction>& timingFunction() const { return timing_; }
    void setTimingFunction(TimingFunction f) { timing_ = f; }
    bool removedOnCompletion() const { return removedOnCompletion_; }
    void setRemovedOnCompletion(bool r) { removedOnCompletion_ = r; }

    std::shared_ptr<AnimationDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<AnimationDelegate> d) { delegate_ = std::move(d); }

    fnd::TimeInterval effectiveDuration() const { return duration_ > 0 ? duration_ : 0.25; }

    // A delegate that the animation keeps alive until it stops (the view animations'
    // bookkeeping); it hears the same messages as the delegate.
    const std::shared_ptr<AnimationDelegate>& retainedDelegate() const { return retained_; }
    void setRetainedDelegate(std::shared_ptr<AnimationDelegate> d) { retained_ = std::move(d); }

    // Writes this animation's value at local time `t` (seconds since its own start) into
    // the presentation values. `model` gives the layer's model value of a key path, for
    // animations without an explicit end.
    struct Values;
    virtual void apply(fnd::TimeInterval t, Values& values, const Values& model) const = 0;
    virtual std::shared_ptr<Animation> copy() const = 0;

protected:
    Animation() = default;
    void copyTimingTo(Animation& other) const;
    double easedProgress(fnd::TimeInterval t) const;

private:
    fnd::TimeInterval duration_ = 0;
    fnd::TimeInterval beginOffset_ = 0;
    std::optional<TimingFunction> timing_;
    bool removedOnCompletion_ = true;
    std::weak_ptr<AnimationDelegate> delegate_;
    std::shared_ptr<AnimationDelegate> retained_;
};

// The animatable values of a layer, model or presentation.
struct Animation::Values {
    gfx::Rect bounds;
    gfx::Point position;
    gfx::AffineTransform transform;
    float opacity = 1.0f;
};

// Animates one key path ("opacity", "transform", "position", "bounds") from a value to a
// value. A missing from-value starts at the value on screen when the animation is added;
// a missing to-value ends at the model value.
class BasicAnimation : public Animation {
public:
    static std::shared_ptr<BasicAnimation> animationWithKeyPath(std::string keyPath);

    const std::string& keyPath() const { return keyPath_; }
    void setKeyPath(std::string k) { keyPath_ = std::move(k); }
    const std::optional<AnimationValue>& fromValue() const { return from_; }
    void setFromValue(AnimationValue v) { from_ = v; }
    const std::optional<AnimationValue>& toValue() const { return to_; }
    void setToValue(AnimationValue v) { to_ = v; }

    void apply(fnd::TimeInterval t, Values& values, const Values& model) const override;
    std::shared_ptr<Animation> copy() const override;

private:
    std::string keyPath_;
    std::optional<AnimationValue> from_, to_;
};

// Runs its animations together on the group's clock; a child runs no longer than the
// group (the original's CAAnimationGroup). The children's delegates are not called.
class AnimationGroup : public Animation {
public:
    static std::shared_ptr<AnimationGroup> animation() { return std::make_shared<AnimationGroup>(); }

    const std::vector<std::shared_ptr<Animation>>& animations() const { return animations_; }
    void setAnimations(std::vector<std::shared_ptr<Animation>> a) { animations_ = std::move(a); }

    void apply(fnd::TimeInterval t, Values& values, const Values& model) const override;
    std::shared_ptr<Animation> copy() const override;

private:
    std::vector<std::shared_ptr<Animation>> animations_;
};

}  // namespace ui
