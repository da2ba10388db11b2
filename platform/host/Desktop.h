#pragma once

#include <SDL.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/host/AppDriver.h"
#include "platform/host/CommandLine.h"
#include "platform/host/DesktopKeys.h"
#include "platform/host/DesktopWindow.h"
#include "platform/host/ScreenImage.h"
#include "platform/host/SdlEventSource.h"
#include "platform/ui/Application.h"

namespace host {

// The desktop host: the phone in a window of its own (320 × 480 points at 1 or 2 pixels
// a point; unless told, 2 where that fits the screen upright and turned). The mouse is the finger and the wheel scrolls; the keys are the phone's
// buttons (DesktopKeys.h); closing the window, SIGINT and SIGTERM end the app the way
// the phone would (it hears willTerminate). Minimising the window sends the app to the
// background, and restoring or focusing it brings it back, like the home button.
//
// The app runs on the system clock; the host sleeps in SDL until the run loop's next
// deadline or the next input. A frame is shown only when the app draws something new.
class Desktop {
public:
    // Opens SDL and the window; isOpen() says whether that worked and failure() why not.
    // Without SDL_VIDEODRIVER it opens only on a display the environment names (DISPLAY,
    // WAYLAND_DISPLAY); a scripted run (quitAfter) may run off screen without one.
    explicit Desktop(const DesktopOptions& options);
    ~Desktop();
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;

    bool isOpen() const { return sdl_ && window_ && window_->isOpen(); }
    const std::string& failure() const { return failure_; }

    // Launches the application with the delegate (when one is given) and runs the main
    // run loop until the app ends. Answers the process's exit status.
    int run(std::shared_ptr<ui::ApplicationDelegate> delegate = nullptr);

    // One event from SDL, as the loop hands it over (tests feed their own).
    void handleEvent(const SDL_Event& event);
    // Ends the app: the screenshot asked for on the command line, willTerminate, and the
    // run loop stops.
    void quit();
    bool hasQuit() const { return quit_; }

    // Draws the screen and shows it now.
    void showFrame();
    // Saves what the window shows; without a path, a new file in the working folder.
    bool saveScreenshot(std::optional<std::filesystem::path> path = std::nullopt);

    bool silentSwitchOn() const { return silent_; }
    void setSilentSwitchOn(bool on);

    DesktopWindow& window() { return *window_; }
    SdlEventSource& events() { return *events_; }
    AppDriver& driver() { return driver_; }
    const ScreenImage& screen() const { return *image_; }
    long framesShown() const { return framesShown_; }

    // Points the content moves for one notch of the wheel.
    static constexpr float kWheelStep = 40.0f;

private:
    // Opens the window at the scale asked for, or at the largest that fits the screen.
    void openWindow();
    void handleKey(KeyCommand command);
    void handleWindowEvent(const SDL_WindowEvent& event);
    void turn(ui::DeviceOrientation orientation);
    // After the app left or came back: the empty screen, or a frame of the app.
    void showAppState();
    void scheduleClockTick();

    DesktopOptions options_;
    bool sdl_ = false;
    std::unique_ptr<DesktopWindow> window_;
    std::unique_ptr<ScreenImage> image_;
    std::unique_ptr<SdlEventSource> events_;
    std::unique_ptr<SignalWatcher> signals_;
    AppDriver driver_;
    int presenter_ = 0;
    fnd::RunLoop::CallId clockTick_ = 0;
    fnd::RunLoop::CallId quitCall_ = 0;
    bool silent_ = false;
    bool quit_ = false;
    bool screenshotFailed_ = false;
    std::string failure_;
    long framesShown_ = 0;
};

// The whole desktop program: reads the command line (printing the usage for --help or
// a bad argument), opens the desktop host and runs the app with the delegate that
// `makeDelegate` gives (made once SDL and the screen are set up). Answers the exit status:
// 0, 1 when the window cannot open (said in one line, with how to run it instead) or a
// screenshot fails, 2 for a bad command line.
int desktopMain(int argc, char** argv, const std::function<std::shared_ptr<ui::ApplicationDelegate>()>& makeDelegate);

}  // namespace host
