#include "platform/host/Desktop.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <ctime>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/audio/SoundEffects.h"
#include "platform/foundation/AppFolders.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Numbers.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Device.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"

namespace host {

namespace {

Turn turnFor(ui::DeviceOrientation orientation, Turn current) {
    switch (orientation) {
        case ui::DeviceOrientation::Portrait: return Turn::Upright;
        case ui::DeviceOrientation::PortraitUpsideDown: return Turn::UpsideDown;
        case ui::DeviceOrientation::LandscapeLeft: return Turn::QuarterLeft;
        case ui::DeviceOrientation::LandscapeRight: return Turn::QuarterRight;
        default: return current;
    }
}

std::filesystem::path freshScreenshotPath() {
    std::time_t t = static_cast<std::time_t>(fnd::saturatingCast<long long>(fnd::Date::now().timeIntervalSince1970()));
    std::tm local{};
    localtime_r(&t, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    std::error_code ec;
    std::filesystem::path folder = std::filesystem::current_path(ec);
    std::filesystem::path path = folder / ("nykter-" + std::string(stamp) + ".png");
    for (int n = 2; std::filesystem::exists(path, ec); ++n)
        path = folder / ("nykter-" + std::string(stamp) + "-" + std::to_string(n) + ".png");
    return path;
}

bool isSet(const char* variable) {
    const char* value = std::getenv(variable);
    return value && *value;
}

// The video drivers SDL may try: only those of the displays the environment names, so
// that without one SDL does not fall back to its off-screen driver, where the app would
// run unseen until killed. A scripted run may end up there; it needs no one to look.
// Empty: no driver can show a window.
std::string videoDriversToTry(bool scripted) {
    std::string drivers;
    auto add = [&](const char* driver) { drivers += (drivers.empty() ? "" : ",") + std::string(driver); };
    if (isSet("DISPLAY")) add("x11");
    if (isSet("WAYLAND_DISPLAY")) add("wayland");
    if (scripted) add("offscreen");
    return drivers;
}

}  // namespace

Desktop::Desktop(const DesktopOptions& options) : options_(options) {
    if (options_.home) fnd::AppFolders::setHome(*options_.home);
    // The host turns SIGINT and SIGTERM into the app's termination itself.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // A driver named in the environment is the user's choice, whatever it shows.
    bool driverNamed = isSet("SDL_VIDEODRIVER");
    if (!driverNamed) {
        std::string drivers = videoDriversToTry(options_.quitAfter.has_value());
        if (drivers.empty()) {
            failure_ = "there is no display (neither DISPLAY nor WAYLAND_DISPLAY is set)";
            return;
        }
        SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::string displays;
        for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY"})
            if (isSet(variable)) displays += std::string(variable) + "=" + std::getenv(variable) + ", ";
        failure_ = driverNamed ? std::string("the video driver failed (") + SDL_GetError() + ")"
                               : "no display answers (" + displays + SDL_GetError() + ")";
        return;
    }
    sdl_ = true;
    openWindow();
    if (!window_->isOpen()) {
        failure_ = window_->failure();
        return;
    }
    ui::Screen::mainScreen().setScale(static_cast<float>(window_->scale()));
    image_ = std::make_unique<ScreenImage>(window_->scale());
    events_ = std::make_unique<SdlEventSource>([this](const SDL_Event& event) { handleEvent(event); });
    signals_ = std::make_unique<SignalWatcher>(*events_);
    presenter_ = ui::Renderer::addPresenter([this] { showFrame(); });
    if (options_.silent) setSilentSwitchOn(true);
}

Desktop::~Desktop() {
    if (presenter_) ui::Renderer::removePresenter(presenter_);
    auto& loop = fnd::RunLoop::main();
    if (clockTick_) loop.cancel(clockTick_);
    if (quitCall_) loop.cancel(quitCall_);
    signals_.reset();
    events_.reset();
    image_.reset();
    window_.reset();
    if (sdl_) SDL_Quit();
}

void Desktop::openWindow() {
    const gfx::Size points{320, 480};
    // SDL's dummy and offscreen drivers make up a display that nobody sees; nothing there
    // needs to fit, and a scripted run's pictures keep their usual size.
    const char* current = SDL_GetCurrentVideoDriver();
    std::string_view driver = current ? current : "";
    std::optional<SDL_Rect> usable;
    SDL_Rect bounds{};
    // Centred, a new window opens on the first display.
    if (!options_.scale && driver != "dummy" && driver != "offscreen" && SDL_GetDisplayUsableBounds(0, &bounds) == 0 &&
        bounds.w > 0 && bounds.h > 0)
        usable = bounds;
    WindowScale chosen = chooseWindowScale(options_.scale, usable, {}, points);
    window_ = std::make_unique<DesktopWindow>("Nykter", points, chosen.scale);
    // The window manager's frame is known only once the window is up. Where it tips the
    // balance, the window opens anew, smaller, before anything is drawn in it.
    if (usable && window_->isOpen()) {
        WindowScale framed =
            chooseWindowScale(std::nullopt, window_->usableArea(), window_->framedBorders(0.25), points);
        if (framed.scale <= chosen.scale) {
            if (framed.scale < chosen.scale) {
                window_.reset();
                window_ = std::make_unique<DesktopWindow>("Nykter", points, framed.scale);
            }
            chosen = framed;
        }
    }
    if (!chosen.reason.empty() && window_->isOpen()) fnd::logLine(chosen.reason);
}

int Desktop::run(std::shared_ptr<ui::ApplicationDelegate> delegate) {
    if (!isOpen()) return 1;
    auto& app = ui::Application::shared();
    if (delegate) app.setDelegate(std::move(delegate));
    app.launch();
    auto& loop = fnd::RunLoop::main();
    // The host's own: it ends the run also while the app is in the background.
    if (options_.quitAfter) quitCall_ = loop.hostCallAfter(*options_.quitAfter, [this] {
        quitCall_ = 0;
        quit();
    });
    scheduleClockTick();
    ui::Renderer::setNeedsFrame();
    if (!quit_) loop.run(*events_);
    return screenshotFailed_ ? 1 : 0;
}

void Desktop::quit() {
    if (quit_) return;
    quit_ = true;
    if (options_.screenshot) {
        showFrame();
        if (!window_ || !window_->saveScreenshot(*options_.screenshot)) screenshotFailed_ = true;
    }
    driver_.terminate();
    fnd::RunLoop::main().stop();
}

void Desktop::showFrame() {
    if (!isOpen()) return;
    if (driver_.isInBackground())
        image_->clear();
    else
        image_->draw();
    if (window_->present(image_->surface())) ++framesShown_;
}

void Desktop::showAppState() {
    // No frame runs while the app is in the background, so the empty screen is shown here.
    if (driver_.isInBackground())
        showFrame();
    else
        ui::Renderer::setNeedsFrame();
}

bool Desktop::saveScreenshot(std::optional<std::filesystem::path> path) {
    if (!isOpen()) return false;
    std::filesystem::path target = path ? *path : freshScreenshotPath();
    if (!window_->saveScreenshot(target)) return false;
    if (!path) fnd::logLine("screenshot saved to " + target.string());
    return true;
}

void Desktop::setSilentSwitchOn(bool on) {
    silent_ = on;
    audio::SoundEffects::sharedInstance().setSilentSwitchOn(on);
}

void Desktop::handleEvent(const SDL_Event& event) {
    if (!isOpen()) return;
    if (event.type == events_->terminateEventType()) {
        quit();
        return;
    }
    switch (event.type) {
        case SDL_QUIT: quit(); break;
        case SDL_WINDOWEVENT:
            if (event.window.windowID == window_->windowId()) handleWindowEvent(event.window);
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.button == SDL_BUTTON_LEFT)
                driver_.touch(ui::TouchPhase::Began, window_->screenPoint(event.button.x, event.button.y));
            break;
        case SDL_MOUSEMOTION:
            if (driver_.isFingerDown() && (event.motion.state & SDL_BUTTON_LMASK))
                driver_.touch(ui::TouchPhase::Moved, window_->screenPoint(event.motion.x, event.motion.y));
            break;
        case SDL_MOUSEBUTTONUP:
            if (event.button.button == SDL_BUTTON_LEFT)
                driver_.touch(ui::TouchPhase::Ended, window_->screenPoint(event.button.x, event.button.y));
            break;
        case SDL_MOUSEWHEEL: {
            float x = event.wheel.preciseX, y = event.wheel.preciseY;
            if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) x = -x, y = -y;
            // The wheel moves the content as a finger would: turned away from the user it
            // brings down what lies above. A touchpad's small strokes keep their fractions.
            // Each event goes to the scroll view under the mouse, which ends the drag they
            // make once they pause: SDL tells no touchpad stroke's start or end.
            const float mx = static_cast<float>(event.wheel.mouseX), my = static_cast<float>(event.wheel.mouseY);
            gfx::Point at = window_->screenPoint(mx, my);
            float step = kWheelStep * static_cast<float>(window_->scale());
            gfx::Point moved = window_->screenPoint(mx - x * step, my + y * step);
            driver_.scroll(at, moved.x - at.x, moved.y - at.y);
            break;
        }
        case SDL_KEYDOWN: handleKey(commandForKey(event.key)); break;
        default: break;
    }
}

