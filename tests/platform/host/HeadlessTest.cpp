/*
 * Drives a simulated phone through launches, touches, wheel strokes, device turns and pictures,
 * and compares what the app saw or drew with exact values. Where a test needs views, it gives the
 * recording delegate a build function before launch, because the delegate calls it while
 * launching. Running the clock for a moment then lets the app settle before input or pictures.
 * Input goes in at screen points and comes out in the touch log in the view's own coordinates,
 * timed on the virtual clock.
 */
#include <gtest/gtest.h>

#include <cairo.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/host/Headless.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "tests/platform/host/Recorders.h"
#include "tests/support/TestEnv.h"

namespace {

using hosttest::RecordingDelegate;
using hosttest::TouchLog;
using ui::TouchPhase;

class HeadlessHost : public ::testing::Test {
protected:
    // Two pixels a point: the 320 by 480 point screen gives pictures of 640 by 960.
    host::Headless phone{2};
    std::shared_ptr<RecordingDelegate> app = std::make_shared<RecordingDelegate>();
    // Null until the build function has run inside launch, and it stays null in tests that set
    // their own build function.
    std::shared_ptr<TouchLog> log;

    void launchWithTouchLog(gfx::Rect frame = {100, 200, 100, 100}) {
        // The function is kept in the delegate and runs after this line, so the frame is captured
        // by value. The log is made inside it, ready once launch has delivered didFinishLaunching.
        app->build = [this, frame](ui::Window& w) {
            log = std::make_shared<TouchLog>(frame);
            w.addSubview(log);
        };
        phone.launch(app);
        phone.runFor(0.1);
    }
};

// The tolerance of 0.02 is about five steps of an 8-bit channel (0.02 × 255 = 5.1), which leaves
// room for rounding but not for a wrong colour.
void expectColor(const gfx::Color& c, float r, float g, float b, float a = 1) {
    EXPECT_NEAR(c.redComponent(), r, 0.02);
    EXPECT_NEAR(c.greenComponent(), g, 0.02);
    EXPECT_NEAR(c.blueComponent(), b, 0.02);
    EXPECT_NEAR(c.alpha(), a, 0.02);
}

TEST_F(HeadlessHost, HomeButtonSendsTheAppAwayAndBackInTheLifecycleOrder) {
    launchWithTouchLog();
    phone.pressHome();
    EXPECT_TRUE(phone.isInBackground());
    phone.tap(150, 250);  // nothing reaches an app in the background
    phone.pressHome();
    EXPECT_FALSE(phone.isInBackground());
    phone.terminate();
    // Ending an active app goes through willResignActive straight to willTerminate, with no second
    // didEnterBackground.
    EXPECT_EQ(app->calls, (std::vector<std::string>{"didFinishLaunching", "didBecomeActive", "willResignActive",
                                                     "didEnterBackground", "willEnterForeground", "didBecomeActive",
                                                     "willResignActive", "willTerminate"}));
    EXPECT_TRUE(log->entries.empty());
}

TEST_F(HeadlessHost, LeavingWithTheFingerDownCancelsTheTouch) {
    launchWithTouchLog();
    phone.touchDown(150, 250);
    phone.pressHome();
    EXPECT_FALSE(phone.isFingerDown());
    // The finger was already lifted by the home button, so this adds no Ended after the Cancelled.
    phone.touchUp(150, 250);
    EXPECT_EQ(log->phases(), (std::vector<TouchPhase>{TouchPhase::Began, TouchPhase::Cancelled}));
}

TEST_F(HeadlessHost, TapAndDragReachTheViewAtTheirPointsOnTheVirtualClock) {
    launchWithTouchLog();
    // Taken before the tap and counted from the same start as the log's times, so the Began must
    // carry exactly this time.
    double t0 = fnd::Date::now() - test::kStart;
    phone.tap(110, 220);
    ASSERT_EQ(log->phases(), (std::vector<TouchPhase>{TouchPhase::Began, TouchPhase::Ended}));
    // The view's origin is (100, 200), so the screen point (110, 220) is (10, 20) inside it.
    EXPECT_EQ(log->entries[0].at, (gfx::Point{10, 20}));
    EXPECT_NEAR(log->entries[1].time - log->entries[0].time, 0.05, 1e-6);
    EXPECT_NEAR(log->entries[0].time, t0, 1e-6);

    // Emptied so that the indexes below count from the drag's own Began.
    log->entries.clear();
    phone.drag({110, 210}, {190, 290}, 0.5);
    ASSERT_EQ(log->entries.size(), 32u);  // began, 30 moves at 60 Hz, ended
    EXPECT_EQ(log->entries.front().phase, TouchPhase::Began);
    EXPECT_EQ(log->entries.back().phase, TouchPhase::Ended);
    // Leaves out the first and last entries, which are Began and Ended; each move must come one
    // frame after the entry before it.
    for (size_t i = 1; i + 1 < log->entries.size(); ++i) {
        EXPECT_EQ(log->entries[i].phase, TouchPhase::Moved);
        EXPECT_NEAR(log->entries[i].time - log->entries[i - 1].time, 1.0 / 60.0, 1e-6);
    }
    // Entry 30 is the last move and already stands at the end of the drag: (190 - 100, 290 - 200).
    // The release that follows repeats that point.
    EXPECT_EQ(log->entries[30].at, (gfx::Point{90, 90}));
    EXPECT_EQ(log->entries[31].at, (gfx::Point{90, 90}));
    // Move 15 of 30 is halfway: 10 + 80 × 15 / 30 = 50. The steps are worked out in floating
    // point, hence the tolerance.
    EXPECT_NEAR(log->entries[15].at.x, 50, 1e-3);
}

TEST_F(HeadlessHost, WheelGoesToTheViewUnderThePoint) {
    launchWithTouchLog();
    // The result tells whether a view used the turn; the touch log says yes to every one. The
    // second point lies outside its frame, so only the first turn is recorded.
    EXPECT_TRUE(phone.scroll(150, 250, 0, -40));
    EXPECT_FALSE(phone.scroll(10, 400, 0, 40));  // the window alone does not use it
    EXPECT_EQ(log->wheel, (std::vector<std::pair<float, float>>{{0, -40}}));
}

TEST_F(HeadlessHost, AWheelStrokeIsTurnsSpreadOverItsTimeThatAddUpToTheWholeMove) {
    launchWithTouchLog();
    const fnd::Date start = fnd::Date::now();
    // Three turns share the move of (-100, 10), about -33.33 across each, and the call moves the
    // clock on by the whole 0.2 seconds.
    phone.wheel({150, 250}, -100, 10, 3, 0.2);
    EXPECT_NEAR(fnd::Date::now() - start, 0.2, 1e-6);
    ASSERT_EQ(log->wheel.size(), 3u);
    float dx = 0, dy = 0;
    for (auto [x, y] : log->wheel) {
        EXPECT_NEAR(x, -100.0f / 3, 1e-4);
        dx += x;
        dy += y;
    }
    // The sums matter apart from the single turns: rounding each third must not lose part of the
    // move.
    EXPECT_FLOAT_EQ(dx, -100);
    EXPECT_FLOAT_EQ(dy, 10);
}

TEST_F(HeadlessHost, TurningPostsTheOrientationOnce) {
    launchWithTouchLog();
    std::vector<ui::DeviceOrientation> seen;
    // Only its address is used, as the observer's identity for adding and removing.
    int token = 0;
    fnd::NotificationCenter::defaultCenter().addObserver(&token, ui::kDeviceOrientationDidChangeNotification, nullptr,
                                                         [&](const fnd::Notification&) {
                                                             seen.push_back(ui::Device::currentDevice().orientation());
                                                         });
    phone.turn(ui::DeviceOrientation::LandscapeLeft);
    // Already in this orientation, so nothing is posted and two entries are expected from three
    // calls.
    phone.turn(ui::DeviceOrientation::LandscapeLeft);
    phone.turn(ui::DeviceOrientation::Portrait);
    // The callback refers to a local vector while the centre outlives this test, so it must be
    // removed before the vector goes.
    fnd::NotificationCenter::defaultCenter().removeObserver(&token);
    EXPECT_EQ(seen, (std::vector<ui::DeviceOrientation>{ui::DeviceOrientation::LandscapeLeft,
                                                         ui::DeviceOrientation::Portrait}));
}

TEST_F(HeadlessHost, PicturesShowTheWindowsUnderTheStatusBarAtEitherScale) {
    app->build = [](ui::Window& w) {
        auto blue = std::make_shared<ui::View>(gfx::Rect{100, 100, 50, 50});
        blue->setBackgroundColor(gfx::Color::rgb(0, 0, 1));
        w.addSubview(blue);
    };
    phone.launch(app);
    phone.runFor(0.1);
    expectColor(phone.pixel(10, 100), 1, 0, 0);
    expectColor(phone.pixel(120, 120), 0, 0, 1);
    // The blue view ends at 150 points, which is pixel 300. 149.6 falls in pixel 299, the last
    // blue one, and 150.1 in pixel 300, the first red one.
    expectColor(phone.pixel(149.6f, 149.6f), 0, 0, 1);
    expectColor(phone.pixel(150.1f, 150.1f), 1, 0, 0);
    expectColor(phone.pixel(2, 2), 0, 0, 0);  // the status bar
    // A point off the screen reads as fully transparent, which tells it from the opaque black of
    // the status bar.
    expectColor(phone.pixel(-1, 10), 0, 0, 0, 0);

    ui::Application::shared().setStatusBarHidden(true);
    phone.runFor(0.1);
    expectColor(phone.pixel(2, 2), 1, 0, 0);

    auto path = test::home() / "screen.png";
    ASSERT_TRUE(phone.screenshot(path));
    cairo_surface_t* png = cairo_image_surface_create_from_png(path.c_str());
    ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(cairo_image_surface_get_width(png), 640);
    EXPECT_EQ(cairo_image_surface_get_height(png), 960);
    // Rows are found by the stride, which may be wider than the pixels need. Each pixel is one
    // 32-bit word with alpha in the top byte, then red, green and blue.
    auto at = [&](int x, int y) {
        return reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(png) +
                                                 y * cairo_image_surface_get_stride(png))[x];
    };
    // Image pixels are twice the points: (250, 250) is the point (125, 125) inside the blue view.
    EXPECT_EQ(at(250, 250), 0xff0000ffu);
    EXPECT_EQ(at(20, 20), 0xffff0000u);
    cairo_surface_destroy(png);

