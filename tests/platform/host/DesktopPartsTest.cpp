/*
 * Checks the desktop host piece by piece, from plain calculations to live SDL objects. Parsing,
 * key mapping, frame geometry, window placement and scale choice are run over tables of inputs and
 * expected results, with no window needed. The window tests then present a marked cairo picture,
 * read back what is shown and compare pixels. The event source and signal tests push SDL events or
 * raise signals and record what the handler receives. The tests on the Sdl fixture start SDL
 * before their body and shut it down afterwards, so the objects they create locally are gone
 * before SDL is.
 */
#include <gtest/gtest.h>

#include <SDL.h>
#include <cairo.h>

#include <array>
#include <csignal>
#include <cstdint>
#include <optional>
#include <thread>
#include <vector>

#include "platform/foundation/Log.h"
#include "platform/host/CommandLine.h"
#include "platform/host/DesktopKeys.h"
#include "platform/host/DesktopWindow.h"
#include "platform/host/SdlEventSource.h"
#include "tests/support/TestEnv.h"

namespace {

using host::Turn;

// ---- Command line

struct ArgsCase {
    // The arguments alone, without the program's name: the empty row stands for a start with no
    // options.
    std::vector<const char*> args;
    int scale;  // 0: none asked for
    bool silent;
    // Null here and in screenshot means the option must come back unset, which differs from set
    // but empty.
    const char* home;
    const char* screenshot;
    double quitAfter;  // < 0: none
    // When true, parsing must report an error, and the other expected values in the row are not
    // compared.
    bool error;
};

// A value may follow its option as the next argument or after an equals sign. Refused are a scale
// of 3, a missing or empty value, a negative or non-numeric time, a value given to a plain switch
// and an unknown option. "nan" has a row of its own because it parses as a floating-point number
// and compares false with everything, so a mere check for below zero would let it through.
TEST(CommandLine, ReadsEachOptionAndRefusesWhatItCannotUse) {
    const ArgsCase cases[] = {
        {{}, 0, false, nullptr, nullptr, -1, false},
        {{"--scale", "1"}, 1, false, nullptr, nullptr, -1, false},
        {{"--scale=2", "--silent"}, 2, true, nullptr, nullptr, -1, false},
        {{"--home", "/tmp/h", "--screenshot", "out.png", "--quit-after", "1.5"}, 0, false, "/tmp/h", "out.png", 1.5,
         false},
        {{"--quit-after=0"}, 0, false, nullptr, nullptr, 0, false},
        {{"--scale", "3"}, 0, false, nullptr, nullptr, -1, true},
        {{"--scale"}, 0, false, nullptr, nullptr, -1, true},
        {{"--quit-after", "soon"}, 0, false, nullptr, nullptr, -1, true},
        {{"--quit-after", "-1"}, 0, false, nullptr, nullptr, -1, true},
        {{"--quit-after", "nan"}, 0, false, nullptr, nullptr, -1, true},
        {{"--home="}, 0, false, nullptr, nullptr, -1, true},
        {{"--silent=yes"}, 0, false, nullptr, nullptr, -1, true},
        {{"--fullscreen"}, 0, false, nullptr, nullptr, -1, true},
    };
    for (const auto& c : cases) {
        // The arguments joined by spaces label a failure, since the rows have no names.
        std::string shown;
        for (auto* a : c.args) shown += std::string(a) + " ";
        SCOPED_TRACE(shown);
        auto line = host::parseCommandLine(c.args);
        EXPECT_EQ(line.error.has_value(), c.error) << line.error.value_or("");
        // The options are looked at only after a successful parse.
        if (c.error) continue;
        EXPECT_EQ(line.options.scale.value_or(0), c.scale);
        EXPECT_EQ(line.options.silent, c.silent);
        EXPECT_EQ(line.options.home.has_value(), c.home != nullptr);
        if (c.home) {
            EXPECT_EQ(*line.options.home, c.home);
        }
        EXPECT_EQ(line.options.screenshot.has_value(), c.screenshot != nullptr);
        if (c.screenshot) {
            EXPECT_EQ(*line.options.screenshot, c.screenshot);
        }
        // Zero is a real value here: "--quit-after=0" must give a set option holding 0, so the
        // test is for at least 0 and not for non-zero.
        EXPECT_EQ(line.options.quitAfter.has_value(), c.quitAfter >= 0);
        if (c.quitAfter >= 0) {
            EXPECT_EQ(*line.options.quitAfter, c.quitAfter);
        }
    }
    // Help is reported through its own flag on the result rather than among the options.
    EXPECT_TRUE(host::parseCommandLine(std::vector<const char*>{"--help"}).help);
}

// ---- Keys

SDL_KeyboardEvent key(SDL_Keycode sym, Uint16 mod, Uint32 type = SDL_KEYDOWN, Uint8 repeat = 0) {
    // Zeroed first, so the fields not set below, such as the window id and scancode, have a known
    // value.
    SDL_KeyboardEvent k{};
    k.type = type;
    k.repeat = repeat;
    k.keysym.sym = sym;
    k.keysym.mod = mod;
    return k;
}

// Left and right modifier keys count alike, and the Num and Caps locks make no difference, as the
// KMOD_NUM and KMOD_CAPS rows show. The arrows work with Control or Super, but H with Super gives
// nothing. An added Shift, a key release and an automatic repeat give no command either, so
// holding Control and an arrow turns the phone once.
TEST(DesktopKeys, ControlOrSuperCombinationsAreThePhoneButtons) {
    struct {
        SDL_KeyboardEvent event;
        host::KeyCommand command;
    } cases[] = {
        {key(SDLK_LEFT, KMOD_LCTRL), host::KeyCommand::TurnLeft},
        {key(SDLK_RIGHT, KMOD_RCTRL), host::KeyCommand::TurnRight},
        {key(SDLK_LEFT, KMOD_LGUI), host::KeyCommand::TurnLeft},
        {key(SDLK_RIGHT, KMOD_RGUI | KMOD_NUM), host::KeyCommand::TurnRight},
        {key(SDLK_h, KMOD_LCTRL), host::KeyCommand::Home},
        {key(SDLK_m, KMOD_LCTRL | KMOD_CAPS), host::KeyCommand::ToggleSilent},
        {key(SDLK_s, KMOD_RCTRL), host::KeyCommand::Screenshot},
        {key(SDLK_LEFT, KMOD_NONE), host::KeyCommand::None},
        {key(SDLK_h, KMOD_NONE), host::KeyCommand::None},
        {key(SDLK_h, KMOD_LGUI), host::KeyCommand::None},
        {key(SDLK_s, KMOD_LCTRL | KMOD_LSHIFT), host::KeyCommand::None},
        {key(SDLK_LEFT, KMOD_LCTRL, SDL_KEYUP), host::KeyCommand::None},
        {key(SDLK_LEFT, KMOD_LCTRL, SDL_KEYDOWN, 1), host::KeyCommand::None},
    };
    // Counts the rows from 0, to tell which one failed.
    int i = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(i++);
        EXPECT_EQ(host::commandForKey(c.event), c.command);
    }
}

