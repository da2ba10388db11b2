/*
 * Keeps a stack of view controllers and shows the last one's view under a navigation bar. Push,
 * pop and replacement first end any slide still running, then change the stack and hand the old
 * and new top to transition, which updates the bar and either slides or switches at once. Both
 * ways end in finishTransition, which sends the closing appearance calls and lets go of a
 * controller that has left. Appearance calls to this controller are passed on to the top one. The
 * height covered by the status bar is kept in statusBarInset_ and shifts both bar and content.
 */
#include "platform/ui/NavigationController.h"

#include <algorithm>

#include "platform/ui/Application.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

namespace ui {

// The controller's own view. A navigation controller whose view reaches up under the
// status bar keeps its bar below it, as the phone's does: the screens are laid out for the
// space under the status bar, whichever container holds the stack.
class NavigationRootView : public View {
public:
    NavigationRootView(const gfx::Rect& frame, NavigationController* owner) : View(frame), owner_(owner) {}
    // The overlap counts as 0 while the view is in no window, so it is measured again when that
    // changes.
    void didMoveToWindow() override {
        if (owner_) owner_->followStatusBar();
    }
    void layoutSubviews() override {
        if (owner_) owner_->followStatusBar();
    }
    // Set to null by the controller's destructor, hence the tests above.
    NavigationController* owner_;
};

NavigationController::NavigationController() = default;

NavigationController::NavigationController(std::shared_ptr<ViewController> root) {
    if (root) {
        adopt(root);
        stack_.push_back(std::move(root));
    }
}

NavigationController::~NavigationController() {
    if (auto root = root_.lock()) root->owner_ = nullptr;  // the view may outlive its controller
    if (bar_) bar_->setBackHandler(nullptr);  // someone else may still hold the bar
    // A child that another container has taken keeps its new parent.
    for (auto& c : stack_)
        if (c->parentViewController() == this) c->setParentViewController(nullptr);
}

// Makes this controller the parent, first taking c out of any other navigation stack so that it is
// never listed in both. Its own stack is left alone, which lets setViewControllers adopt
// controllers that are already here.
void NavigationController::adopt(const std::shared_ptr<ViewController>& c) {
    if (auto* old = dynamic_cast<NavigationController*>(c->parentViewController()); old && old != this) {
        auto& s = old->stack_;
        s.erase(std::remove(s.begin(), s.end(), c), s.end());
    }
    c->setParentViewController(this);
}

void NavigationController::release(const std::shared_ptr<ViewController>& c) {
    if (c->parentViewController() == this) c->setParentViewController(nullptr);
}

ViewController* NavigationController::visibleViewController() const {
    ViewController* top = topViewController();
    if (top && top->modalViewController()) return top->modalViewController();
    return top;
}

// Goes down through nested containers by asking the top controller in turn; an empty stack answers
// with this controller itself.
ViewController* NavigationController::visibleChild() {
    ViewController* top = topViewController();
    return top ? top->visibleChild() : this;
}

// The root is skipped because it was not pushed. One controller asking for it is enough: with A,
// B, C on the stack and only B asking, the result is still true while C is on top. The test for an
// empty stack keeps the start from passing the end.
bool NavigationController::hidesBottomBar() const {
    return std::any_of(stack_.begin() + (stack_.empty() ? 0 : 1), stack_.end(),
                       [](const auto& c) { return c->hidesBottomBarWhenPushed(); });
}

NavigationBar& NavigationController::navigationBar() {
    if (!bar_) bar_ = std::make_shared<NavigationBar>();
    return *bar_;
}

void NavigationController::setNavigationBar(std::shared_ptr<NavigationBar> bar) {
    // loadView puts the bar into the view, so a replacement is taken only before that.
    if (!bar || isViewLoaded()) return;
    bar_ = std::move(bar);
}

// The space below the status bar inset and the bar. In a view 320 by 480 with an inset of 20, a
// shown bar gives y = 64 and height 416, a hidden one y = 20 and height 460. The height never
// drops below 0 in a very low view.
gfx::Rect NavigationController::contentFrame() const {
    gfx::Rect b = isViewLoaded() ? const_cast<NavigationController*>(this)->view()->bounds() : gfx::Rect();
    const float top = statusBarInset_ + (barHidden_ ? 0 : NavigationBar::kHeight);
    return gfx::Rect(b.x(), b.y() + top, b.width(), std::max(0.0f, b.height() - top));
}

float NavigationController::statusBarOverlap() const {
    auto root = root_.lock();
    if (!root || Application::shared().statusBarHidden() || !root->window()) return 0;
    const float top = root->convertPointToView(gfx::Point{0, 0}, nullptr).y;
    // A view starting 5 points down is covered by the status bar's height less 5; one starting
    // below the status bar gives 0, and one starting above the window's top gives no more than the
    // full height.
    return std::clamp(Application::kStatusBarHeight - top, 0.0f, Application::kStatusBarHeight);
}

void NavigationController::followStatusBar() {
    const float inset = statusBarOverlap();
    // Setting frames in layoutBar can bring another layout pass back here; the unchanged inset
    // ends it.
    if (inset == statusBarInset_) return;
    statusBarInset_ = inset;
    layoutBar(false);
}

void NavigationController::loadView() {
    auto root = std::make_shared<NavigationRootView>(Screen::mainScreen().applicationFrame(), this);
    root_ = root;
    root->setAutoresizingMask(ViewAutoresizingFlexibleWidth | ViewAutoresizingFlexibleHeight);
    setView(root);
    navigationBar();
    gfx::Rect b = root->bounds();
    content_ = std::make_shared<View>(gfx::Rect(0, NavigationBar::kHeight, b.width(), b.height() - NavigationBar::kHeight));
    content_->setAutoresizingMask(ViewAutoresizingFlexibleWidth | ViewAutoresizingFlexibleHeight);
    content_->setClipsToBounds(true);
    root->addSubview(content_);
    bar_->setFrame(gfx::Rect(0, 0, b.width(), NavigationBar::kHeight));
    // Added after the content, so the bar lies in front of it.
    root->addSubview(bar_);
    // The frames above assume a shown bar and no inset; this applies a hidden state chosen before
    // the view was loaded.
    layoutBar(false);
    if (!stack_.empty()) {
        const auto& v = stack_.back()->view();
        v->setFrame(content_->bounds());
        v->setAutoresizingMask(ViewAutoresizingFlexibleWidth | ViewAutoresizingFlexibleHeight);
        content_->addSubview(v);
    }
    updateBar();
}

// Gives the bar the last two items of the stack. With a single controller there is no back item
// and so no back button. The handler is set each time, so a bar supplied through setNavigationBar
// gets it as well.
void NavigationController::updateBar() {
    if (!bar_) return;
    std::shared_ptr<NavigationItem> top, back;
    if (!stack_.empty()) top = stack_.back()->navigationItemPtr();
    if (stack_.size() > 1) back = stack_[stack_.size() - 2]->navigationItemPtr();
    bar_->setItems(top, back);
    NavigationController* self = this;  // the bar belongs to this controller's view
    bar_->setBackHandler([self] { self->popViewControllerAnimated(true); });
}

void NavigationController::layoutBar(bool animated) {
    if (!isViewLoaded() || !bar_) return;
    gfx::Rect b = view()->bounds();
    // A hidden bar rests just above the view's top edge, at y = -44, so an animated change slides
    // it out or in.
    gfx::Rect barFrame(0, barHidden_ ? -NavigationBar::kHeight : statusBarInset_, b.width(), NavigationBar::kHeight);
    gfx::Rect contentRect = contentFrame();
    auto apply = [&] {
        bar_->setFrame(barFrame);
        content_->setFrame(contentRect);
    };
    if (animated)
        View::animateWithDurationAnimations(kBarDuration, apply);
    else
        apply();
}

void NavigationController::setNavigationBarHidden(bool hidden, bool animated) {
    // Every call lays the bar out anew, so the last one of a transition decides.
    barHidden_ = hidden;
    layoutBar(animated);
}

// Expects stack_ to hold its new state already, since the bar is filled from it. With fromLeaves,
// the old top is released only at the end, or at once when there is nothing to show.
void NavigationController::transition(std::shared_ptr<ViewController> from, std::shared_ptr<ViewController> to,
                                      bool animated, bool forward, bool fromLeaves) {
    if (topChanged_) topChanged_();
    if (!isViewLoaded() || !to) {
        updateBar();
        if (fromLeaves && from) release(from);
        return;
    }
    // A slide on screen takes no touches from its start to its end.
    const bool slides = animated && from && from->isViewLoaded();
    auto pause = slides && view()->window() ? std::make_unique<InteractionPause>() : nullptr;
    // Noted once and kept in the Transition, so that the closing calls match the opening ones even
    // if the stack goes off screen during the slide.
    bool appearing = isOnScreen();
    const auto& toView = to->view();
    if (appearing) {
        if (from) from->viewWillDisappear(animated);
        to->viewWillAppear(animated);
    }
    gfx::Rect b = content_->bounds();
    toView->setFrame(b);
    toView->setAutoresizingMask(ViewAutoresizingFlexibleWidth | ViewAutoresizingFlexibleHeight);
    content_->addSubview(toView);
    updateBar();
    if (pause) {
        // Drawn where it comes to rest, which the slide's margin of a screen covers too.
        if (Window* window = view()->window()) Renderer::prepare(*window);
    }
    // Must be stored before finishTransition is called, which takes all it needs from here.
    transition_ = std::make_unique<Transition>(Transition{from, to, animated, appearing, fromLeaves, std::move(pause)});
    if (!slides) {
        finishTransition();
        return;
    }
    float w = b.width();
    auto fromView = from->view();
    // With a width of 320, a push starts the new view at x = 320 and moves the old one to -320; a
    // pop starts it at -320 and moves the old one to 320.
    toView->setFrame(b.offsetBy(forward ? w : -w, 0));
    // Marks this slide. finishTransition raises the number, so a completion that arrives after the
    // slide was ended early no longer matches and cannot end the next one.
    unsigned serial = ++serial_;
    View::animateWithDurationDelayOptionsAnimationsCompletion(
        kTransitionDuration, 0, ViewAnimationOptionCurveEaseInOut,
        [&] {
            toView->setFrame(b);
            fromView->setFrame(b.offsetBy(forward ? -w : w, 0));
        },
        [weak = weakAs<NavigationController>(), serial](bool) {
            auto self = weak.lock();
            if (self && self->serial_ == serial) self->finishTransition();
        });
}

// Ends the current transition, whether its slide has run out or a new change cuts it short;
// without one it does nothing.
void NavigationController::finishTransition() {
    if (!transition_) return;
    // Taken out of the member first, so that a push or pop made from the appearance calls below
    // does not finish the same transition twice.
    auto t = std::move(transition_);
    ++serial_;
    if (t->pause) t->pause->end();
    // The appearance calls below may drop the last outside reference to this controller.
    auto keep = sharedAs<NavigationController>();
    if (t->from && t->from != t->to && t->from->isViewLoaded()) {
        const auto& fv = t->from->view();
        // The view may have been put elsewhere meanwhile, and is then not pulled out. Its frame is
        // reset because the slide left it one width to the side.
        if (fv->superview() == content_.get()) fv->removeFromSuperview();
        fv->setFrame(content_->bounds());
    }
    if (t->to && t->to->isViewLoaded()) t->to->view()->setFrame(content_->bounds());
    if (t->appearing) {
        if (t->from && t->from != t->to) t->from->viewDidDisappear(t->animated);
        t->to->viewDidAppear(t->animated);
    }
    // Comes last, so the leaving controller still has its parent during viewDidDisappear.
    if (t->fromLeaves && t->from) release(t->from);
}

void NavigationController::pushViewControllerAnimated(std::shared_ptr<ViewController> controller, bool animated) {
    if (!controller || std::find(stack_.begin(), stack_.end(), controller) != stack_.end()) return;
    // Closes the previous transition's appearance calls before new ones begin. The old top is read
    // afterwards, as those calls may change the stack.
    finishTransition();
    auto from = stack_.empty() ? nullptr : stack_.back();
    adopt(controller);
    stack_.push_back(controller);
    transition(from, controller, animated, true, false);
}

std::shared_ptr<ViewController> NavigationController::popViewControllerAnimated(bool animated) {
    // The root is never popped.
    if (stack_.size() <= 1) return nullptr;
    finishTransition();
    auto popped = stack_.back();
    stack_.pop_back();
    transition(popped, stack_.back(), animated, false, true);
    return popped;
}

// Returns the controllers removed, lowest first. From A, B, C, D back to B it gives C and D, and
// only D slides out. A controller that is not on the stack, or is already on top, changes nothing.
std::vector<std::shared_ptr<ViewController>> NavigationController::popToViewControllerAnimated(
    ViewController* controller, bool animated) {
    auto it = std::find_if(stack_.begin(), stack_.end(), [&](const auto& c) { return c.get() == controller; });
    if (it == stack_.end() || it + 1 == stack_.end()) return {};
    finishTransition();
    std::vector<std::shared_ptr<ViewController>> popped(it + 1, stack_.end());
    stack_.erase(it + 1, stack_.end());
    // Those between were not on show and are released now; the last one is left to transition.
    for (size_t i = 0; i + 1 < popped.size(); ++i) release(popped[i]);
    transition(popped.back(), stack_.back(), animated, false, true);
    return popped;
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToRootViewControllerAnimated(bool animated) {
    if (stack_.empty()) return {};
    return popToViewControllerAnimated(stack_.front().get(), animated);
}

void NavigationController::setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers,
                                              bool animated) {
    finishTransition();
    auto from = stack_.empty() ? nullptr : stack_.back();
    // The old top is spared here, as it may yet have to slide out.
    for (auto& c : stack_)
        if (std::find(controllers.begin(), controllers.end(), c) == controllers.end() && c != from) release(c);
    for (auto& c : controllers) adopt(c);
    stack_ = std::move(controllers);
    auto to = stack_.empty() ? nullptr : stack_.back();
    // Same top, different stack beneath: going from A, B to B alone only takes the back button
    // away.
    if (to == from) {
        updateBar();
        return;
    }
    // An old top that stays deeper in the new stack keeps its parent.
    bool fromLeaves = from && std::find(stack_.begin(), stack_.end(), from) == stack_.end();
    // An empty list leaves nothing to slide to, so the old view is taken off directly.
    if (!to) {
        if (from && from->isViewLoaded()) from->view()->removeFromSuperview();
        if (fromLeaves) release(from);
        updateBar();
        return;
    }
    transition(from, to, animated, true, fromLeaves);
}

void NavigationController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    // The status bar may have come or gone while the stack was away.
    if (isViewLoaded()) followStatusBar();
    if (auto* top = topViewController()) top->viewWillAppear(animated);
}

void NavigationController::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    if (auto* top = topViewController()) top->viewDidAppear(animated);
}

void NavigationController::viewWillDisappear(bool animated) {
    ViewController::viewWillDisappear(animated);
    if (auto* top = topViewController()) top->viewWillDisappear(animated);
}

void NavigationController::viewDidDisappear(bool animated) {
    ViewController::viewDidDisappear(animated);
    if (auto* top = topViewController()) top->viewDidDisappear(animated);
}

// The top controller decides for the whole stack; the base answer counts only when the stack is
// empty.
bool NavigationController::shouldAutorotateToInterfaceOrientation(InterfaceOrientation o) {
    if (auto* top = topViewController()) return top->shouldAutorotateToInterfaceOrientation(o);
    return ViewController::shouldAutorotateToInterfaceOrientation(o);
}

}  // namespace ui
