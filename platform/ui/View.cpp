/*
 * Keeps a tree of views in step with a matching tree of layers. The layer holds the geometry and
 * look: the animatable setters note its presentation values, change it, then hand the old values
 * to animateProperty. A new size also marks the view for layout and autoresizes its subviews,
 * while layoutSubviews itself waits for layoutIfNeeded, which works from the parent down. A view
 * owns its subviews through shared pointers and they point back with a raw superview_, so
 * hierarchy changes must update the list, that pointer and the layer order together. Hit testing
 * goes down the tree; unhandled touches go up it.
 */
#include "platform/ui/View.h"

#include <typeinfo>

#include <algorithm>
#include <cmath>

#include "platform/foundation/Log.h"
#include "platform/graphics/Context.h"
#include "platform/ui/AnimationValues.h"
#include "platform/ui/RendererInternal.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

namespace ui {

View::View(gfx::Rect frame) : layer_(std::make_shared<Layer>()) { init(frame); }

View::View(gfx::Rect frame, std::shared_ptr<Layer> layer) : layer_(layer ? std::move(layer) : std::make_shared<Layer>()) {
    init(frame);
}

void View::init(gfx::Rect frame) {
    layer_->view_ = this;
    layer_->setContentsScale(Screen::mainScreen().scale());
    // The first frame is where the view starts, never animated.
    layer_->setFrame(frame);
}

// Subviews, recognizers and the layer can be owned elsewhere too and outlive this view, so their
// raw pointers back to it are cleared.
View::~View() {
    for (auto& s : subviews_) s->superview_ = nullptr;
    for (auto& r : recognizers_) r->view_ = nullptr;
    layer_->view_ = nullptr;
}

// ---- Geometry

gfx::Rect View::frame() const { return layer_->frame(); }

// Call it once the layer has its new bounds: the resizing compares oldSize with what bounds()
// returns now.
void View::sizeChanged(gfx::Size oldSize) {
    needsLayout_ = true;
    layer_->setNeedsComposite();
    resizeSubviewsWithOldSize(oldSize);
}

void View::setFrame(const gfx::Rect& frame) {
    // Taken before the layer changes; afterwards the starting values for an animation would be
    // lost.
    Animation::Values before = layer_->presentation();
    gfx::Rect oldBounds = layer_->bounds();
    gfx::Point oldPosition = layer_->position();
    if (layer_->transform().isIdentity()) {
        layer_->setFrame(frame);
    } else {
        // With a transform, the frame sets the centre; the size goes to the bounds as given.
        layer_->setBounds(gfx::Rect(oldBounds.origin, gfx::Size{std::fabs(frame.width()), std::fabs(frame.height())}));
        layer_->setPosition(gfx::Point{frame.midX(), frame.midY()});
    }
    bool resized = layer_->bounds().size != oldBounds.size;
    if (resized) sizeChanged(oldBounds.size);
    animateProperty("bounds", before, layer_->bounds() != oldBounds);
    animateProperty("position", before, layer_->position() != oldPosition);
}

void View::setBounds(const gfx::Rect& bounds) {
    Animation::Values before = layer_->presentation();
    gfx::Rect old = layer_->bounds();
    layer_->setBounds(gfx::Rect(bounds.origin, gfx::Size{std::fabs(bounds.width()), std::fabs(bounds.height())}));
    if (layer_->bounds().size != old.size) sizeChanged(old.size);
    animateProperty("bounds", before, layer_->bounds() != old);
}

void View::setCenter(gfx::Point center) {
    Animation::Values before = layer_->presentation();
    gfx::Point old = layer_->position();
    layer_->setPosition(center);
    animateProperty("position", before, center != old);
}

void View::setTransform(const gfx::AffineTransform& transform) {
    Animation::Values before = layer_->presentation();
    gfx::AffineTransform old = layer_->transform();
    layer_->setTransform(transform);
    animateProperty("transform", before, !(transform == old));
}

void View::setAlpha(float alpha) {
    Animation::Values before = layer_->presentation();
    float old = layer_->opacity();
    layer_->setOpacity(alpha);
    // Compares the opacity read back from the layer, so a value that the layer did not take as a
    // change starts no animation.
    animateProperty("opacity", before, layer_->opacity() != old);
}

void View::setHidden(bool hidden) { layer_->setHidden(hidden); }

void View::setBackgroundColor(std::optional<gfx::Color> color) { layer_->setBackgroundColor(std::move(color)); }

void View::setContentMode(ContentMode mode) {
    contentMode_ = mode;
    // The cast needs ContentMode and ContentsGravity to keep the same numeric values; change them
    // together.
    layer_->setContentsGravity(static_cast<ContentsGravity>(mode));
}

// Depth first, starting with this view. With duplicate tags, the first match in back-to-front
// order wins.
View* View::viewWithTag(int tag) {
    if (tag_ == tag) return this;
    for (auto& s : subviews_)
        if (View* v = s->viewWithTag(tag)) return v;
    return nullptr;
}

// Spreads a change of the superview's size over the flexible parts of one axis, in
// proportion to their sizes (equally when they are all zero).
static void resizeAxis(float delta, bool flexLead, bool flexSize, bool flexTrail, float lead, float size, float trail,
                       float& newLead, float& newSize) {
    newLead = lead;
    newSize = size;
    int count = int(flexLead) + int(flexSize) + int(flexTrail);
    if (count == 0 || delta == 0) return;
    float total = (flexLead ? lead : 0) + (flexSize ? size : 0) + (flexTrail ? trail : 0);
    // With lead 10, size 80, trail 10 and a superview growing from 100 to 190, a flexible lead and
    // size share 90 over a total of 90: lead becomes 20, size 160, and the trail stays 10.
    auto share = [&](float part) { return total > 0 ? delta * (part / total) : delta / float(count); };
    if (flexLead) newLead = lead + share(lead);
    // The size stops at zero when the superview shrinks a lot; the lead has no such limit and can
    // go negative.
    if (flexSize) newSize = std::max(0.0f, size + share(size));
}

void View::resizeSubviewsWithOldSize(gfx::Size oldSize) {
    if (!autoresizesSubviews_) return;
    gfx::Size newSize = bounds().size;
    float dw = newSize.width - oldSize.width, dh = newSize.height - oldSize.height;
    // The copy keeps the loop valid, and the subviews alive, even if the list changes while frames
    // are being set.
    auto subviews = subviews_;
    for (auto& s : subviews) {
        unsigned m = s->autoresizingMask_;
        if (m == ViewAutoresizingNone) continue;
        gfx::Rect f = s->frame();
        float x, w, y, h;
        resizeAxis(dw, m & ViewAutoresizingFlexibleLeftMargin, m & ViewAutoresizingFlexibleWidth,
                   m & ViewAutoresizingFlexibleRightMargin, f.x(), f.width(), oldSize.width - f.maxX(), x, w);
        resizeAxis(dh, m & ViewAutoresizingFlexibleTopMargin, m & ViewAutoresizingFlexibleHeight,
                   m & ViewAutoresizingFlexibleBottomMargin, f.y(), f.height(), oldSize.height - f.maxY(), y, h);
        gfx::Rect nf(x, y, w, h);
        if (!(nf == f)) s->setFrame(nf);
    }
}

// ---- Hierarchy

Window* View::window() const {
    const View* v = this;
    while (v->superview_) v = v->superview_;
    return v->isWindow_ ? static_cast<Window*>(const_cast<View*>(v)) : nullptr;
}

bool View::isDescendantOfView(const View* view) const {
    for (const View* v = this; v; v = v->superview_)
        if (v == view) return true;
    return false;
}

// Runs twice around a move: with before set while the old hierarchy is still in place, then again
// once the new one stands. Each pass tells a view before its subviews, and the first also tells
// the old window about each view that leaves it.
void View::notifyWindowChange(Window* oldWindow, Window* newWindow, bool before) {
    if (before) {
        if (oldWindow) oldWindow->viewWillLeave(this);
        willMoveToWindow(newWindow);
    } else {
        didMoveToWindow();
    }
    auto subviews = subviews_;
    for (auto& s : subviews) s->notifyWindowChange(oldWindow, newWindow, before);
}

// Puts the layer of subviews_[index] just below the layer of the subview after it, or on
// top when it is the front-most, so the layer order follows the subview order.
void View::placeLayerOf(size_t index) {
    auto& layer = subviews_[index]->layer_;
    if (index + 1 < subviews_.size())
        layer_->insertSublayerBelow(layer, subviews_[index + 1]->layer_.get());
    else
        layer_->addSublayer(layer);
}

// The index counts positions after the view has been taken out: in A, B, C, moving A to index 1
// gives B, A, C. A view that isn't a subview is ignored, and no superview or window callbacks run.
void View::reorderSubview(const View* view, size_t index) {
    auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](auto& s) { return s.get() == view; });
    if (it == subviews_.end()) return;
    auto keep = *it;
    subviews_.erase(it);
    // Clamped after the erase, because bringSubviewToFront passes the full count: of three views,
    // 3 becomes 2, the last place.
    index = std::min(index, subviews_.size());
    subviews_.insert(subviews_.begin() + static_cast<std::ptrdiff_t>(index), keep);
    placeLayerOf(index);
}

