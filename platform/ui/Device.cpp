/*
 * Holds the one shared device orientation and announces its changes; each classifying function
 * covers two values, so FaceUp, FaceDown and Unknown are neither landscape nor portrait.
 */
#include "platform/ui/Device.h"

#include "platform/foundation/NotificationCenter.h"

namespace ui {

bool isLandscape(DeviceOrientation o) {
    return o == DeviceOrientation::LandscapeLeft || o == DeviceOrientation::LandscapeRight;
}

bool isPortrait(DeviceOrientation o) {
    return o == DeviceOrientation::Portrait || o == DeviceOrientation::PortraitUpsideDown;
}

Device& Device::currentDevice() {
    static Device device;
    return device;
}

void Device::setOrientation(DeviceOrientation orientation) {
    int value = static_cast<int>(orientation);
    if (value < 0 || value > 6) orientation = DeviceOrientation::Unknown;
    if (orientation == orientation_) return;
    // Stored before posting, so an observer that asks for orientation() already gets the new
    // value.
    orientation_ = orientation;
    fnd::NotificationCenter::defaultCenter().postNotification(kDeviceOrientationDidChangeNotification, this);
}

void Device::reset() {
    orientation_ = DeviceOrientation::Portrait;
    generating_ = 0;
}

}  // namespace ui
