#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Object.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"
#include "platform/ui/Event.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Touch.h"

namespace gfx {
class Context;
}

namespace ui {

class Window;

// The original platform's bit values, so interface files can give them as numbers.
enum ViewAutoresizing : unsigned {
    ViewAutoresizingNone = 0,
    ViewAutoresizingFlexibleLeftMargin = 1,
    ViewAutoresizingFlexibleWidth = 2,
    ViewAutoresizingFlexibleRightMargin = 4,
    ViewAutoresizingFlexibleTopMargin = 8,
    ViewAutoresizingFlexibleHeight = 16,
    ViewAutoresizingFlexibleBottomMargin = 32,
};

enum class ContentMode {
    ScaleToFill = 0,
    ScaleAspectFit = 1,
    ScaleAspectFill = 2,
    Redraw = 3,
    Center = 4,
    Top = 5,
    Bottom = 6,
    Left = 7,
    Right = 8,
    TopLeft = 9,
    TopRight = 10,
    BottomLeft = 11,
    BottomRight = 12,
};

enum class AnimationCurve { EaseInOut = 0, EaseIn = 1, EaseOut = 2, Linear = 3 };

// Options of block animations, with the original bit values.
enum ViewAnimationOptions : unsigned {
    ViewAnimationOptionNone = 0,
    ViewAnimationOptionAllowUserInteraction = 1u << 1,
    ViewAnimationOptionBeginFromCurrentState = 1u << 2,
    ViewAnimationOptionCurveEaseInOut = 0u << 16,
    ViewAnimationOptionCurveEaseIn = 1u << 16,
    ViewAnimationOptionCurveEaseOut = 2u << 16,
    ViewAnimationOptionCurveLinear = 3u << 16,
};
using AnimationOptions = unsigned;

// A rectangle on screen that draws, lays out its subviews and takes touches (the
// original's UIView).
//
// Creating: every view, of every class, is made with std::make_shared and its frame, e.g.
// `auto v = std::make_shared<ui::Label>(gfx::Rect{10, 10, 100, 20})`; subclasses take the
// frame as their constructor's first argument (the original's initWithFrame:) and may add
// subviews in their constructor. Views from interface files are made the same way, then
// get awakeFromNib.
//
// Ownership: a view owns its subviews (std::shared_ptr) and its layer; superview() and
// window() are plain pointers, cleared when the view leaves its superview or the
// superview goes, so they never dangle. The view's layer mirrors the hierarchy: each
// subview's layer is a sublayer of the view's layer, in the same order.
//
// Geometry reads and writes model values at once; inside an animation (begin/commit or a
// block) a change of frame, bounds, center, alpha or transform is also animated on screen.
class View : public fnd::Object {
public:
    explicit View(gfx::Rect frame = {});
    ~View() override;

    const std::shared_ptr<Layer>& layer() const { return layer_; }

    // Geometry, in the superview's coordinates (frame, center) or the view's own (bounds).
    gfx::Rect frame() const;
    void setFrame(const gfx::Rect& frame);
    gfx::Rect bounds() const { return layer_->bounds(); }
    void setBounds(const gfx::Rect& bounds);
    gfx::Point center() const { return layer_->position(); }
    void setCenter(gfx::Point center);
    // Applied about the centre.
    const gfx::AffineTransform& transform() const { return layer_->transform(); }
    void setTransform(const gfx::AffineTransform& transform);
    // The layer's opacity.
    float alpha() const { return layer_->opacity(); }
    void setAlpha(float alpha);
    bool isHidden() const { return layer_->isHidden(); }
    void setHidden(bool hidden);
    // None by default: nothing is filled.
    const std::optional<gfx::Color>& backgroundColor() const { return layer_->backgroundColor(); }
    virtual void setBackgroundColor(std::optional<gfx::Color> color);
    bool clipsToBounds() const { return layer_->masksToBounds(); }
    void setClipsToBounds(bool clips) { layer_->setMasksToBounds(clips); }
    bool isOpaque() const { return opaque_; }
    void setOpaque(bool opaque) { opaque_ = opaque; }
    ContentMode contentMode() const { return contentMode_; }
    virtual void setContentMode(ContentMode mode);

    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    // This view or the first descendant (depth first, in subview order) with the tag.
    View* viewWithTag(int tag);
    const std::string& accessibilityIdentifier() const { return accessibilityIdentifier_; }
    void setAccessibilityIdentifier(std::string id) { accessibilityIdentifier_ = std::move(id); }

