/*
 * Drives a complete desktop host with hand-made SDL events and checks what comes out at the other
 * end: touches, wheel movements, delegate calls, pixels, files and log lines. The fixture opens a
 * host, launches an app with a recording delegate and passes events straight to handleEvent, so
 * their direct effects can be checked on the next line. Pixels change only with a frame, so tests
 * advance the clock with runFor before reading them. The application and device are shared objects
 * and are reset around each host. Unless a test asks for scale 1, mouse and pixel positions are at
 * scale 2, twice the phone's points.
 */
#include <gtest/gtest.h>

#include <SDL.h>
#include <cairo.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/SoundEffects.h"
#include "platform/foundation/Log.h"
#include "platform/host/Desktop.h"
#include "platform/ui/Device.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewController.h"
#include "tests/platform/host/Recorders.h"
#include "tests/support/TestEnv.h"

namespace {

using hosttest::RecordingDelegate;
using hosttest::TouchLog;
using ui::DeviceOrientation;
using ui::TouchPhase;

// The desktop host on SDL's dummy video driver, driven by events the test makes. Time is
// the tests' virtual clock; frames run as it advances.
class DesktopHost : public ::testing::Test {
protected:
    std::unique_ptr<host::Desktop> desktop;
    std::shared_ptr<RecordingDelegate> app;
    // Made anew by the build callback at each launch, so after a second open it holds only the new
    // app's touches.
    std::shared_ptr<TouchLog> log;

    // May be called again within a test to start over with other options; SetUp has by then opened
    // a host with the defaults.
    void open(host::DesktopOptions options = {}) {
        // The old host goes first. The assignment below would otherwise build the new one while
        // the old still exists.
        desktop.reset();
        ui::Application::shared().reset();
        ui::Device::currentDevice().reset();
        desktop = std::make_unique<host::Desktop>(options);
        ASSERT_TRUE(desktop->isOpen());
        app = std::make_shared<RecordingDelegate>();
        // Only stored here; it has to be in place before launch, when the app's window is made.
        // The log view's corner is at (100, 200), so a touch at screen point (110, 220) is
        // recorded as (10, 20).
        app->build = [this](ui::Window& w) {
            log = std::make_shared<TouchLog>(gfx::Rect{100, 200, 100, 100});
            w.addSubview(log);
        };
        ui::Application::shared().setDelegate(app);
        ui::Application::shared().launch();
        // Lets the first frame be drawn, so a test can read pixels straight away.
        test::runFor(0.1);
    }
    void SetUp() override { open(); }
    void TearDown() override {
        desktop.reset();
        ui::Application::shared().reset();
        ui::Device::currentDevice().reset();
    }

    // Goes past SDL's queue, so no waiting or pumping is needed.
    void send(SDL_Event e) { desktop->handleEvent(e); }
    // Takes window pixels. For a motion the button is the one held down, left by default, and 0
    // means none.
    void mouse(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x;
            e.motion.y = y;
            // A motion carries a mask of held buttons, while a press or release names a single
            // one.
            e.motion.state = button ? SDL_BUTTON(button) : 0;
        } else {
            e.button.button = button;
            e.button.x = x;
            e.button.y = y;
        }
        send(e);
    }
    // Only a key press, with left Control unless told otherwise. The zeroed event also makes it a
    // first press, not a repeat.
    void key(SDL_Keycode sym, Uint16 mod = KMOD_LCTRL) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = sym;
        e.key.keysym.mod = mod;
        send(e);
    }
    void windowEvent(Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        // Carries the id of the host's own window, as a real event for it would.
        e.window.windowID = desktop->window().windowId();
        e.window.event = what;
        send(e);
    }
    // What the window shows at a pixel.
    std::uint32_t shown(int x, int y) {
        // Takes pixels, not points, and reads the window back anew for each call.
        cairo_surface_t* s = desktop->window().readBack();
        EXPECT_NE(s, nullptr);
        // A fatal assertion cannot be used in a function that returns a value. Zero is fully
        // transparent and so matches none of the opaque colours the tests expect.
        if (!s) return 0;
        std::uint32_t p =
            reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s))[x];
        cairo_surface_destroy(s);
        return p;
    }
};

