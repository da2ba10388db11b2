// Frames of the app's transitions on the headless host at scale 2, timed as the desktop
// shows them: a frame is the renderer's work (layout, drawing of what is marked) and the
// picture composited from the layer caches; the upload to a window is left out. Each
// figure is given with its goal from the same run as "of_goal" (figure / goal): 4 ms for
// a frame, 16 ms from lifting the finger to the first frame of what the tap opens. The
// bundle is the program's, its pictures rendered ahead by the build: a frame draws no
// picture that the program would have found drawn.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "bench/support/BenchEntities.h"
#include "app/ApplicationMain.h"
#include "graph/HistoryController.h"
#include "graph/HistoryGraphController.h"
#include "kit/WindowOverlay.h"
#include "model/BACCalculator.h"
#include "model/Drink.h"
#include "model/User.h"
#include "platform/foundation/AppFolders.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/host/Headless.h"
#include "platform/host/ScreenImage.h"
#include "platform/store/CoreData.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "screens/AddDrinkController.h"
#include "screens/DrinkController.h"
#include "shell/TabBarController.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kFrameGoalMs = 4.0;
constexpr double kTapGoalMs = 16.0;
constexpr double kFrame = 1.0 / 60.0;
constexpr double kHour = 3600.0;
const fnd::Date kNow{820497600.0};  // a Friday noon

double msSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

// Times every frame: a frame handler added before the renderer's marks its start, a
// presenter after the renderer's work composites the screen and marks its end.
struct FrameTimer {
    Clock::time_point start;
    std::optional<Clock::time_point> lifted;  // the finger's lift, until the next frame
    bool recording = false;
    std::vector<double> frames, tapToFirst, firstFrames;
    std::unique_ptr<host::ScreenImage> image;

    void install() {
        fnd::RunLoop::main().addFrameHandler([this](fnd::Date) { start = Clock::now(); });
        ui::Renderer::addPresenter([this] {
            if (image) image->draw();
            double ms = msSince(start);
            if (recording) frames.push_back(ms);
            if (lifted) {
                tapToFirst.push_back(msSince(*lifted));
                firstFrames.push_back(ms);
                lifted.reset();
            }
        });
    }
};

FrameTimer& timer() {
    static FrameTimer t;
    return t;
}

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    size_t i = std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5));
    return v[i];
}

// The app launched on a fresh home, past its first start, with archived periods of an
// evening's drinks each.
class Phone {
public:
    explicit Phone(int periods) {
        home_ = std::filesystem::temp_directory_path() / ("nykter-bench-" + std::to_string(::getpid()));
        std::filesystem::remove_all(home_);
        std::filesystem::create_directories(home_);
        fnd::AppFolders::setHome(home_);
        clock_ = std::make_shared<fnd::VirtualClock>(kNow);
        fnd::setCurrentClock(clock_);
        store::closeDefaultStore();
        fnd::UserDefaults::resetStandardForTesting();
        WindowOverlay::resetSingleton();
        auto& d = fnd::UserDefaults::standard();
        d.setBool(AppDelegate::kHasSeenWarningKey, true);
        bench::storeMansProfile();
        d.synchronize();
        store::setupDefaultStore();
        for (int p = 0; p < periods; ++p) {
            fnd::Date evening = kNow - (p + 2) * 24 * kHour + 7 * kHour + 13 * 60;
            auto user = bench::makeMan(evening);
            user->setActive(false);
            for (int k = 0; k < 8; ++k)
                bench::addDrink(user, evening + k * 0.6 * kHour, k % 5, k % 2 ? 33.0f : 15.0f, k % 2 ? 0.05f : 0.12f);
            BACCalculator::updateSessionsUsingDrinkAlterationDate(user, fnd::Date::distantPast());
        }
        store::saveDefaultContext();
        store::closeDefaultStore();

        host_ = std::make_unique<host::Headless>(2);
        delegate_ = std::dynamic_pointer_cast<AppDelegate>(delegateFromMainInterface());
        host_->launch(delegate_);
        host_->runFor(2.5);
        timer().image = std::make_unique<host::ScreenImage>(2);
        // The desktop's picture has been drawn at every frame since the launch: a first draw
        // here keeps the paging-in of a fresh picture's memory out of the first timed frame.
        timer().image->draw();
    }
    ~Phone() {
        timer().image.reset();
        host_.reset();
        delegate_.reset();
        WindowOverlay::resetSingleton();
        store::closeDefaultStore();
        fnd::RunLoop::main().reset();
        std::filesystem::remove_all(home_);
    }