void View::attachSubview(const std::shared_ptr<View>& view, size_t index) {
    if (!view || view.get() == this) return;
    // Asks whether this view lies below the one being added. Allowing that would close a loop of
    // superviews, and walks up to the root such as window() would not end.
    if (isDescendantOfView(view.get())) {
        fnd::logLine("ui::View: refused to add a view to one of its own subviews");
        return;
    }
    if (view->superview_ == this) {
        reorderSubview(view.get(), index);
        return;
    }
    auto keep = view;
    Window* oldWindow = view->window();
    Window* newWindow = window();
    View* oldSuper = view->superview_;
    view->willMoveToSuperview(this);
    // A move within one window, or between two detached trees, sends no window callbacks.
    if (oldWindow != newWindow) view->notifyWindowChange(oldWindow, newWindow, true);
    // The old superview is left here and not through removeFromSuperview, so the view hears of one
    // move to a new superview and not of a stop at null in between.
    if (oldSuper) {
        oldSuper->willRemoveSubview(view.get());
        std::erase_if(oldSuper->subviews_, [&](auto& s) { return s.get() == view.get(); });
        view->layer_->removeFromSuperlayer();
        view->superview_ = nullptr;
    }
    index = std::min(index, subviews_.size());
    subviews_.insert(subviews_.begin() + static_cast<std::ptrdiff_t>(index), view);
    view->superview_ = this;
    placeLayerOf(index);
    view->didMoveToSuperview();
    if (oldWindow != newWindow) view->notifyWindowChange(oldWindow, newWindow, false);
    didAddSubview(view.get());
}