// ---- Turned device frame

TEST(DeviceFrame, MapsTheWindowsCornersOntoTheTurnedScreen) {
    // Three corners that are not in line fix a turn completely, so the fourth is left out. Turned
    // left, a window point (x, y) is the screen point (320 - y, x): the window's top right (480,
    // 0) gives (320, 480) and its bottom left (0, 320) gives (0, 0).
    struct {
        Turn turn;
        gfx::Size window;
        gfx::Point topLeft, topRight, bottomLeft;  // of the window, on the phone's screen
    } cases[] = {
        {Turn::Upright, {320, 480}, {0, 0}, {320, 0}, {0, 480}},
        // Turned left, the phone's top edge lies along the window's left side.
        {Turn::QuarterLeft, {480, 320}, {320, 0}, {320, 480}, {0, 0}},
        {Turn::QuarterRight, {480, 320}, {0, 480}, {0, 0}, {320, 480}},
        {Turn::UpsideDown, {320, 480}, {320, 480}, {0, 480}, {320, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.turn));
        // The frame works in points and knows no scale. It is given the upright screen size, and
        // windowSize swaps the sides for a quarter turn.
        host::DeviceFrame f{{320, 480}, c.turn};
        EXPECT_EQ(f.windowSize(), c.window);
        EXPECT_EQ(f.screenPoint({0, 0}), c.topLeft);
        EXPECT_EQ(f.screenPoint({c.window.width, 0}), c.topRight);
        EXPECT_EQ(f.screenPoint({0, c.window.height}), c.bottomLeft);
    }
}

