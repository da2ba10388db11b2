// Scroll, interface-file and navigation costs against their frame goals: the counter
// "of_goal" is the measured time as a share of the goal (1 ms for a dragging frame, 2 ms
// for loading a file of 40 objects, 4 ms for the worst frame of a push).
#include <benchmark/benchmark.h>

#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Numbers.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Context.h"
#include "platform/ui/InterfaceLoader.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Window.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

// Runs the main run loop for one 60 Hz frame, which gives timers and animations their turn. Time
// here comes from the virtual clock that main installs, not from the wall clock.
void advanceFrame() { fnd::RunLoop::main().runFor(kFrame); }

// What a ruler's delegate does at every offset: the value under the marker into the label.
class RulerDelegate : public ui::ScrollViewDelegate {
public:
    std::shared_ptr<ui::Label> label;
    void scrollViewDidScroll(ui::ScrollView& s) override {
        // Rounds the offset to the nearest multiple of 10 points, with halves going up, and counts
        // one kilogram down per step. Offset 0 gives floor(-0.5) + 1 = 0 and "220 kg"; offset 5
        // gives 1 and "219 kg"; offset 37 gives floor(3.2) + 1 = 4 and "216 kg".
        int index = fnd::saturatingCast(std::floor((s.contentOffset().x - 5.0f) / 10.0f)) + 1;
        char text[32];
        std::snprintf(text, sizeof text, "%d kg", 220 - index);
        label->setText(text);
    }
};

// Times one frame of a drag over a ruler: delivering the move, which reaches the delegate and
// changes the label, then rendering the whole window and flushing the target. Building the views,
// the first drawing and the start of the drag all happen before the timed loop.
void BM_DraggingRulerFrame50Ticks(benchmark::State& state) {
    // The screen's scale must agree with the scale of 2 given to each context below and with the
    // 640 × 960 target, which holds 320 × 480 points.
    ui::Screen::mainScreen().setScale(2);
    auto window = std::make_shared<ui::Window>();
    window->setBackgroundColor(gfx::Color::white(0.1f));
    window->makeKeyAndVisible();
    auto control = std::make_shared<ui::View>(gfx::Rect(0, 200, 320, 76));
    window->addSubview(control);
    auto label = std::make_shared<ui::Label>(gfx::Rect(30, -28, 260, 64));
    label->setBackgroundColor(gfx::Color::clear());
    label->setTextColor(gfx::Color::whiteColor());
    label->setFont(gfx::Font::systemFont(54));
    label->setTextAlignment(gfx::TextAlignment::Center);
    control->addSubview(label);
    auto scroll = std::make_shared<ui::ScrollView>(gfx::Rect(30, 0, 260, 76));
    scroll->setBounces(false);
    scroll->setShowsHorizontalScrollIndicator(false);
    // The content is 260 + 49 * 50 = 2710 points wide, so the largest offset is 2710 - 260 = 2450.
    // Tick k is centred at 130 + 50k, which puts it in the middle of the 260-point viewport at
    // offset 50k: tick 0 at offset 0 and tick 49 at offset 2450.
    scroll->setContentSize({260 + 49 * 50, 76});
    for (int k = 0; k < 50; ++k) {
        auto tick = std::make_shared<ui::View>(gfx::Rect(130 + k * 50 - 1, 36, 2, 8));
        tick->setBackgroundColor(gfx::Color::white(1, 0.6f));
        scroll->addSubview(tick);
    }
    control->addSubview(scroll);
    auto delegate = std::make_shared<RulerDelegate>();
    delegate->label = label;
    scroll->setDelegate(delegate);

    cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 640, 960);
    {
        // One render outside the timed loop, so that the views' first drawing is not charged to
        // the measured frames.
        gfx::Context warm(target, 2);
        ui::Renderer::render(*window, warm);
    }
    // The finger is down and the drag has begun; each iteration is one frame of it.
    float x = 200;
    // The point (200, 240) lies inside the scroll view, which covers x 30 to 290 and y 200 to 276
    // in the window. The four moves that follow bring x to 180.
    window->sendTouch(ui::TouchPhase::Began, {x, 240});
    for (int i = 0; i < 4; ++i) {
        advanceFrame();
        x -= 5;
        window->sendTouch(ui::TouchPhase::Moved, {x, 240});
    }
    float step = -10;  // one step of the ruler a frame: the number redraws every time
    for (auto _ : state) {
        // The clock step and the choice of the next finger position are kept out of the measured
        // time.
        state.PauseTiming();
        advanceFrame();
        // Turns the finger round just past either limit. Going left, x = 60 still passes the test
        // and becomes 50; the next frame flips the step and returns to 60. On the right it reaches
        // 270 in the same way, so the touch stays within the scroll view.
        if (x < 60 || x > 260) step = -step;
        x += step;
        state.ResumeTiming();
        window->sendTouch(ui::TouchPhase::Moved, {x, 240});
        gfx::Context ctx(target, 2);
        ui::Renderer::render(*window, ctx);
        // Completes any drawing cairo still has pending, so that its cost falls inside the timed
        // part.
        cairo_surface_flush(target);
    }
    window->sendTouch(ui::TouchPhase::Ended, {x, 240});
    // The flags multiply the goal by the iterations, divide by the measured time and invert the
    // result, giving time per iteration over 1 ms. A frame of 250 µs therefore reads 0.25, and
    // values above 1 miss the goal.
    state.counters["of_goal"] = benchmark::Counter(1e-3, benchmark::Counter::kIsIterationInvariantRate |
                                                             benchmark::Counter::kInvert);
    cairo_surface_destroy(target);
    // The main run loop is shared between the benchmarks, so it is reset before the next one uses
    // it.
    fnd::RunLoop::main().reset();
}
BENCHMARK(BM_DraggingRulerFrame50Ticks)->Unit(benchmark::kMicrosecond);