void View::addSubview(const std::shared_ptr<View>& view) { attachSubview(view, subviews_.size()); }

void View::insertSubviewAtIndex(const std::shared_ptr<View>& view, size_t index) { attachSubview(view, index); }

static size_t indexOf(const std::vector<std::shared_ptr<View>>& list, const View* view, size_t missing) {
    auto it = std::find_if(list.begin(), list.end(), [&](auto& s) { return s.get() == view; });
    return it == list.end() ? missing : static_cast<size_t>(it - list.begin());
}

void View::insertSubviewBelowSubview(const std::shared_ptr<View>& view, const View* sibling) {
    if (!view) return;
    if (view->superview_ == this) {
        // Taking it out first shifts the sibling's index.
        auto keep = view;
        // In A, B, C, putting A below C finds from = 0 and to = 2, lowered to 1, which gives B, A,
        // C. An unknown sibling counts as the end of the list, so the view goes to the front.
        size_t from = indexOf(subviews_, view.get(), 0);
        size_t to = indexOf(subviews_, sibling, subviews_.size());
        if (to > from) --to;
        reorderSubview(view.get(), to);
        return;
    }
    attachSubview(view, indexOf(subviews_, sibling, subviews_.size()));
}

void View::insertSubviewAboveSubview(const std::shared_ptr<View>& view, const View* sibling) {
    if (!view) return;
    if (view->superview_ == this) {
        size_t from = indexOf(subviews_, view.get(), 0);
        size_t to = indexOf(subviews_, sibling, subviews_.size());
        // One past the sibling, then one less if the view leaves a lower place. In A, B, C,
        // putting A above B takes to from 1 to 2 and back to 1, giving B, A, C. An unknown sibling
        // again means the front.
        if (to != subviews_.size()) ++to;
        if (to > from) --to;
        reorderSubview(view.get(), to);
        return;
    }
    size_t i = indexOf(subviews_, sibling, subviews_.size());
    attachSubview(view, i == subviews_.size() ? i : i + 1);
}