    host::Headless& host() { return *host_; }
    TabBarController& tabs() { return *delegate_->tabBarController(); }
    ui::NavigationController* stack() {
        return dynamic_cast<ui::NavigationController*>(tabs().selectedViewController());
    }
    void tapTab(int index) {
        host_->tap(40.0f + 80.0f * static_cast<float>(index), 455.0f);
        host_->runFor(1.0);
    }
    // A finger down and up; the lift is where the time to the first frame starts.
    void tap(gfx::Point at) {
        host_->touchDown(at);
        host_->runFor(0.05);
        timer().lifted = Clock::now();
        host_->touchUp(at);
    }
    // Frames until the selected stack has no slide running and `seconds` have passed.
    void runFramesFor(double seconds) {
        for (double t = 0; t < seconds || (stack() && stack()->isInTransition()); t += kFrame) host_->runFor(kFrame);
    }

private:
    std::filesystem::path home_;
    std::shared_ptr<fnd::VirtualClock> clock_;
    std::shared_ptr<AppDelegate> delegate_;
    std::unique_ptr<host::Headless> host_;
};

void report(benchmark::State& state, bool withTap) {
    auto& t = timer();
    double worst = t.frames.empty() ? 0 : *std::max_element(t.frames.begin(), t.frames.end());
    state.counters["worst_frame_ms"] = worst;
    state.counters["p90_frame_ms"] = percentile(t.frames, 0.9);
    state.counters["median_frame_ms"] = percentile(t.frames, 0.5);
    state.counters["frame_goal_ms"] = kFrameGoalMs;
    state.counters["of_goal"] = worst / kFrameGoalMs;
    if (withTap) {
        double tap = percentile(t.tapToFirst, 0.5);
        state.counters["tap_to_first_frame_ms"] = tap;
        state.counters["first_frame_ms"] = percentile(t.firstFrames, 0.5);
        state.counters["tap_goal_ms"] = kTapGoalMs;
        state.counters["tap_of_goal"] = tap / kTapGoalMs;
    }
    state.counters["frames"] = static_cast<double>(t.frames.size());
}

void resetTimer() {
    auto& t = timer();
    t.frames.clear();
    t.tapToFirst.clear();
    t.firstFrames.clear();
    t.lifted.reset();
    t.recording = false;
}

// A row of the history list opens that period's graph.
void BM_HistoryGraphPush(benchmark::State& state) {
    Phone phone(3);
    phone.tapTab(1);
    auto* history = dynamic_cast<HistoryController*>(phone.stack()->topViewController());
    if (!history || history->tableView()->visibleCells().empty()) {
        state.SkipWithError("no history rows");
        return;
    }
    resetTimer();
    for (auto _ : state) {
        auto* cell = history->tableView()->visibleCells().front();
        gfx::Rect f = host::Headless::screenFrame(*cell);
        timer().recording = true;
        phone.tap({f.midX(), f.midY()});
        phone.runFramesFor(0.5);
        timer().recording = false;
        state.PauseTiming();
        if (!dynamic_cast<HistoryGraphController*>(phone.stack()->topViewController()))
            state.SkipWithError("the row opened no graph");
        phone.stack()->popViewControllerAnimated(false);
        phone.host().runFor(1.0);
        state.ResumeTiming();
    }
    report(state, true);
}
BENCHMARK(BM_HistoryGraphPush)->Unit(benchmark::kMillisecond)->Iterations(15);

// The add button: the per-mille screen's parts close in 0.7 s, then the editor slides in.
void BM_AddDrinkRoad(benchmark::State& state) {
    Phone phone(3);
    auto button = phone.host().findWithAccessibilityIdentifier("addDrinkButton");
    if (!button) {
        state.SkipWithError("no add button");
        return;
    }
    resetTimer();
    for (auto _ : state) {
        gfx::Rect f = host::Headless::screenFrame(*button);
        timer().recording = true;
        phone.tap({f.midX(), f.midY()});
        timer().lifted.reset();
        phone.runFramesFor(1.2);
        timer().recording = false;
        state.PauseTiming();
        auto* editor = dynamic_cast<AddDrinkController*>(phone.stack()->topViewController());
        if (!editor) {
            state.SkipWithError("the add button opened no editor");
            break;
        }
        // Thrown away: the screen comes back and its parts open again.
        phone.host().tap(*editor->abortButton());
        phone.host().runFor(2.5);
        state.ResumeTiming();
    }
    report(state, false);
}
BENCHMARK(BM_AddDrinkRoad)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
    setenv("ALSOFT_DRIVERS", "null", 0);
    fnd::Bundle::main().setResourcesPath(NYKTER_BUILD_RESOURCES);
    fnd::setCurrentClock(std::make_shared<fnd::VirtualClock>(kNow));
    // Before anything asks for a frame, so that its start is marked ahead of the renderer.
    timer().install();
    ::benchmark::Initialize(&argc, argv);
    if (::benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    ::benchmark::RunSpecifiedBenchmarks();
    ::benchmark::Shutdown();
    return 0;
}
