// The window's side of view controllers: its root controller and the turns of the device.
#include <numbers>

#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace ui {

void Window::setRootViewController(std::shared_ptr<ViewController> controller) {
    if (controller == rootViewController_) return;
    auto old = std::move(rootViewController_);
    // isViewLoaded comes first because view() would load the view just to take it away. A view
    // that something else has moved out of this window gets no disappearance calls.
    if (old && old->isViewLoaded() && old->view()->superview() == this) {
        old->viewWillDisappear(false);
        old->view()->removeFromSuperview();
        old->viewDidDisappear(false);
    }
    rootViewController_ = std::move(controller);
    if (!rootViewController_) return;
    // Holds the controller through its callbacks, one of which may set another root.
    auto keep = rootViewController_;
    const auto& v = keep->view();
    keep->setInterfaceOrientationValue(InterfaceOrientation::Portrait);
    v->setTransform(gfx::AffineTransform::identity());
    v->setFrame(keep->frameInScreenTopBounds(bounds()));
    keep->viewWillAppear(false);
    // Index 0 puts the view below whatever the window already shows.
    insertSubviewAtIndex(v, 0);
    keep->viewDidAppear(false);
}

void Window::handleDeviceOrientation(DeviceOrientation orientation) {
    InterfaceOrientation wanted;
    switch (orientation) {
        case DeviceOrientation::Portrait: wanted = InterfaceOrientation::Portrait; break;
        case DeviceOrientation::PortraitUpsideDown: wanted = InterfaceOrientation::PortraitUpsideDown; break;
        case DeviceOrientation::LandscapeLeft: wanted = InterfaceOrientation::LandscapeRight; break;
        case DeviceOrientation::LandscapeRight: wanted = InterfaceOrientation::LandscapeLeft; break;
        default: return;  // face up, face down and unknown turn nothing
    }
    auto root = rootViewController_;
    if (!root) return;
    // The top modal, when there is one, decides whether to turn, but the turn and the stored
    // orientation are the root's.
    ViewController* asked = ViewController::topModalInWindow(this);
    if (!asked) asked = root.get();
    if (!asked->shouldAutorotateToInterfaceOrientation(wanted)) return;
    if (root->interfaceOrientation() == wanted) return;
    root->setInterfaceOrientationValue(wanted);
    const auto& v = root->view();
    gfx::Rect b = bounds();
    float angle = 0;
    switch (wanted) {
        case InterfaceOrientation::Portrait: angle = 0; break;
        case InterfaceOrientation::PortraitUpsideDown: angle = std::numbers::pi_v<float>; break;
        case InterfaceOrientation::LandscapeRight: angle = std::numbers::pi_v<float> / 2; break;
        case InterfaceOrientation::LandscapeLeft: angle = -std::numbers::pi_v<float> / 2; break;
    }
    // The old rotation is taken off first, so that the size and place below are set on an unturned
    // view.
    v->setTransform(gfx::AffineTransform::identity());
    if (wanted == InterfaceOrientation::Portrait) {
        v->setFrame(root->frameInScreenTopBounds(bounds()));
        return;
    }
    // A landscape turn swaps the sides, and the rotation about the centre swaps them back on the
    // window. For 320 by 480 the bounds become 480 by 320, centred on (160, 240), and a quarter
    // turn makes them cover the full window.
    if (isLandscape(wanted))
        v->setBounds(gfx::Rect(0, 0, b.height(), b.width()));
    else
        v->setBounds(gfx::Rect(0, 0, b.width(), b.height()));
    v->setCenter({b.midX(), b.midY()});
    v->setTransform(gfx::AffineTransform::makeRotation(angle));
}

}  // namespace ui