void View::bringSubviewToFront(const View* view) { reorderSubview(view, subviews_.size()); }

void View::sendSubviewToBack(const View* view) { reorderSubview(view, 0); }

void View::exchangeSubviewAtIndexWithSubviewAtIndex(size_t a, size_t b) {
    if (a >= subviews_.size() || b >= subviews_.size() || a == b) return;
    // Swapping 0 and 2 of A, B, C makes the views C, B, A. The layers follow in steps: C goes
    // below B, giving A, C, B, then A goes on top, giving C, B, A.
    std::swap(subviews_[a], subviews_[b]);
    placeLayerOf(std::min(a, b));
    placeLayerOf(std::max(a, b));
    placeLayerOf(std::min(a, b));
}

void View::removeFromSuperview() {
    if (!superview_) return;
    // Holds the view through the callbacks that still run after the superview has dropped its
    // reference.
    auto keep = std::static_pointer_cast<View>(weak_from_this().lock());
    // Read before detaching: once superview_ is null, window() no longer finds the old window for
    // the second round of callbacks.
    Window* oldWindow = window();
    View* parent = superview_;
    willMoveToSuperview(nullptr);
    if (oldWindow) notifyWindowChange(oldWindow, nullptr, true);
    parent->willRemoveSubview(this);
    layer_->removeFromSuperlayer();
    superview_ = nullptr;
    // Erased last: the superview's reference may be the one keeping this view alive.
    auto it = std::find_if(parent->subviews_.begin(), parent->subviews_.end(), [&](auto& s) { return s.get() == this; });
    std::shared_ptr<View> hold;
    if (it != parent->subviews_.end()) {
        hold = *it;
        parent->subviews_.erase(it);
    }
    didMoveToSuperview();
    if (oldWindow) notifyWindowChange(oldWindow, nullptr, false);
}

// ---- Layout

void View::setNeedsLayout() {
    // Only marks the view, so several calls before the next layoutIfNeeded lead to a single
    // layoutSubviews.
    needsLayout_ = true;
    layer_->setNeedsComposite();
}

void View::layoutIfNeeded() {
    auto keep = weak_from_this().lock();
    if (needsLayout_) {
        // Cleared before the call, so a setNeedsLayout made during layoutSubviews survives for the
        // next pass.
        needsLayout_ = false;
        detail::countLayoutRun();
        layoutSubviews();
    }
    // Taken after this view's own layout, so subviews added there are included. The check in the
    // loop skips those that a sibling's layout has since moved out.
    auto subviews = subviews_;
    for (auto& s : subviews)
        if (s->superview_ == this) s->layoutIfNeeded();
}

// Answers the current size, so with this default sizeToFit leaves the size as it is.
gfx::Size View::sizeThatFits(gfx::Size) const { return bounds().size; }

void View::sizeToFit() {
    gfx::Size s = sizeThatFits(bounds().size);
    gfx::Rect f = frame();
    setFrame(gfx::Rect(f.origin, s));
}

// ---- Drawing

void View::drawRect(gfx::Context&, const gfx::Rect&) { detail::markBaseDraw(); }

// Compares the exact class: an object of a derived class gets false here even if that class
// doesn't draw.
bool View::drawsNothingOfItsOwn() const { return typeid(*this) == typeid(View); }

// A view that drew nothing so far may draw something now: it gets its surface back.
void View::setNeedsDisplay() {
    // The flag is left alone while the layer is displaying, so a request made from within drawing
    // doesn't switch it back on.
    if (!layer_->displaying_) layer_->drawsContent_ = true;
    layer_->setNeedsDisplay();
}

void View::setNeedsDisplayInRect(const gfx::Rect& rect) {
    // Without drawn content there is nothing to update in part, so the whole view is marked.
    if (!layer_->drawsContent_) {
        setNeedsDisplay();
        return;
    }
    layer_->setNeedsDisplayInRect(rect);
}

// ---- Hit testing and coordinates