// Builds a root view with 39 children, 13 each of labels, buttons and plain views. The column and
// the class both follow i % 3, so each column holds a single class. For i = 4 the result is a
// button in column 1, row 1, with frame [110, 44, 90, 30]; the last row ends at 448, within the
// root's 460.
std::string fortyObjects() {
    std::string s = R"({"objects": [{"class": "ui::View", "id": "view", "frame": [0, 0, 320, 460],
        "autoresizingMask": 18, "backgroundColor": "#202020", "subviews": [)";
    for (int i = 0; i < 39; ++i) {
        // The comma goes before every child but the first, since JSON allows none after the last.
        if (i) s += ",";
        std::string frame = "[" + std::to_string(10 + (i % 3) * 100) + ", " + std::to_string(10 + (i / 3) * 34) + ", 90, 30]";
        switch (i % 3) {
            case 0:
                s += R"({"class": "ui::Label", "frame": )" + frame +
                     R"(, "text": "Rad )" + std::to_string(i) +
                     R"(", "font": {"system": 14}, "textColor": "white", "backgroundColor": "clear", "textAlignment": "center"})";
                break;
            case 1:
                s += R"({"class": "ui::Button", "frame": )" + frame +
                     R"(, "title": {"normal": "OK", "highlighted": "Ok!"}, "imageEdgeInsets": [0, 8, 0, 0], "tag": )" +
                     std::to_string(i) + "}";
                break;
            default:
                s += R"({"class": "ui::View", "frame": )" + frame +
                     R"(, "backgroundColor": {"white": 1, "alpha": 0.4}, "autoresizingMask": 2, "userInteractionEnabled": false})";
        }
    }
    // Closes the subviews, the root view and the object list, then names an outlet "view" that
    // refers to the root by its id.
    s += "]}], \"outlets\": [{\"name\": \"view\", \"to\": \"view\"}]}";
    return s;
}

void BM_LoadInterfaceFile40Objects(benchmark::State& state) {
    std::string text = fortyObjects();
    auto owner = std::make_shared<ui::ViewController>();
    size_t objects = 0;
    for (auto _ : state) {
        // The text is already in memory, so reading a file is not part of the figure. The local
        // result is released at the end of each iteration, inside the timing.
        auto top = ui::InterfaceLoader::loadTextOrThrow(text, "Forty.json", owner.get());
        // Counts the root and its direct children, 1 + 39 = 40. That is enough because the
        // children have no subviews in the text.
        objects = 1 + top.front()->sharedAs<ui::View>()->subviews().size();
        benchmark::DoNotOptimize(top);
    }
    state.counters["objects"] = double(objects);
    state.counters["of_goal"] = benchmark::Counter(2e-3, benchmark::Counter::kIsIterationInvariantRate |
                                                             benchmark::Counter::kInvert);
}
BENCHMARK(BM_LoadInterfaceFile40Objects)->Unit(benchmark::kMicrosecond);