void Desktop::handleKey(KeyCommand command) {
    switch (command) {
        case KeyCommand::None: break;
        case KeyCommand::TurnLeft:
            if (!driver_.isInBackground()) turn(turnedLeft(ui::Device::currentDevice().orientation()));
            break;
        case KeyCommand::TurnRight:
            if (!driver_.isInBackground()) turn(turnedRight(ui::Device::currentDevice().orientation()));
            break;
        case KeyCommand::Home:
            driver_.pressHome();
            showAppState();
            break;
        case KeyCommand::ToggleSilent:
            setSilentSwitchOn(!silent_);
            fnd::logLine(silent_ ? "silent switch on" : "silent switch off");
            break;
        case KeyCommand::Screenshot: saveScreenshot(); break;
    }
}

void Desktop::handleWindowEvent(const SDL_WindowEvent& event) {
    switch (event.event) {
        case SDL_WINDOWEVENT_CLOSE: quit(); break;
        case SDL_WINDOWEVENT_MINIMIZED:
            driver_.leave();
            showAppState();
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            if (driver_.isInBackground()) {
                driver_.comeBack();
                showAppState();
            }
            break;
        case SDL_WINDOWEVENT_EXPOSED: window_->refresh(); break;
        default: break;
    }
}

void Desktop::turn(ui::DeviceOrientation orientation) {
    driver_.turn(orientation);
    window_->setTurn(turnFor(orientation, window_->frame().turn));
    ui::Renderer::setNeedsFrame();
}