    bool isUserInteractionEnabled() const { return userInteractionEnabled_; }
    void setUserInteractionEnabled(bool enabled) { userInteractionEnabled_ = enabled; }
    bool isMultipleTouchEnabled() const { return multipleTouch_; }
    void setMultipleTouchEnabled(bool enabled) { multipleTouch_ = enabled; }
    bool isExclusiveTouch() const { return exclusiveTouch_; }
    void setExclusiveTouch(bool exclusive) { exclusiveTouch_ = exclusive; }

    // Autoresizing: how the view follows its superview's size changes (ViewAutoresizing
    // bits), and whether this view resizes its own subviews.
    unsigned autoresizingMask() const { return autoresizingMask_; }
    void setAutoresizingMask(unsigned mask) { autoresizingMask_ = mask; }
    bool autoresizesSubviews() const { return autoresizesSubviews_; }
    void setAutoresizesSubviews(bool resizes) { autoresizesSubviews_ = resizes; }

    // Hierarchy. Subviews are back to front.
    const std::vector<std::shared_ptr<View>>& subviews() const { return subviews_; }
    View* superview() const { return superview_; }
    // The window at the root of this view's hierarchy, or null.
    Window* window() const;
    // Adds on top; a view that has another superview leaves it first.
    void addSubview(const std::shared_ptr<View>& view);
    void insertSubviewAtIndex(const std::shared_ptr<View>& view, size_t index);
    void insertSubviewBelowSubview(const std::shared_ptr<View>& view, const View* sibling);
    void insertSubviewAboveSubview(const std::shared_ptr<View>& view, const View* sibling);
    void bringSubviewToFront(const View* view);
    void sendSubviewToBack(const View* view);
    void exchangeSubviewAtIndexWithSubviewAtIndex(size_t a, size_t b);
    void removeFromSuperview();
    bool isDescendantOfView(const View* view) const;

    // Hooks around hierarchy changes, empty in the base.
    virtual void willMoveToSuperview(View*) {}
    virtual void didMoveToSuperview() {}
    virtual void willMoveToWindow(Window*) {}
    virtual void didMoveToWindow() {}
    virtual void didAddSubview(View*) {}
    virtual void willRemoveSubview(View*) {}
    // Called by the interface loader once every object of a file is made and connected.
    virtual void awakeFromNib() {}

    // Layout. layoutSubviews runs before the view is first displayed, after its size
    // changed and after setNeedsLayout, at the next frame or at layoutIfNeeded.
    virtual void layoutSubviews() {}
    void setNeedsLayout();
    void layoutIfNeeded();
    bool needsLayout() const { return needsLayout_; }
    virtual gfx::Size sizeThatFits(gfx::Size size) const;
    void sizeToFit();

    // Drawing. drawRect draws the view's own content, in its bounds coordinates, into a
    // cached surface; it runs once after setNeedsDisplay (at the next frame) and after a
    // size change. A view that does not override drawRect has no surface.
    virtual void drawRect(gfx::Context& context, const gfx::Rect& rect);
    // True when the view is known to draw nothing of its own, without drawing it once to
    // find out: a plain view of a class whose drawRect is the base's. Classes like that say
    // so for themselves only, never for their subclasses.
    virtual bool drawsNothingOfItsOwn() const;
    void setNeedsDisplay();
    void setNeedsDisplayInRect(const gfx::Rect& rect);

    // Hit testing, in the view's own coordinates: front-most first; skips a view (and its
    // subtree) that is hidden, at alpha below 0.01, without user interaction, or being
    // moved by a block animation that blocks touches; never descends for a point outside
    // the bounds.
    virtual View* hitTest(gfx::Point point, const Event* event = nullptr);
    virtual bool pointInside(gfx::Point point, const Event* event = nullptr) const;

    // Between coordinate spaces; a null view means the window's (screen) space.
    gfx::Point convertPointToView(gfx::Point point, const View* view) const;
    gfx::Point convertPointFromView(gfx::Point point, const View* view) const;
    gfx::Rect convertRectToView(const gfx::Rect& rect, const View* view) const;
    gfx::Rect convertRectFromView(const gfx::Rect& rect, const View* view) const;
    // From this view's coordinates to its root's (the window's when it is in one).
    gfx::AffineTransform transformToRoot() const;