View* View::hitTest(gfx::Point point, const Event* event) {
    // Each of these conditions rules out the whole subtree, not just this view.
    if (isHidden() || alpha() < 0.01f || !userInteractionEnabled_ || touchBlockingAnimations_ > 0) return nullptr;
    // Tested before the subviews, so parts of a subview that stick out of these bounds get no
    // touches unless pointInside is overridden.
    if (!pointInside(point, event)) return nullptr;
    // The last subview is the front-most, so going backwards lets the one on top win where they
    // overlap.
    for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it) {
        View* s = it->get();
        // Uses the layer's model values and not its presentation, so a moving view is hit at the
        // place it has been set to.
        auto toSuper = detail::layerToSuperlayer(s->layer_->model(), s->layer_->anchorPoint());
        if (View* hit = s->hitTest(toSuper.inverted().apply(point), event)) return hit;
    }
    return this;
}

bool View::pointInside(gfx::Point point, const Event*) const { return bounds().contains(point); }

// Joins the steps from each view to its superview and stops at the root, whose own transform isn't
// applied. Without transforms or scrolled bounds, a view at (10, 20) inside one at (5, 5) maps its
// point (1, 1) to (16, 26).
gfx::AffineTransform View::transformToRoot() const {
    gfx::AffineTransform m;
    for (const View* v = this; v->superview_; v = v->superview_)
        m = m.concat(detail::layerToSuperlayer(v->layer_->model(), v->layer_->anchorPoint()));
    return m;
}

// Goes through root coordinates, and a null view means those. Two views need the same root for the
// result to make sense.
gfx::Point View::convertPointToView(gfx::Point point, const View* view) const {
    gfx::Point root = transformToRoot().apply(point);
    return view ? view->transformToRoot().inverted().apply(root) : root;
}

gfx::Point View::convertPointFromView(gfx::Point point, const View* view) const {
    gfx::Point root = view ? view->transformToRoot().apply(point) : point;
    return transformToRoot().inverted().apply(root);
}

gfx::Rect View::convertRectToView(const gfx::Rect& rect, const View* view) const {
    auto m = transformToRoot();
    // Joined into one transform before it is applied, so the rect is mapped once; two separate
    // steps could widen it at a rotated view, by boxing the corners twice.
    if (view) m = m.concat(view->transformToRoot().inverted());
    return m.apply(rect);
}

gfx::Rect View::convertRectFromView(const gfx::Rect& rect, const View* view) const {
    gfx::AffineTransform m = view ? view->transformToRoot() : gfx::AffineTransform{};
    m = m.concat(transformToRoot().inverted());
    return m.apply(rect);
}

// ---- Touches

void View::touchesBegan(const TouchSet& touches, const Event& event) {
    if (superview_) superview_->touchesBegan(touches, event);
}
void View::touchesMoved(const TouchSet& touches, const Event& event) {
    if (superview_) superview_->touchesMoved(touches, event);
}
void View::touchesEnded(const TouchSet& touches, const Event& event) {
    if (superview_) superview_->touchesEnded(touches, event);
}
void View::touchesCancelled(const TouchSet& touches, const Event& event) {
    if (superview_) superview_->touchesCancelled(touches, event);
}

bool View::scrollWheel(float dx, float dy) { return superview_ ? superview_->scrollWheel(dx, dy) : false; }

void View::addGestureRecognizer(const std::shared_ptr<TouchInterceptor>& recognizer) {
    if (!recognizer) return;
    if (recognizer->view_ == this) return;
    // A recognizer belongs to one view at a time. Leaving the old one first means it hears
    // didAttachToView with null and then with the new view.
    if (recognizer->view_) recognizer->view_->removeGestureRecognizer(recognizer.get());
    recognizers_.push_back(recognizer);
    recognizer->view_ = this;
    recognizer->didAttachToView(this);
}

void View::removeGestureRecognizer(const TouchInterceptor* recognizer) {
    auto it = std::find_if(recognizers_.begin(), recognizers_.end(), [&](auto& r) { return r.get() == recognizer; });
    if (it == recognizers_.end()) return;
    // Keeps the recognizer alive after the erase for the callback below, in case the list held the
    // last reference.
    auto keep = *it;
    recognizers_.erase(it);
    keep->view_ = nullptr;
    keep->didAttachToView(nullptr);
}

}  // namespace ui
