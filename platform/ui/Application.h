#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Object.h"
#include "platform/graphics/Geometry.h"

namespace ui {

class Application;
class Window;
class Screen;

using LaunchOptions = std::map<std::string, std::string>;

// The application delegate's messages, in the order the lifecycle sends them. All
// optional.
class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;
    virtual bool applicationDidFinishLaunchingWithOptions(Application&, const LaunchOptions&) { return true; }
    virtual void applicationWillResignActive(Application&) {}
    virtual void applicationDidEnterBackground(Application&) {}
    virtual void applicationWillEnterForeground(Application&) {}
    virtual void applicationDidBecomeActive(Application&) {}
    virtual void applicationWillTerminate(Application&) {}
};

inline constexpr const char* kApplicationDidFinishLaunchingNotification = "UIApplicationDidFinishLaunchingNotification";
inline constexpr const char* kApplicationWillResignActiveNotification = "UIApplicationWillResignActiveNotification";
inline constexpr const char* kApplicationDidEnterBackgroundNotification = "UIApplicationDidEnterBackgroundNotification";
inline constexpr const char* kApplicationWillEnterForegroundNotification = "UIApplicationWillEnterForegroundNotification";
inline constexpr const char* kApplicationDidBecomeActiveNotification = "UIApplicationDidBecomeActiveNotification";
inline constexpr const char* kApplicationWillTerminateNotification = "UIApplicationWillTerminateNotification";

// The one application (the original's UIApplication). The hosts drive its lifecycle;
// each entry point sends the delegate's message and then posts the matching
// notification (sender: the application). An entry point that does not fit the current
// state (entering the background twice, becoming active while active) does nothing.
// Resigning active cancels the touch in progress; a scroll view it was dragging comes to
// rest at once and reports it, before the delegate hears of the change. Once in the
// background (after the delegate's didEnterBackground) the main run loop is suspended
// until the app enters the foreground again (see fnd::RunLoop).
class Application {
public:
    enum class State { NotRunning, Active, Inactive, Background, Terminated };

    static Application& shared();

    // The delegate lives as long as the application: nothing else owns it.
    void setDelegate(std::shared_ptr<ApplicationDelegate> delegate) { delegate_ = std::move(delegate); }
    const std::shared_ptr<ApplicationDelegate>& delegate() const { return delegate_; }

    State applicationState() const { return state_; }
    // True while resigning active cancels the touch in progress.
    bool isCancellingTouchesToResign() const { return resigning_; }

    // Launch: didFinishLaunchingWithOptions, then didBecomeActive.
    void launch(const LaunchOptions& options = {});
    void resignActive();
    void enterBackground();
    void enterForeground();
    void becomeActive();
    void terminate();

    // Every window that exists, in creation order (windows register themselves), and the
    // key one. Plain pointers: a window leaves the list in its destructor.
    const std::vector<Window*>& windows() const { return windows_; }
    Window* keyWindow() const { return keyWindow_; }
    Screen& mainScreen() const;

    // The status bar: 20 points at the top, drawn by the host; hidden or shown.
    static constexpr float kStatusBarHeight = 20.0f;
    bool statusBarHidden() const { return statusBarHidden_; }
    void setStatusBarHidden(bool hidden, bool animated = false);
    gfx::Rect statusBarFrame() const;

    // Touches to every window are ignored between a begin and its end (nested pairs add
    // up): the phone takes no interaction while a screen transition animates. The first
    // begin cancels a touch already down.
    void beginIgnoringInteractionEvents();
    void endIgnoringInteractionEvents();
    bool isIgnoringInteractionEvents() const { return ignoringInteraction_ > 0; }

    // Back to the state before launch, without delegate, with the status bar shown, touches
    // taken and the run loop no longer suspended (tests). Windows stay registered while
    // they exist.
    void reset();

private:
    friend class Window;
    Application() = default;
    void post(const char* name);
    void addWindow(Window* window);
    void removeWindow(Window* window);
    void setKeyWindow(Window* window) { keyWindow_ = window; }

    // Declared before the delegate, so they outlive it: a delegate that owns the window
    // takes the window with it, and the window's destructor signs off here.
    std::vector<Window*> windows_;
    Window* keyWindow_ = nullptr;
    std::shared_ptr<ApplicationDelegate> delegate_;
    State state_ = State::NotRunning;
    bool resigning_ = false;
    bool statusBarHidden_ = false;
    int ignoringInteraction_ = 0;
    // Bumped by reset, so that a pause begun before it cannot end one begun after.
    unsigned generation_ = 0;
    friend class InteractionPause;
};

// Ignores touches for as long as it lives, or until end(): held by an animated transition
// from its start to its end, so a transition that never gets to its end (its controller
// went) still gives the touches back.
class InteractionPause {
public:
    InteractionPause();
    ~InteractionPause() { end(); }
    InteractionPause(const InteractionPause&) = delete;
    InteractionPause& operator=(const InteractionPause&) = delete;
    void end();

private:
    bool active_ = true;
    unsigned generation_;
};

}  // namespace ui