    // Touches that hit this view. The base passes them on to the superview, like the
    // original's responder chain.
    virtual void touchesBegan(const TouchSet& touches, const Event& event);
    virtual void touchesMoved(const TouchSet& touches, const Event& event);
    virtual void touchesEnded(const TouchSet& touches, const Event& event);
    virtual void touchesCancelled(const TouchSet& touches, const Event& event);
    // The mouse wheel over this view; answers whether it was used. The base passes it to
    // the superview.
    virtual bool scrollWheel(float dx, float dy);

    // Gesture recognizers, which see this view's touches (and its subviews') first.
    void addGestureRecognizer(const std::shared_ptr<TouchInterceptor>& recognizer);
    void removeGestureRecognizer(const TouchInterceptor* recognizer);
    const std::vector<std::shared_ptr<TouchInterceptor>>& gestureRecognizers() const { return recognizers_; }

    // ---- View animations (class messages)

    // Begin/commit form. The defaults: 0.2 s, ease-in-out, no delay, no delegate.
    // Begin/commit animations do not block touches.
    static void beginAnimationsContext(const std::string& animationID, void* context);
    static void beginAnimations(const std::string& animationID) { beginAnimationsContext(animationID, nullptr); }
    static void commitAnimations();
    static void setAnimationDuration(double duration);
    static void setAnimationDelay(double delay);
    static void setAnimationCurve(AnimationCurve curve);
    static void setAnimationBeginsFromCurrentState(bool fromCurrent);
    // The delegate is not retained. The did-stop message runs on it from the run loop once
    // every change of the animation has ended; finished is NO when one was replaced.
    using DidStopSelector = std::function<void(fnd::Object& delegate, const std::string& animationID, bool finished,
                                               void* context)>;
    static void setAnimationDelegate(const std::shared_ptr<fnd::Object>& delegate);
    static void setAnimationDidStopSelector(DidStopSelector selector);

    // Block form. The completion runs from the run loop once every change made in the
    // block has ended (right after the block when it changed nothing), with finished = NO
    // when one of them was replaced or removed. Unless the options allow user
    // interaction, the animated views take no touches while they move.
    using Animations = std::function<void()>;
    using Completion = std::function<void(bool finished)>;
    static void animateWithDurationAnimations(double duration, Animations animations);
    static void animateWithDurationAnimationsCompletion(double duration, Animations animations, Completion completion);
    static void animateWithDurationDelayOptionsAnimationsCompletion(double duration, double delay,
                                                                    AnimationOptions options, Animations animations,
                                                                    Completion completion);

    // Off: changes inside animations apply at once, as if no animation were open.
    static void setAnimationsEnabled(bool enabled);
    static bool areAnimationsEnabled();

    // Whether a block animation that blocks touches is moving this view.
    bool isBlockedByAnimation() const { return touchBlockingAnimations_ > 0; }

protected:
    // For subclasses that use their own layer class.
    View(gfx::Rect frame, std::shared_ptr<Layer> layer);

private:
    friend class Layer;
    friend class Window;
    friend class AnimationEngine;
    friend class Renderer;

    void init(gfx::Rect frame);
    void attachSubview(const std::shared_ptr<View>& view, size_t index);
    void resizeSubviewsWithOldSize(gfx::Size oldSize);
    void animateProperty(const char* key, const Animation::Values& before, bool changed);
    void notifyWindowChange(Window* oldWindow, Window* newWindow, bool before);
    void sizeChanged(gfx::Size oldSize);
    void reorderSubview(const View* view, size_t index);
    void placeLayerOf(size_t index);

    std::shared_ptr<Layer> layer_;
    std::vector<std::shared_ptr<View>> subviews_;
    View* superview_ = nullptr;  // the superview owns this view and clears this when letting go
    std::vector<std::shared_ptr<TouchInterceptor>> recognizers_;

    bool userInteractionEnabled_ = true;
    bool multipleTouch_ = false;
    bool exclusiveTouch_ = false;
    bool opaque_ = true;
    bool autoresizesSubviews_ = true;
    bool needsLayout_ = true;
    unsigned autoresizingMask_ = ViewAutoresizingNone;
    ContentMode contentMode_ = ContentMode::ScaleToFill;
    int tag_ = 0;
    std::string accessibilityIdentifier_;
    int touchBlockingAnimations_ = 0;
    bool isWindow_ = false;
};

using ViewPtr = std::shared_ptr<View>;

}  // namespace ui