// A screen of some labels, like the app's screens.
class LabelScreen : public ui::ViewController {
public:
    void viewDidLoad() override {
        view()->setBackgroundColor(gfx::Color::white(0.15f));
        for (int i = 0; i < 12; ++i) {
            auto l = std::make_shared<ui::Label>(gfx::Rect(20, 10 + i * 32, 280, 28));
            l->setText("Rad " + std::to_string(i));
            l->setTextColor(gfx::Color::whiteColor());
            l->setBackgroundColor(gfx::Color::clear());
            view()->addSubview(l);
        }
    }
};

// Measures each frame of an animated push with its own steady clock, because the goal concerns the
// single worst frame and the benchmark's timing only yields an average over whole pushes.
void BM_PushAnimationFramesAtScale2(benchmark::State& state) {
    ui::Screen::mainScreen().setScale(2);
    auto window = std::make_shared<ui::Window>();
    window->makeKeyAndVisible();
    auto nav = std::make_shared<ui::NavigationController>(std::make_shared<LabelScreen>());
    window->setRootViewController(nav);
    cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 640, 960);
    // The first figure covers all frames, the second leaves out the first frame of each push, so a
    // slow first drawing can be told apart from a slow slide.
    double worst = 0, worstSlide = 0;
    std::vector<double> firstFrames;
    long frames = 0;
    for (auto _ : state) {
        nav->pushViewControllerAnimated(std::make_shared<LabelScreen>(), true);
        auto frame = [&](bool first) {
            // The interval covers the run loop's work, the rendering and the flush. The push call
            // itself comes before it and counts only towards the benchmark's own time.
            auto t0 = std::chrono::steady_clock::now();
            advanceFrame();
            gfx::Context ctx(target, 2);
            ui::Renderer::render(*window, ctx);
            cairo_surface_flush(target);
            double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
            worst = std::max(worst, ms);
            if (!first) worstSlide = std::max(worstSlide, ms);
            if (first) firstFrames.push_back(ms);
            ++frames;
        };
        frame(true);  // the frame of the push itself: the new screen's first drawing
        while (nav->isInTransition()) frame(false);
        state.PauseTiming();
        // Goes back to the root screen without animation and untimed, so that each push starts
        // from the same stack.
        nav->popViewControllerAnimated(false);
        state.ResumeTiming();
    }
    state.counters["frames_per_push"] = double(frames) / double(state.iterations());
    state.counters["worst_frame_ms"] = worst;
    state.counters["worst_slide_frame_ms"] = worstSlide;
    std::sort(firstFrames.begin(), firstFrames.end());
    // Takes the element at size / 2 of the sorted times, which for an even count is the upper of
    // the two middle ones: index 2 of 4.
    if (!firstFrames.empty()) state.counters["median_first_frame_ms"] = firstFrames[firstFrames.size() / 2];
    // A plain ratio to the 4 ms goal, first frames included: a worst frame of 3 ms gives 0.75.
    state.counters["of_goal"] = worst / 4.0;
    cairo_surface_destroy(target);
    fnd::RunLoop::main().reset();
}
BENCHMARK(BM_PushAnimationFramesAtScale2)->Unit(benchmark::kMillisecond);

}  // namespace

// A main of its own, because the resource path and the clock must be set before any benchmark
// runs.
int main(int argc, char** argv) {
    fnd::Bundle::main().setResourcesPath(NYKTER_SOURCE_RESOURCES);
    fnd::setCurrentClock(std::make_shared<fnd::VirtualClock>(fnd::Date(820497600.0)));
    ::benchmark::Initialize(&argc, argv);
    if (::benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    ::benchmark::RunSpecifiedBenchmarks();
    ::benchmark::Shutdown();
    return 0;
}