// ---- Where a turned window goes

TEST(WindowPlacement, ATurnKeepsTheCentreAndMovesInOnlyToStayOnTheUsableScreen) {
    using Rect = std::array<int, 4>;
    // SDL_Rect has no equality operator, so both sides are compared as arrays, which gtest can
    // also print.
    auto rect = [](const SDL_Rect& r) { return Rect{r.x, r.y, r.w, r.h}; };
    // In the first row the old centre is (300 + 160, 100 + 240) = (460, 340), so a 480 by 320
    // window goes to (460 - 240, 340 - 160) = (220, 180). At the right edge the same sum gives x =
    // 820, and 820 + 480 passes 1280, so x becomes 800.
    struct Case {
        const char* what;
        SDL_Rect was;
        int width, height;
        // Need not start at 0: a panel moves its top down, and a second screen starts at x = 1920.
        SDL_Rect usable;
        // The top border comes first; the second and fourth values are the sides. The positions
        // are those of the picture inside the borders, so under the panel the top is 32 + 28 = 60.
        host::WindowBorders borders;
        // Where the window is larger than the screen, the left and top limits win over the right
        // and bottom ones. In the row wider than the screen, centring gives x = -30 and the right
        // limit would be -62, but the result is 2, just inside the left border.
        Rect placed;
    } cases[] = {
        {"in the middle", {300, 100, 320, 480}, 480, 320, {0, 0, 1280, 1024}, {}, {220, 180, 480, 320}},
        {"and back", {220, 180, 480, 320}, 320, 480, {0, 0, 1280, 1024}, {}, {300, 100, 320, 480}},
        {"at the right edge", {900, 100, 320, 480}, 480, 320, {0, 0, 1280, 1024}, {}, {800, 180, 480, 320}},
        {"at the bottom", {400, 700, 480, 320}, 320, 480, {0, 0, 1280, 1024}, {}, {480, 544, 320, 480}},
        {"partly off to the left", {-200, 100, 320, 480}, 480, 320, {0, 0, 1280, 1024}, {}, {0, 180, 480, 320}},
        {"under a top panel, with a title bar", {300, 40, 960, 640}, 640, 960, {0, 32, 1920, 1048}, {28, 1, 1, 1},
         {460, 60, 640, 960}},
        {"on a second screen", {2000, 300, 640, 960}, 960, 640, {1920, 0, 1920, 1080}, {}, {1920, 440, 960, 640}},
        // Wider than the screen: its left edge, and the start of the curve, stay in sight.
        {"wider than the screen", {130, 0, 640, 960}, 960, 640, {0, 0, 900, 1600}, {20, 2, 2, 2}, {2, 160, 960, 640}},
        {"taller than the screen", {100, 50, 960, 640}, 640, 960, {0, 24, 1024, 744}, {20, 0, 0, 0}, {260, 44, 640, 960}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(rect(host::placeResizedWindow(c.was, c.width, c.height, c.usable, c.borders)), c.placed);
    }
}

// ---- The scale the window opens at

TEST(WindowScale, WithoutAScaleAskedForTheWindowTakesTheLargestThatFitsUprightAndTurned) {
    // Upright at scale 2 the window is 640 by 960 and turned it is 960 by 640, so both fit only
    // where 960 by 960 pixels plus borders are free. With borders {28, 2, 2, 2} that makes 964 by
    // 990, and a usable height of 976 is too little.
    struct Case {
        const char* what;
        int asked;  // 0: none
        // Unset when the screen's size is not known; the choice is then scale 2, without a
        // message.
        std::optional<SDL_Rect> usable;
        host::WindowBorders borders;
        int scale;
        // Null means a message is expected but its wording is not compared.
        const char* reason;  // "": says nothing
    } cases[] = {
        {"a full-HD screen", 0, SDL_Rect{0, 0, 1920, 1080}, {}, 2, ""},
        {"full HD under a panel, with a title bar", 0, SDL_Rect{0, 27, 1920, 1053}, {30, 1, 1, 1}, 2, ""},
        {"just fits", 0, SDL_Rect{0, 0, 960, 960}, {}, 2, ""},
        {"a laptop screen", 0, SDL_Rect{0, 0, 1366, 768}, {}, 1,
         "the window opens at scale 1: at scale 2 it would need 960 × 960 pixels to fit both upright and turned, "
         "and the screen has 1366 × 768 free (--scale 2 opens it at 2 all the same)"},
        // Upright it would fit; turned, the graph would run off the edge.
        {"a narrow screen", 0, SDL_Rect{0, 0, 900, 1600}, {}, 1,
         "the window opens at scale 1: at scale 2 it would need 960 × 960 pixels to fit both upright and turned, "
         "and the screen has 900 × 1600 free (--scale 2 opens it at 2 all the same)"},
        {"the title bar tips it", 0, SDL_Rect{0, 24, 1280, 976}, {28, 2, 2, 2}, 1,
         "the window opens at scale 1: at scale 2 it would need 964 × 990 pixels with its borders to fit both "
         "upright and turned, and the screen has 1280 × 976 free (--scale 2 opens it at 2 all the same)"},
        {"the side borders tip it", 0, SDL_Rect{0, 0, 961, 1200}, {0, 1, 0, 1}, 1, nullptr},
        {"too small even at 1", 0, SDL_Rect{0, 0, 800, 400}, {20, 0, 0, 0}, 1,
         "the window opens at scale 1 and still does not fit: it needs 480 × 500 pixels with its borders upright "
         "and turned, and the screen has 800 × 400 free"},
        {"no screen known", 0, std::nullopt, {}, 2, ""},
        {"2 asked for on a laptop screen", 2, SDL_Rect{0, 0, 1366, 768}, {}, 2, ""},
        {"1 asked for on a large screen", 1, SDL_Rect{0, 0, 3840, 2160}, {}, 1, ""},
        {"1 asked for where nothing fits", 1, SDL_Rect{0, 0, 300, 300}, {}, 1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A scale asked for is taken as it is, without a message, even where the window does not
        // fit. Only the automatic choice explains itself, and only when it falls to 1.
        host::WindowScale chosen =
            host::chooseWindowScale(c.asked ? std::optional<int>(c.asked) : std::nullopt, c.usable, c.borders);
        EXPECT_EQ(chosen.scale, c.scale);
        if (c.reason) {
            EXPECT_EQ(chosen.reason, c.reason);
        } else {
            EXPECT_FALSE(chosen.reason.empty());
        }
    }
}

// ---- The SDL window and event source (SDL's dummy video driver)

class Sdl : public ::testing::Test {
protected:
    // A fatal failure here makes gtest skip the test's body.
    void SetUp() override { ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError(); }
    // Runs after the body's locals are destroyed, so windows and event sources are closed while
    // SDL is still up.
    void TearDown() override { SDL_Quit(); }
};

// Gives the pixel as 0xAARRGGBB. The stride counts bytes and may include padding, so it is added
// to the byte pointer before the cast. The position must lie inside the picture.
std::uint32_t pixelAt(cairo_surface_t* s, int x, int y) {
    auto* row = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s));
    return row[x];
}

