#pragma once

namespace ui {

// The original's UIDeviceOrientation values.
enum class DeviceOrientation {
    Unknown = 0,
    Portrait = 1,
    PortraitUpsideDown = 2,
    LandscapeLeft = 3,   // home button on the right
    LandscapeRight = 4,  // home button on the left
    FaceUp = 5,
    FaceDown = 6,
};

bool isLandscape(DeviceOrientation orientation);
bool isPortrait(DeviceOrientation orientation);

inline constexpr const char* kDeviceOrientationDidChangeNotification = "UIDeviceOrientationDidChangeNotification";

// The phone itself (the original's UIDevice). Its orientation comes from the host (keys
// on the desktop, calls in tests); each change posts
// "UIDeviceOrientationDidChangeNotification" through the default notification centre,
// with the device as sender. The host then hands the turn to the key window
// (Window::handleDeviceOrientation).
class Device {
public:
    static Device& currentDevice();

    DeviceOrientation orientation() const { return orientation_; }
    // Records the orientation and posts the notification when it changed.
    void setOrientation(DeviceOrientation orientation);

    void beginGeneratingDeviceOrientationNotifications() { ++generating_; }
    void endGeneratingDeviceOrientationNotifications() {
        if (generating_ > 0) --generating_;
    }
    bool isGeneratingDeviceOrientationNotifications() const { return generating_ > 0; }

    // Back to portrait without notifying (tests).
    void reset();

private:
    Device() = default;
    DeviceOrientation orientation_ = DeviceOrientation::Portrait;
    int generating_ = 0;
};

}  // namespace ui