// Pixel (220, 440) is point (110, 220) at scale 2, and (10, 20) within the log view. In the same
// way (260, 480) gives (30, 40) and (262, 482) gives (31, 41).
TEST_F(DesktopHost, TheLeftButtonIsTheFingerAtTheWindowsScale) {
    mouse(SDL_MOUSEMOTION, 220, 440, 0);  // hovering is no touch
    mouse(SDL_MOUSEBUTTONDOWN, 220, 440, SDL_BUTTON_RIGHT);
    mouse(SDL_MOUSEBUTTONDOWN, 220, 440);
    mouse(SDL_MOUSEMOTION, 260, 480);
    mouse(SDL_MOUSEBUTTONUP, 262, 482);
    // The left button is marked as held, but the touch has already ended, so this adds no entry.
    mouse(SDL_MOUSEMOTION, 270, 490);
    ASSERT_EQ(log->phases(), (std::vector<TouchPhase>{TouchPhase::Began, TouchPhase::Moved, TouchPhase::Ended}));
    EXPECT_EQ(log->entries[0].at, (gfx::Point{10, 20}));
    EXPECT_EQ(log->entries[1].at, (gfx::Point{30, 40}));
    EXPECT_EQ(log->entries[2].at, (gfx::Point{31, 41}));
}

// A full notch is 40 points, and fractions count in proportion: 0.5 sideways gives 20, with the
// sign turned round.
TEST_F(DesktopHost, WheelNotchesScrollTheViewUnderTheMouse) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    // Only the precise value is set; the whole-number fields stay 0, so a result shows that the
    // fraction is what is used.
    e.wheel.preciseY = 1;  // away from the user: show what lies above
    e.wheel.mouseX = 220;
    e.wheel.mouseY = 440;
    send(e);
    e.wheel.preciseY = 0;
    e.wheel.preciseX = 0.5f;
    send(e);
    // The content moves as under a finger: down for the wheel turned away, left for right.
    EXPECT_EQ(log->wheel, (std::vector<std::pair<float, float>>{{0, 40}, {-20, 0}}));
}

TEST_F(DesktopHost, WheelTurnedAwayScrollsAScrollViewTowardsItsTop) {
    auto scroller = std::make_shared<ui::ScrollView>(gfx::Rect{0, 20, 320, 460});
    // With 2000 points of content in a 460-point view, an offset of 500 leaves room both ways, so
    // neither end limits the movement.
    scroller->setContentSize({320, 2000});
    scroller->setContentOffset({0, 500});
    app->window->addSubview(scroller);
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.preciseY = 1;
    // Point (150, 300), inside the scroll view. The event brings its own mouse position, and no
    // motion is sent before it.
    e.wheel.mouseX = 300;
    e.wheel.mouseY = 600;
    send(e);
    // One notch away takes 40 from the offset: 500 - 40 = 460. Two notches back add 80, giving
    // 540.
    EXPECT_EQ(scroller->contentOffset(), (gfx::Point{0, 460}));
    e.wheel.preciseY = -2;
    send(e);
    EXPECT_EQ(scroller->contentOffset(), (gfx::Point{0, 540}));
}

// Wheel events have no end of their own, so a pause has to serve as one. Until then the steps must
// join into a single drag, and steps far below a notch must add up instead of being rounded away.
TEST_F(DesktopHost, WheelEventsAreOneDragThatEndsWhenTheyPauseAndSmallTouchpadStrokesCount) {
    // What the scroll view's delegate is told, did-scroll aside.
    struct Heard : ui::ScrollViewDelegate {
        // Keeps the order of the calls, since the drag must end before the deceleration does.
        std::vector<std::string> calls;
        void scrollViewWillBeginDragging(ui::ScrollView&) override { calls.push_back("willBeginDragging"); }
        void scrollViewDidEndDraggingWillDecelerate(ui::ScrollView&, bool) override { calls.push_back("didEndDragging"); }
        void scrollViewDidEndDecelerating(ui::ScrollView&) override { calls.push_back("didEndDecelerating"); }
    };
    auto scroller = std::make_shared<ui::ScrollView>(gfx::Rect{0, 20, 320, 460});
    scroller->setContentSize({320, 2000});
    app->window->addSubview(scroller);
    auto heard = std::make_shared<Heard>();
    scroller->setDelegate(heard);
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.mouseX = 300;
    e.wheel.mouseY = 600;
    // A touchpad's stroke: many small steps towards the user, 10 ms apart.
    e.wheel.preciseY = -0.01f;
    for (int i = 0; i < 10; ++i) {
        send(e);
        // Short enough to keep the drag going from one step to the next.
        test::runFor(0.01);
    }
    EXPECT_NEAR(scroller->contentOffset().y, 4.0f, 1e-4);  // 0.4 points a step
    EXPECT_TRUE(scroller->isDragging());
    EXPECT_EQ(heard->calls, std::vector<std::string>{"willBeginDragging"});
    // With no wheel event for this long, the drag ends by itself. The end of deceleration is
    // reported too, so the delegate is not left waiting.
    test::runFor(0.2);
    EXPECT_FALSE(scroller->isDragging());
    EXPECT_EQ(heard->calls, (std::vector<std::string>{"willBeginDragging", "didEndDragging", "didEndDecelerating"}));
}

