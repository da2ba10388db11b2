#pragma once

#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"
#include "platform/host/AppDriver.h"
#include "platform/host/ScreenImage.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace host {

// The application without a screen, for tests: it draws into an offscreen image, runs
// on the virtual clock and is driven by calls. Points are screen points (the phone's
// own, 320 × 480, status bar included).
//
// Making one gives a fresh phone: the application back before launch (no delegate,
// status bar shown), the device in portrait, the screen at the chosen scale. The clock
// stays the virtual one the tests installed; only without one does the host install a
// virtual clock of its own (at the present moment), and it puts the previous clock back
// when it goes.
class Headless {
public:
    explicit Headless(int scale = 2);
    ~Headless();
    Headless(const Headless&) = delete;
    Headless& operator=(const Headless&) = delete;

    int scale() const { return image_.scale(); }

    // Gives the application its delegate (when one is given) and launches it: the delegate
    // hears didFinishLaunching and didBecomeActive. Calls that the launch schedules run only
    // once the loop runs (runFor).
    void launch(std::shared_ptr<ui::ApplicationDelegate> delegate = nullptr, const ui::LaunchOptions& options = {});

    // ---- Time
    // Advances the virtual clock, running timers, delayed calls and frames (60 Hz) as it goes.
    void runFor(double seconds);

    // ---- The finger (screen points)
    // Down, a short wait (0.05 s), up; then what became due at that moment runs.
    void tap(float x, float y);
    void tap(gfx::Point point) { tap(point.x, point.y); }
    // At the middle of a view's visible frame.
    void tap(const ui::View& view);
    // Down at `from`, moves at 60 Hz for `seconds` (at least one move), the last one on
    // `to`, then up at `to`.
    void drag(gfx::Point from, gfx::Point to, double seconds);
    void touchDown(float x, float y);
    void touchMove(float x, float y);
    void touchUp(float x, float y);
    void touchDown(gfx::Point p) { touchDown(p.x, p.y); }
    void touchMove(gfx::Point p) { touchMove(p.x, p.y); }
    void touchUp(gfx::Point p) { touchUp(p.x, p.y); }
    void touchCancel();
    bool isFingerDown() const { return driver_.isFingerDown(); }
    // The mouse wheel over a point: dx, dy in points that the content moves, as under a
    // dragging finger.
    bool scroll(float x, float y, float dx, float dy);
    // A turn of the wheel, or a stroke on the touchpad, over a point: `turns` wheel events
    // that together move the content by (dx, dy), evenly over `seconds`. A scroll view ends
    // the drag they make once the wheel has been still for ui::ScrollView::kWheelPause, so
    // let the clock run past that.
    void wheel(gfx::Point at, float dx, float dy, int turns = 1, double seconds = 0);

    // ---- The phone
    void turn(ui::DeviceOrientation orientation);
    // Leaves for the background, or comes back when the app is there already.
    void pressHome();
    bool isInBackground() const { return driver_.isInBackground(); }
    void terminate();
    AppDriver& driver() { return driver_; }

    // ---- What the screen shows
    // Draws a fresh picture of the screen now and gives it.
    const ScreenImage& render();
    // The colour at a point, from a fresh picture.
    gfx::Color pixel(float x, float y);
    // A fresh picture as a PNG; logs and answers false on failure.
    bool screenshot(const std::filesystem::path& path);

    // ---- Finding views: every view of every window, depth first, back to front.
    std::vector<std::shared_ptr<ui::View>> allViews() const;
    template <class T>
    std::vector<std::shared_ptr<T>> findAll() const {
        std::vector<std::shared_ptr<T>> found;
        for (auto& view : allViews())
            if (auto t = std::dynamic_pointer_cast<T>(view)) found.push_back(std::move(t));
        return found;
    }
    // The first view of the class, or null.
    template <class T>
    std::shared_ptr<T> find() const {
        for (auto& view : allViews())
            if (auto t = std::dynamic_pointer_cast<T>(view)) return t;
        return nullptr;
    }
    // Views that show exactly this text: labels, and buttons by their current title.
    std::vector<std::shared_ptr<ui::View>> findAllWithText(std::string_view text) const;
    std::shared_ptr<ui::View> findWithText(std::string_view text) const;
    std::shared_ptr<ui::View> findWithAccessibilityIdentifier(std::string_view identifier) const;
    // Whether the view and all its superviews are shown (not hidden, alpha at least 0.01)
    // and it is in a visible window.
    static bool isVisible(const ui::View& view);
    // The view's frame in screen points.
    static gfx::Rect screenFrame(const ui::View& view);

private:
    ScreenImage image_;
    AppDriver driver_;
    std::shared_ptr<fnd::VirtualClock> ownClock_;
    std::shared_ptr<fnd::Clock> previousClock_;
};

}  // namespace host
