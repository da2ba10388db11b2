#pragma once

#include "platform/graphics/Geometry.h"
#include "platform/ui/Device.h"
#include "platform/ui/Touch.h"

namespace host {

// What the phone's hardware does to the app, the same for both hosts: the finger, the
// wheel, turning the device, the home button and the end of the app. Points are screen
// points (the phone's own, 320 × 480).
class AppDriver {
public:
    // One finger, to the key window. Nothing reaches the app while it is in the
    // background; a touch in progress when it leaves is cancelled.
    void touch(ui::TouchPhase phase, gfx::Point screenPoint);
    bool isFingerDown() const { return fingerDown_; }
    // The wheel over a point: dx, dy are how far the content moves, as a finger dragging
    // it would move it (positive dy brings down what lies above). Answers whether a view
    // used it.
    bool scroll(gfx::Point screenPoint, float dx, float dy);

    // The device's new orientation is posted, then handed to the key window.
    void turn(ui::DeviceOrientation orientation);
    // The home button: the app resigns active and enters the background; pressed while
    // the app is there, it comes back (will enter foreground, did become active).
    void pressHome();
    void leave();
    void comeBack();
    bool isInBackground() const;
    // The app ends (window closed, SIGINT, SIGTERM): it hears willTerminate.
    void terminate();

private:
    bool fingerDown_ = false;
};

// The device orientation after a quarter turn to the left or right; a device lying flat
// or of unknown orientation turns from portrait.
ui::DeviceOrientation turnedLeft(ui::DeviceOrientation orientation);
ui::DeviceOrientation turnedRight(ui::DeviceOrientation orientation);

}  // namespace host