// A screen picture: grey, with a red 20-point square in the phone's top-left corner.
cairo_surface_t* markedScreen(int scale) {
    // The caller must destroy the returned surface. At scale 2 it measures 640 by 960 pixels and
    // the red square is 40 pixels wide.
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 320 * scale, 480 * scale);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgb(cr, 0.5, 0.5, 0.5);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 1, 0, 0);
    cairo_rectangle(cr, 0, 0, 20 * scale, 20 * scale);
    cairo_fill(cr);
    cairo_destroy(cr);
    return s;
}

// Checks drawing and mouse mapping against each other: the place where the red corner appears must
// map back into the phone's top-left 20 points, whichever way the window is turned.
TEST_F(Sdl, WindowShowsTheTurnedPictureWhereTheMouseMapsBack) {
    for (int scale : {1, 2}) {
        host::DesktopWindow window("test", {320, 480}, scale);
        ASSERT_TRUE(window.isOpen());
        cairo_surface_t* screen = markedScreen(scale);
        // Presented once for the four turns: setTurn followed by readBack must show the same
        // picture anew without another present.
        ASSERT_TRUE(window.present(screen));
        for (Turn turn : {Turn::Upright, Turn::QuarterLeft, Turn::QuarterRight, Turn::UpsideDown}) {
            SCOPED_TRACE(testing::Message() << "scale " << scale << " turn " << static_cast<int>(turn));
            window.setTurn(turn);
            cairo_surface_t* shown = window.readBack();
            ASSERT_NE(shown, nullptr);
            // The size is in points; multiplied by the scale it gives the pixels of the picture
            // read back.
            gfx::Size size = window.frame().windowSize();
            ASSERT_EQ(cairo_image_surface_get_width(shown), size.width * scale);
            ASSERT_EQ(cairo_image_surface_get_height(shown), size.height * scale);
            // Find the red corner in the window and ask where the mouse there lands.
            int w = cairo_image_surface_get_width(shown), h = cairo_image_surface_get_height(shown);
            // Sampling at steps of 5 points gives 64 by 96 samples, or 96 by 64 when turned. The
            // red square covers 16 of them, so well over 1000 must be grey if the rest of the
            // picture is there.
            int redX = -1, redY = -1, greys = 0;
            for (int y = 0; y < h; y += scale * 5)
                for (int x = 0; x < w; x += scale * 5) {
                    std::uint32_t p = pixelAt(shown, x, y);
                    if (p == 0xffff0000u && redX < 0) redX = x, redY = y;
                    if (p == 0xff808080u) ++greys;
                }
            ASSERT_GE(redX, 0) << "the red corner is not shown";
            EXPECT_GT(greys, 1000);
            // Steps 2 points into the square, since its edge can map to just outside. Turned left,
            // the first red sample is at window point (0, 300), which maps to x = 320 - 300 = 20;
            // from (2, 302) it is 18.
            gfx::Point onScreen = window.screenPoint(redX + scale * 2, redY + scale * 2);
            EXPECT_LT(onScreen.x, 20);
            EXPECT_LT(onScreen.y, 20);
            EXPECT_GE(onScreen.x, 0);
            EXPECT_GE(onScreen.y, 0);
            cairo_surface_destroy(shown);
        }
        cairo_surface_destroy(screen);
    }
}

