#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/Device.h"
#include "platform/ui/View.h"

namespace ui {

class ViewController;

// The root of a view hierarchy (the original's UIWindow): 320 × 480 points by default,
// hidden until made key and visible. Views added to it go on top of what it shows.
// Touches come in through sendTouch; with user interaction off, or while the application
// ignores interaction, the window takes no new touch.
class Window : public View {
public:
    static constexpr gfx::Rect kDefaultFrame{0, 0, 320, 480};

    explicit Window(gfx::Rect frame = kDefaultFrame);
    ~Window() override;
    bool drawsNothingOfItsOwn() const override;

    void makeKeyAndVisible();
    void makeKeyWindow();
    bool isKeyWindow() const;

    // One finger, in window coordinates (what the hosts call). Began hit-tests and starts
    // a new touch; moved, ended and cancelled follow the touch in progress and are ignored
    // when there is none.
    void sendTouch(TouchPhase phase, gfx::Point windowPoint);
    // The mouse wheel: offered to the view under the point, which passes it up until a
    // view uses it. Answers whether one did.
    bool sendScroll(gfx::Point windowPoint, float dx, float dy);
    // Delivers the touches that gesture recognizers held back (see TouchInterceptor).
    void releaseDelayedTouches();
    // The touch in progress, if any.
    const TouchPtr& currentTouch() const { return touch_; }
    // Ends the touch in progress with a cancel (the window is going away, the app is
    // leaving the foreground).
    void cancelTouches();

    // The root view controller's slot; its view fills the window. Implemented with the
    // controllers (WindowControllers.cpp).
    void setRootViewController(std::shared_ptr<ViewController> controller);
    const std::shared_ptr<ViewController>& rootViewController() const { return rootViewController_; }
    // A turn of the device: the window asks the root controller (or the modal one on top)
    // whether to follow and turns the root view (bounds 480 × 320 with a quarter turn).
    void handleDeviceOrientation(DeviceOrientation orientation);

    // A view leaving the window stops being the target of the touch in progress.
    void viewWillLeave(const View* view);

    bool pointInside(gfx::Point point, const Event* event = nullptr) const override;

private:
    void deliverAndCancelIfAsked(TouchPhase phase, const TouchPtr& touch, const Event& event);
    // Runs a delivery of the touch; a cancel asked for meanwhile follows it.
    void whileDelivering(const TouchPtr& touch, const std::function<void()>& delivery);
    void deliver(TouchPhase phase, const TouchSet& touches, const Event& event);
    void deliverToView(TouchPhase phase, const TouchSet& touches, const Event& event);

    std::shared_ptr<ViewController> rootViewController_;
    TouchPtr touch_;
    // The hit view's touch delivery: held back by a recognizer, begun, or taken over.
    bool viewHeldBack_ = false;
    bool viewBegan_ = false;
    bool viewCancelled_ = false;
    std::vector<TouchPhase> heldPhases_;
    bool delivering_ = false;
    bool cancelAfterDelivery_ = false;
};

using WindowPtr = std::shared_ptr<Window>;

}  // namespace ui