TEST_F(DesktopHost, ControlArrowsTurnTheDeviceAndTheWindowWithIt) {
    // Collects the orientation after each key: two turns left reach upside down, and three turns
    // right go back through upright to the other side.
    std::vector<DeviceOrientation> seen;
    key(SDLK_LEFT);
    seen.push_back(ui::Device::currentDevice().orientation());
    // Turned left, the phone's top edge is on the window's left: 960 × 640 pixels.
    test::runFor(0.1);
    cairo_surface_t* s = desktop->window().readBack();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(cairo_image_surface_get_width(s), 960);
    EXPECT_EQ(cairo_image_surface_get_height(s), 640);
    cairo_surface_destroy(s);
    // Screen point (110, 220) now lies at window point (220, 210).
    mouse(SDL_MOUSEBUTTONDOWN, 440, 420);
    // The turned window maps point (220, 210) to screen point (320 - 210, 220) = (110, 220), the
    // place that gives (10, 20) in the log view.
    mouse(SDL_MOUSEBUTTONUP, 440, 420);
    ASSERT_EQ(log->entries.size(), 2u);
    EXPECT_EQ(log->entries[0].at, (gfx::Point{10, 20}));

    key(SDLK_LEFT);
    seen.push_back(ui::Device::currentDevice().orientation());
    // Super serves as well as Control here, and undoes a turn made with Control.
    key(SDLK_RIGHT, KMOD_LGUI);
    seen.push_back(ui::Device::currentDevice().orientation());
    key(SDLK_RIGHT);
    seen.push_back(ui::Device::currentDevice().orientation());
    key(SDLK_RIGHT);
    seen.push_back(ui::Device::currentDevice().orientation());
    EXPECT_EQ(seen, (std::vector<DeviceOrientation>{DeviceOrientation::LandscapeLeft,
                                                     DeviceOrientation::PortraitUpsideDown,
                                                     DeviceOrientation::LandscapeLeft, DeviceOrientation::Portrait,
                                                     DeviceOrientation::LandscapeRight}));
}

TEST_F(DesktopHost, ATurnReshapesTheWindowAboutItsCentreWhereverTheUserMovedIt) {
    host::DesktopOptions small;
    // Makes the window 320 by 480 pixels, so pixels and points are the same in this test.
    small.scale = 1;
    open(small);
    SDL_Window* window = SDL_GetWindowFromID(desktop->window().windowId());
    ASSERT_NE(window, nullptr);
    SDL_Rect screen{};
    // The expected places are worked out from the real usable area, so the test does not depend on
    // the screen's size or origin.
    ASSERT_EQ(SDL_GetDisplayUsableBounds(SDL_GetWindowDisplayIndex(window), &screen), 0) << SDL_GetError();
    auto placed = [&] {
        std::array<int, 4> r{};
        SDL_GetWindowPosition(window, &r[0], &r[1]);
        SDL_GetWindowSize(window, &r[2], &r[3]);
        return r;
    };
    // Dragged by the user towards the top-left corner.
    SDL_SetWindowPosition(window, screen.x + 200, screen.y + 100);
    key(SDLK_LEFT);
    // The centre stays at (200 + 160, 100 + 240) = (360, 340) from the screen's corner, so the
    // turned window starts at (360 - 240, 340 - 160) = (120, 180).
    EXPECT_EQ(placed(), (std::array<int, 4>{screen.x + 120, screen.y + 180, 480, 320}));
    key(SDLK_RIGHT);
    // Turning back must restore the exact place, with no drift from one turn to the next.
    EXPECT_EQ(placed(), (std::array<int, 4>{screen.x + 200, screen.y + 100, 320, 480}));
    key(SDLK_RIGHT);
    EXPECT_EQ(placed(), (std::array<int, 4>{screen.x + 120, screen.y + 180, 480, 320}));
    key(SDLK_LEFT);

    // Against the right edge, the turned window moves in just enough to stay on screen.
    SDL_SetWindowPosition(window, screen.x + screen.w - 330, screen.y + 100);
    // Centred, the turned window would start 410 pixels before the right edge and, being 480 wide,
    // stick out by 70. It moves left by those 70 and keeps its height on the screen.
    key(SDLK_LEFT);
    EXPECT_EQ(placed(), (std::array<int, 4>{screen.x + screen.w - 480, screen.y + 180, 480, 320}));
    // The mouse still lands where the turned picture shows the screen's points.
    mouse(SDL_MOUSEBUTTONDOWN, 220, 210);
    mouse(SDL_MOUSEBUTTONUP, 220, 210);
    ASSERT_EQ(log->entries.size(), 2u);
    EXPECT_EQ(log->entries[0].at, (gfx::Point{10, 20}));
}