// A refused frame and a failed save each return false and log exactly one line.
TEST_F(Sdl, WindowRefusesAFrameOfTheWrongSizeAndSavesWhatItShows) {
    host::DesktopWindow window("test", {320, 480}, 1);
    ASSERT_TRUE(window.isOpen());
    fnd::LogCapture log;
    cairo_surface_t* small = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 100, 100);
    EXPECT_FALSE(window.present(small));
    EXPECT_EQ(log.lines().size(), 1u);
    cairo_surface_destroy(small);

    cairo_surface_t* screen = markedScreen(1);
    // A good frame after the refused one must still be accepted, and the screenshot must hold this
    // one.
    ASSERT_TRUE(window.present(screen));
    auto path = test::home() / "shot.png";
    ASSERT_TRUE(window.saveScreenshot(path));
    cairo_surface_t* png = cairo_image_surface_create_from_png(path.c_str());
    ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(cairo_image_surface_get_width(png), 320);
    EXPECT_EQ(pixelAt(png, 5, 5), 0xffff0000u);
    EXPECT_EQ(pixelAt(png, 100, 100), 0xff808080u);
    cairo_surface_destroy(png);

    // Starts the count afresh, so the single line below belongs to the failed save.
    log.clear();
    EXPECT_FALSE(window.saveScreenshot(test::home() / "no-such-folder" / "shot.png"));
    EXPECT_EQ(log.lines().size(), 1u);
    cairo_surface_destroy(screen);
}