void Desktop::scheduleClockTick() {
    // The status bar's clock changes at each whole minute.
    double now = fnd::Date::now().timeIntervalSinceReferenceDate();
    fnd::Date next(std::floor(now / 60.0) * 60.0 + 60.0);
    clockTick_ = fnd::RunLoop::main().callAt(next, [this] {
        clockTick_ = 0;
        ui::Renderer::setNeedsFrame();
        scheduleClockTick();
    });
}

int desktopMain(int argc, char** argv,
                const std::function<std::shared_ptr<ui::ApplicationDelegate>()>& makeDelegate) {
    std::string program = argc > 0 && argv[0] ? std::filesystem::path(argv[0]).filename().string() : "nykter";
    std::span<const char* const> args(const_cast<const char* const*>(argv) + (argc > 0 ? 1 : 0),
                                      static_cast<std::size_t>(argc > 0 ? argc - 1 : 0));
    CommandLine line = parseCommandLine(args);
    if (line.error) {
        std::fprintf(stderr, "%s: %s\n%s", program.c_str(), line.error->c_str(), usageText(program).c_str());
        return 2;
    }
    if (line.help) {
        std::fputs(usageText(program).c_str(), stdout);
        return 0;
    }
    Desktop desktop(line.options);
    if (!desktop.isOpen()) {
        std::string typed = argc > 0 && argv[0] ? argv[0] : "nykter";
        fnd::logLine("cannot open a window: " + desktop.failure() + "; run " + typed +
                     " in a desktop session, over ssh -X or under Xvfb (xvfb-run -a " + typed +
                     "), or add --quit-after SECONDS to run it off screen");
        return 1;
    }
    int status = desktop.run(makeDelegate ? makeDelegate() : nullptr);
    // The delegate and the windows it holds go now, while the application they talk to
    // on the way out still exists.
    ui::Application::shared().reset();
    return status;
}

}  // namespace host