// A screen that turns every way, with a green mark in its top-left corner.
class TurningScreen : public ui::ViewController {
public:
    void loadView() override {
        auto v = std::make_shared<ui::View>(gfx::Rect{0, 0, 320, 480});
        v->setBackgroundColor(gfx::Color::rgb(0, 0, 1));
        auto mark = std::make_shared<ui::View>(gfx::Rect{0, 0, 40, 40});
        mark->setBackgroundColor(gfx::Color::rgb(0, 1, 0));
        v->addSubview(mark);
        setView(v);
    }
    // Agrees to every orientation, so the interface turns with the phone and makes up for the turn
    // of the window's picture.
    bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation) override { return true; }
};

TEST_F(DesktopHost, AnInterfaceThatFollowsTheTurnIsShownUpright) {
    // The status bar would otherwise cover the top of the screen, where the mark is looked for.
    ui::Application::shared().setStatusBarHidden(true);
    app->window->setRootViewController(std::make_shared<TurningScreen>());
    struct {
        SDL_Keycode key;
        int width, height;
    } turns[] = {{SDLK_LEFT, 960, 640}, {SDLK_LEFT, 640, 960}, {SDLK_LEFT, 960, 640}, {SDLK_LEFT, 640, 960}};
    for (const auto& t : turns) {
        SCOPED_TRACE(static_cast<int>(ui::Device::currentDevice().orientation()));
        key(t.key);
        test::runFor(0.1);
        cairo_surface_t* s = desktop->window().readBack();
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(cairo_image_surface_get_width(s), t.width);
        cairo_surface_destroy(s);
        // Whichever way the phone is held, the mark is at the top-left as the user sees it.
        EXPECT_EQ(shown(20, 20), 0xff00ff00u);
        // The opposite corner must be the blue background, which shows that the picture fills the
        // turned window to its far edge.
        EXPECT_EQ(shown(t.width - 20, t.height - 20), 0xff0000ffu);
    }
}

TEST_F(DesktopHost, HomeKeyAndMinimisingSendTheAppAwayAndFocusBringsItBack) {
    // Red is the app's window at point (160, 400), below the log view. It serves as the sign that
    // the app is on screen.
    EXPECT_EQ(shown(320, 800), 0xffff0000u);
    key(SDLK_h);
    test::runFor(0.1);
    EXPECT_EQ(shown(320, 800), 0xff000000u);  // the app is not on screen
    // A click while the app is away must not reach it; the empty log at the end confirms this.
    mouse(SDL_MOUSEBUTTONDOWN, 220, 440);
    mouse(SDL_MOUSEBUTTONUP, 220, 440);
    windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    test::runFor(0.1);
    EXPECT_EQ(shown(320, 800), 0xffff0000u);
    // Minimising and restoring send the app away and back just as the Home key and focus did. The
    // Home key pressed twice does both by itself.
    windowEvent(SDL_WINDOWEVENT_MINIMIZED);
    windowEvent(SDL_WINDOWEVENT_RESTORED);
    key(SDLK_h);
    key(SDLK_h);
    // The two launch calls are followed by three equal rounds of leaving and returning. A repeated
    // or skipped step in any round would break the list.
    EXPECT_EQ(app->calls,
              (std::vector<std::string>{"didFinishLaunching", "didBecomeActive", "willResignActive",
                                        "didEnterBackground", "willEnterForeground", "didBecomeActive",
                                        "willResignActive", "didEnterBackground", "willEnterForeground",
                                        "didBecomeActive", "willResignActive", "didEnterBackground",
                                        "willEnterForeground", "didBecomeActive"}));
    EXPECT_TRUE(log->entries.empty());
}