// The result is in milliseconds, with -1 for no limit and 0 for a deadline that is now or past.
// Fractions round up: 10.1 ms becomes 11, as 10 would end the wait before the deadline. A far
// deadline is held at the largest int instead of overflowing.
TEST(SdlEventSourceTimeout, WaitsUntilTheDeadlineNeverLess) {
    fnd::Date now(1000.0);
    EXPECT_EQ(host::SdlEventSource::timeoutFor(std::nullopt, now), -1);
    EXPECT_EQ(host::SdlEventSource::timeoutFor(now, now), 0);
    EXPECT_EQ(host::SdlEventSource::timeoutFor(now - 5.0, now), 0);
    EXPECT_EQ(host::SdlEventSource::timeoutFor(now + 0.0101, now), 11);
    EXPECT_EQ(host::SdlEventSource::timeoutFor(now + 2.0, now), 2000);
    EXPECT_EQ(host::SdlEventSource::timeoutFor(fnd::Date::distantFuture(), now), INT32_MAX);
}

TEST_F(Sdl, EventSourceHandsOverQueuedEventsButNotItsOwnWakeUps) {
    std::vector<Uint32> seen;
    host::SdlEventSource source([&](const SDL_Event& e) { seen.push_back(e.type); });
    // Drops what SDL has queued so far, so that only the events pushed below are seen.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    // SDL copies the event into its queue, so the same variable can be changed and pushed again.
    SDL_PushEvent(&e);
    e.type = SDL_KEYUP;
    SDL_PushEvent(&e);
    // A deadline of now hands over what is queued and returns without waiting.
    source.waitForEvents(fnd::Date::now());
    EXPECT_EQ(seen, (std::vector<Uint32>{SDL_KEYDOWN, SDL_KEYUP}));

    // A flood of input is handed over in batches, so the loop gets its turn in between.
    seen.clear();
    for (int i = 0; i < 300; ++i) SDL_PushEvent(&e);
    source.waitForEvents(fnd::Date::now());
    // One call hands over at most 256 events; the other 44 stay queued for the next call.
    EXPECT_EQ(seen.size(), 256u);
    source.waitForEvents(fnd::Date::now());
    EXPECT_EQ(seen.size(), 300u);

    // A wake from another thread ends a wait without a deadline and reaches no handler.
    seen.clear();
    // The wake may come before the wait begins or during it. Either must end it, or this test
    // would hang.
    std::thread other([&] { source.wake(); });
    source.waitForEvents(std::nullopt);
    other.join();
    EXPECT_TRUE(seen.empty());
}

TEST_F(Sdl, TerminationSignalsArriveAsATerminateEventOnTheMainThread) {
    std::vector<Uint32> seen;
    std::vector<std::thread::id> threads;
    host::SdlEventSource source([&](const SDL_Event& e) {
        seen.push_back(e.type);
        threads.push_back(std::this_thread::get_id());
    });
    struct sigaction before {};
    sigaction(SIGTERM, nullptr, &before);
    {
        // The inner scope ends the watcher before the handler is read again below, and before the
        // source it refers to is destroyed.
        host::SignalWatcher watcher(source);
        // Must hold before a signal is raised, as the default action of SIGTERM and SIGINT is to
        // end the process.
        ASSERT_TRUE(watcher.isWatching());
        for (int sig : {SIGTERM, SIGINT}) {
            seen.clear();
            raise(sig);
            while (seen.empty()) source.waitForEvents(std::nullopt);
            // One signal gives one event, with the type the source itself names. The handler runs
            // inside waitForEvents, on the thread that called it.
            EXPECT_EQ(seen, std::vector<Uint32>{source.terminateEventType()});
            EXPECT_EQ(threads.back(), std::this_thread::get_id());
        }
    }
    struct sigaction after {};
    // With a null new action this only reads the current handler, which must be the one from
    // before the watcher.
    sigaction(SIGTERM, nullptr, &after);
    EXPECT_EQ(after.sa_handler, before.sa_handler);
}

}  // namespace
