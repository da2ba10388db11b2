/*
 * Gives a screen's controller its view on first request, keeps its title and bar items in step,
 * and puts modal controllers over a window and takes them away again. The presenter owns its modal
 * through modal_, while the modal points back through the plain pointer parent_, the same link the
 * container lookups climb. A list of weak pointers shared by all controllers records what is
 * presented, so the newest modal in a window can be found. Presenting and dismissing both call the
 * will hooks first, move the views, and leave the did hooks to a completion that runs at once or
 * after the animation.
 */
#include "platform/ui/ViewController.h"

#include <algorithm>

#include "platform/foundation/Log.h"
#include "platform/ui/Application.h"
#include "platform/ui/InterfaceLoader.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/Window.h"

namespace ui {

namespace {
// The modals presented and not yet dismissed, oldest first. Weak: a modal belongs to its
// presenter.
std::vector<std::weak_ptr<ViewController>>& presentedModals() {
    static std::vector<std::weak_ptr<ViewController>> modals;
    return modals;
}
}  // namespace

bool isLandscape(InterfaceOrientation o) {
    return o == InterfaceOrientation::LandscapeLeft || o == InterfaceOrientation::LandscapeRight;
}

ViewController::ViewController(std::string nibName) : nibName_(std::move(nibName)) {}

ViewController::~ViewController() {
    // The modal can outlive its presenter, since a running animation's completion also holds it;
    // clearing the back pointer keeps it from dangling. The comparison spares a modal that has
    // been given another parent since.
    if (modal_ && modal_->parent_ == this) modal_->parent_ = nullptr;
}

// While loadView runs, loading_ makes a nested call return the still empty pointer instead of
// recursing. The flag is cleared and view_ is set before viewDidLoad, so that hook can call view()
// freely. After a memory warning has dropped the view, the next call loads it again and
// viewDidLoad runs again.
const std::shared_ptr<View>& ViewController::view() {
    if (!view_ && !loading_) {
        loading_ = true;
        loadView();
        if (!view_) view_ = std::make_shared<View>(Screen::mainScreen().applicationFrame());
        loading_ = false;
        viewDidLoad();
    }
    return view_;
}

void ViewController::setView(std::shared_ptr<View> view) { view_ = std::move(view); }

void ViewController::loadView() {
    if (!nibName_.empty()) {
        // A broken file has been logged by the loader; the screen then shows a plain view,
        // never the half of one that the file made before its fault.
        if (InterfaceLoader::load(nibName_, this)) {
            if (view_) return;
            fnd::logLine("interface file \"" + nibName_ + ".json\" gave its owner no view; using an empty one");
        }
    }
    view_ = std::make_shared<View>(Screen::mainScreen().applicationFrame());
}

void ViewController::simulateMemoryWarning() { didReceiveMemoryWarning(); }

void ViewController::didReceiveMemoryWarning() {
    if (!view_ || view_->window()) return;
    // The superview owns its subviews, so resetting view_ alone would leave the view alive in the
    // hierarchy.
    view_->removeFromSuperview();
    view_.reset();
    viewDidUnload();
}

// The flag turns at the will step, so it already holds its final value while the screen change is
// animated.
void ViewController::viewWillAppear(bool) { onScreen_ = true; }
void ViewController::viewDidAppear(bool) { onScreen_ = true; }
void ViewController::viewWillDisappear(bool) { onScreen_ = false; }
void ViewController::viewDidDisappear(bool) { onScreen_ = false; }

void ViewController::setTitle(std::string title) {
    title_ = std::move(title);
    navigationItem().setTitle(title_);
    // A tab title that is already there wins. After setTitle("A"), tabBarItem() makes an item
    // titled "A"; a later setTitle("B") changes the navigation item and leaves the tab at "A".
    if (tabBarItem_ && tabBarItem_->title().empty()) tabBarItem_->setTitle(title_);
}

NavigationItem& ViewController::navigationItem() {
    if (!navigationItem_) {
        navigationItem_ = std::make_shared<NavigationItem>();
        navigationItem_->setTitle(title_);
    }
    return *navigationItem_;
}

std::shared_ptr<NavigationItem> ViewController::navigationItemPtr() {
    // Called for its side effect of making the item, so the pointer returned is not null.
    navigationItem();
    return navigationItem_;
}

TabBarItem& ViewController::tabBarItem() {
    if (!tabBarItem_) tabBarItem_ = std::make_shared<TabBarItem>(title_, nullptr);
    return *tabBarItem_;
}

// The climb starts at parent_, so a navigation controller does not find itself, and the nearest
// one wins. Because a modal's parent_ is its presenter, a modal also finds the stack its presenter
// is in.
NavigationController* ViewController::navigationController() const {
    for (ViewController* p = parent_; p; p = p->parent_)
        if (auto* nav = dynamic_cast<NavigationController*>(p)) return nav;
    return nullptr;
}

TabBarController* ViewController::tabBarController() const {
    for (ViewController* p = parent_; p; p = p->parent_)
        if (auto* tab = dynamic_cast<TabBarController*>(p)) return tab;
    return nullptr;
}

ViewController* ViewController::parentViewController() const { return parent_; }
void ViewController::setParentViewController(ViewController* parent) { parent_ = parent; }

bool ViewController::shouldAutorotateToInterfaceOrientation(InterfaceOrientation orientation) {
    return orientation == InterfaceOrientation::Portrait;
}

ViewController* ViewController::topModalInWindow(const Window* window) {
    auto& modals = presentedModals();
    std::erase_if(modals, [](const auto& w) { return w.expired(); });
    // Newest first, so with two modals up in one window the later one is returned. Testing
    // isViewLoaded before touching view_ keeps the search from loading a view.
    for (auto it = modals.rbegin(); it != modals.rend(); ++it) {
        auto m = it->lock();
        if (m && m->isViewLoaded() && m->view_->window() == window) return m.get();
    }
    return nullptr;
}

gfx::Rect ViewController::frameInScreenTopBounds(const gfx::Rect& b) const {
    if (wantsFullScreenLayout() || Application::shared().statusBarHidden()) return b;
    const float bar = Application::kStatusBarHeight;
    // The top moves down and the height shrinks by the same amount, so the bottom edge stays put:
    // with a bar of 20, bounds of 0, 0, 320, 480 give 0, 20, 320, 460.
    return gfx::Rect(b.x(), b.y() + bar, b.width(), b.height() - bar);
}

void ViewController::presentModalViewControllerAnimated(std::shared_ptr<ViewController> controller, bool animated) {
    if (!controller || modal_ || controller.get() == this) return;
    Window* window = isViewLoaded() ? view_->window() : nullptr;
    modal_ = controller;
    controller->parent_ = this;
    presentedModals().push_back(controller);
    if (!window) return;  // nothing on screen to cover: the modal shows when it can

    // An animated presentation takes no touches from its start to its end.
    auto pause = animated ? std::make_shared<InteractionPause>() : nullptr;
    // Loads the view if need be, so viewDidLoad comes before viewWillAppear.
    const auto& modalView = controller->view();
    gfx::Rect frame = controller->frameInScreenTopBounds(window->bounds());
    auto self = sharedAs<ViewController>();
    viewWillDisappear(animated);
    controller->viewWillAppear(animated);
    modalView->setFrame(frame);
    // The view may carry a transform or alpha from earlier use, and the transitions below start
    // from the plain state.
    modalView->setTransform(gfx::AffineTransform::identity());
    modalView->setAlpha(1);
    window->addSubview(modalView);
    if (!animated) {
        finishPresentation(controller, false);
        return;
    }
    // Drawn in place before the animation starts, so that its frames only composite.
    Renderer::prepare(*window);
    // The completion runs later from the run loop, so it holds copies: the modal strongly, the
    // presenter weakly. The pause ends even if the presenter has gone. Only animated presentations
    // get here, so pause is not null.
    auto done = [weak = weakAs<ViewController>(), controller, pause](bool) {
        pause->end();
        if (auto s = weak.lock()) s->finishPresentation(controller, true);
    };
    switch (controller->modalTransitionStyle()) {
        case ModalTransitionStyle::CoverVertical:
            // Starts one window height lower: with a window 480 high, a frame at y 20 starts at y
            // 500 and slides back to 20. The block captures locals by reference, so it has to run
            // before the call returns.
            modalView->setFrame(frame.offsetBy(0, window->bounds().height()));
            View::animateWithDurationDelayOptionsAnimationsCompletion(
                kModalDuration, 0, ViewAnimationOptionCurveEaseInOut, [&] { modalView->setFrame(frame); }, done);
            break;
        case ModalTransitionStyle::CrossDissolve:
            modalView->setAlpha(0);
            View::animateWithDurationDelayOptionsAnimationsCompletion(
                kModalDuration, 0, ViewAnimationOptionCurveEaseInOut, [&] { modalView->setAlpha(1); }, done);
            break;
        case ModalTransitionStyle::FlipHorizontal: {
            // A flip drawn flat: the covered screen narrows to a line, then the new one widens.
            auto covered = view_;
            // The modal's view is already on top of the window and would otherwise hide the first
            // half of the flip.
            modalView->setHidden(true);
            View::animateWithDurationDelayOptionsAnimationsCompletion(
                kFlipDuration / 2, 0, ViewAnimationOptionCurveEaseIn,
                [&] { covered->setTransform(gfx::AffineTransform::makeScale(0.001f, 1)); },
                [covered, modalView, done](bool) {
                    covered->setTransform(gfx::AffineTransform::identity());
                    modalView->setHidden(false);
                    modalView->setTransform(gfx::AffineTransform::makeScale(0.001f, 1));
                    View::animateWithDurationDelayOptionsAnimationsCompletion(
                        kFlipDuration / 2, 0, ViewAnimationOptionCurveEaseOut,
                        [&] { modalView->setTransform(gfx::AffineTransform::identity()); }, done);
                });
            break;
        }
    }
}

void ViewController::finishPresentation(const std::shared_ptr<ViewController>& modal, bool animated) {
    // A modal dismissed during its opening animation is no longer modal_, so the late completion
    // must not report it as shown.
    if (modal_ != modal) return;
    viewDidDisappear(animated);
    modal->viewDidAppear(animated);
}

void ViewController::dismissModalViewControllerAnimated(bool animated) {
    if (!modal_) {
        // Presenting nothing: the request goes up the chain of containers to the one that
        // presented, so a screen inside a presented navigation stack dismisses the stack.
        if (parent_) parent_->dismissModalViewControllerAnimated(animated);
        return;
    }
    auto modal = modal_;
    auto self = sharedAs<ViewController>();
    // Cleared before any hook runs, so a hook can present another modal; the local copy keeps this
    // one alive until the end.
    modal_.reset();
    std::erase_if(presentedModals(), [&](const auto& w) { return w.lock() == modal; });
    bool shown = modal->isViewLoaded() && modal->view_->window();
    // A modal that never reached a window got no appear hooks, so it gets no disappear hooks
    // either.
    if (!shown) {
        modal->parent_ = nullptr;
        return;
    }
    // An animated dismissal takes no touches from its start to its end.
    auto pause = animated ? std::make_shared<InteractionPause>() : nullptr;
    modal->viewWillDisappear(animated);
    viewWillAppear(animated);
    auto finish = [weak = weakAs<ViewController>(), modal, animated, pause](bool) {
        if (pause) pause->end();
        // The transform and alpha are restored once the view is out of the window, ready for
        // another presentation. The modal's parent_ stays set through viewDidDisappear, so that
        // hook can still reach the presenter.
        modal->view_->removeFromSuperview();
        modal->view_->setTransform(gfx::AffineTransform::identity());
        modal->view_->setAlpha(1);
        modal->viewDidDisappear(animated);
        modal->parent_ = nullptr;  // dismissed: it has no presenter any more
        if (auto s = weak.lock()) s->viewDidAppear(animated);
    };
    if (!animated) {
        finish(true);
        return;
    }
    auto& mv = modal->view_;
    Window* window = mv->window();
    // What comes back is drawn before the animation starts, so that its frames only composite.
    Renderer::prepare(*window);
    switch (modal->modalTransitionStyle()) {
        case ModalTransitionStyle::CoverVertical: {
            gfx::Rect to = mv->frame().offsetBy(0, window->bounds().height());
            View::animateWithDurationDelayOptionsAnimationsCompletion(
                kModalDuration, 0, ViewAnimationOptionCurveEaseInOut, [&] { mv->setFrame(to); }, finish);
            break;
        }
        case ModalTransitionStyle::CrossDissolve:
            View::animateWithDurationDelayOptionsAnimationsCompletion(
                kModalDuration, 0, ViewAnimationOptionCurveEaseInOut, [&] { mv->setAlpha(0); }, finish);
            break;
        // The presentation's flip in reverse: the modal narrows, then the covered view widens.
        // Each half takes half of kFlipDuration, and finish waits for the second one.
        case ModalTransitionStyle::FlipHorizontal: {
            auto covered = view_;
            auto modalView = mv;
            View::animateWithDurationDelayOptionsAnimationsCompletion(
                kFlipDuration / 2, 0, ViewAnimationOptionCurveEaseIn,
                [&] { modalView->setTransform(gfx::AffineTransform::makeScale(0.001f, 1)); },
                [covered, modalView, finish](bool) {
                    modalView->setHidden(true);
                    // The presenter may have no view loaded; with nothing to widen, the dismissal
                    // ends here.
                    if (!covered) return finish(true);
                    covered->setTransform(gfx::AffineTransform::makeScale(0.001f, 1));
                    View::animateWithDurationDelayOptionsAnimationsCompletion(
                        kFlipDuration / 2, 0, ViewAnimationOptionCurveEaseOut,
                        [&] { covered->setTransform(gfx::AffineTransform::identity()); },
                        [modalView, finish](bool f) {
                            // Presenting does not clear the hidden flag for the other transitions,
                            // so a view left hidden here would stay invisible the next time.
                            modalView->setHidden(false);
                            finish(f);
                        });
                });
            break;
        }
    }
}

}  // namespace ui