TEST_F(DesktopHost, ControlMTogglesTheSilentSwitch) {
    // The shared sound object is not replaced by open, so this reference also serves for the
    // second host below.
    auto& sounds = audio::SoundEffects::sharedInstance();
    EXPECT_FALSE(desktop->silentSwitchOn());
    fnd::LogCapture capture;
    key(SDLK_m);
    EXPECT_TRUE(desktop->silentSwitchOn());
    EXPECT_TRUE(sounds.silentSwitchOn());
    key(SDLK_m);
    EXPECT_FALSE(sounds.silentSwitchOn());
    EXPECT_EQ(capture.lines(), (std::vector<std::string>{"silent switch on", "silent switch off"}));

    host::DesktopOptions silent;
    silent.silent = true;
    open(silent);
    // The option takes effect while the host opens, with no key pressed.
    EXPECT_TRUE(sounds.silentSwitchOn());
}

TEST_F(DesktopHost, ControlSSavesWhatTheWindowShowsInTheWorkingFolder) {
    auto before = std::filesystem::current_path();
    // The picture goes to the current folder, so the test moves to its own home folder for the key
    // press and goes back right after it.
    std::filesystem::current_path(test::home());
    fnd::LogCapture capture;
    key(SDLK_s);
    std::filesystem::current_path(before);
    int pngs = 0;
    // Only the start and the extension of the name are checked; the part between them is left
    // open.
    for (auto& entry : std::filesystem::directory_iterator(test::home()))
        if (entry.path().extension() == ".png" && entry.path().filename().string().starts_with("nykter-")) ++pngs;
    EXPECT_EQ(pngs, 1);
    EXPECT_EQ(capture.matching("screenshot saved to").size(), 1u);
}

// An idle app must cost no frames, and one change must cost exactly one, however long the clock
// then runs.
TEST_F(DesktopHost, FramesAreShownOnlyWhenSomethingChanged) {
    long shownAtStart = desktop->framesShown();
    EXPECT_GE(shownAtStart, 1);
    test::runFor(2.0);
    EXPECT_EQ(desktop->framesShown(), shownAtStart);
    // Changes the picture once; the half second that follows leaves time for extra frames to show
    // up in the count.
    app->window->setBackgroundColor(gfx::Color::rgb(0, 1, 0));
    test::runFor(0.5);
    EXPECT_EQ(desktop->framesShown(), shownAtStart + 1);
    EXPECT_EQ(shown(320, 800), 0xff00ff00u);
    EXPECT_EQ(shown(4, 4), 0xff000000u);  // the status bar
}

TEST_F(DesktopHost, ClosingTheWindowQuitAndSignalsEndTheAppWithItsScreenshot) {
    // Asks the current host for the event type at each call, because open replaces the host in
    // each round.
    auto terminateEvent = [this] {
        SDL_Event e{};
        e.type = desktop->events().terminateEventType();
        return e;
    };
    // The rounds are: 0 closes the window, 1 sends SDL's quit event, 2 sends the event that stands
    // for a termination signal.
    for (int way = 0; way < 3; ++way) {
        SCOPED_TRACE(way);
        host::DesktopOptions options;
        options.scale = 1;
        // Each way has a file of its own, so a picture left by an earlier round cannot pass for
        // this one's.
        options.screenshot = test::home() / ("end-" + std::to_string(way) + ".png");
        open(options);
        if (way == 0) windowEvent(SDL_WINDOWEVENT_CLOSE);
        if (way == 1) {
            SDL_Event e{};
            e.type = SDL_QUIT;
            send(e);
        }
        if (way == 2) send(terminateEvent());
        EXPECT_TRUE(desktop->hasQuit());
        EXPECT_EQ(app->calls.back(), "willTerminate");
        // The app must hear of its end once, as its last call.
        EXPECT_EQ(std::count(app->calls.begin(), app->calls.end(), "willTerminate"), 1);
        // The file must already be complete when the event has been handled, as the clock is not
        // advanced in between.
        cairo_surface_t* png = cairo_image_surface_create_from_png(options.screenshot->c_str());
        ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS);
        EXPECT_EQ(cairo_image_surface_get_width(png), 320);
        cairo_surface_destroy(png);
        // A second request changes nothing.
        send(terminateEvent());
        EXPECT_EQ(std::count(app->calls.begin(), app->calls.end(), "willTerminate"), 1);
    }
}

}  // namespace