    // Capturing starts only now, so the one line counted belongs to the save that fails because
    // its folder does not exist.
    fnd::LogCapture capture;
    EXPECT_FALSE(phone.screenshot(test::home() / "missing" / "screen.png"));
    EXPECT_EQ(capture.lines().size(), 1u);
}

TEST(HeadlessScale, OnePixelAPointAtScaleOne) {
    host::Headless phone(1);
    auto app = std::make_shared<RecordingDelegate>();
    phone.launch(app);
    phone.runFor(0.1);
    const auto& image = phone.render();
    EXPECT_EQ(cairo_image_surface_get_width(image.surface()), 320);
    EXPECT_EQ(cairo_image_surface_get_height(image.surface()), 480);
    expectColor(phone.pixel(300, 470), 1, 0, 0);
}

TEST_F(HeadlessHost, FindsViewsByClassTextAndIdentifierAndTapsThem) {
    std::shared_ptr<ui::Button> button;
    int pressed = 0;
    app->build = [&](ui::Window& w) {
        auto title = std::make_shared<ui::Label>(gfx::Rect{10, 30, 200, 20});
        title->setText("PROMILLE");
        title->setAccessibilityIdentifier("title");
        w.addSubview(title);
        auto group = std::make_shared<ui::View>(gfx::Rect{0, 100, 320, 200});
        w.addSubview(group);
        button = std::make_shared<ui::Button>(gfx::Rect{40, 50, 120, 44});
        button->setTitle("Klar");
        button->addAction([&](fnd::Object*) { ++pressed; }, ui::ControlEventTouchUpInside);
        group->addSubview(button);
    };
    phone.launch(app);
    phone.runFor(0.1);

    EXPECT_EQ(phone.findAll<ui::Window>().size(), 1u);
    // Compares pointers, so it must be this very button and no other.
    EXPECT_EQ(phone.findAll<ui::Button>(), std::vector<std::shared_ptr<ui::Button>>{button});
    // Only a lower bound, since the button's title label may be counted too.
    EXPECT_GE(phone.findAll<ui::Label>().size(), 1u);
    ASSERT_NE(phone.findWithText("PROMILLE"), nullptr);
    EXPECT_EQ(phone.findWithText("PROMILLE"), phone.findWithAccessibilityIdentifier("title"));
    // The button is found by its title, not its title label.
    EXPECT_EQ(phone.findAllWithText("Klar"), std::vector<std::shared_ptr<ui::View>>{button});
    EXPECT_EQ(phone.findWithText("Avbryt"), nullptr);
    EXPECT_EQ(phone.findWithAccessibilityIdentifier("nothing"), nullptr);
    // The group starts at y 100 and the button at y 50 inside it, so it is at 150 on the screen.
    EXPECT_EQ(host::Headless::screenFrame(*button), (gfx::Rect{40, 150, 120, 44}));
    EXPECT_TRUE(host::Headless::isVisible(*button));

    phone.tap(*phone.findWithText("Klar"));
    EXPECT_EQ(pressed, 1);
    // Only the parent is hidden; visibility has to take the ancestors into account.
    button->superview()->setHidden(true);
    EXPECT_FALSE(host::Headless::isVisible(*button));
}

}  // namespace
