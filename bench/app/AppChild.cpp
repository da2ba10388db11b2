#include "bench/app/AppChild.h"

#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "app/AppDelegate.h"
#include "app/ApplicationMain.h"
#include "bench/app/ChildProcess.h"
#include "platform/foundation/AppFolders.h"
#include "platform/foundation/Bundle.h"
#include "platform/audio/OpenALOutput.h"
#include "platform/foundation/RunLoop.h"
#include "platform/host/Headless.h"
#include "platform/host/ScreenImage.h"
#include "model/User.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"
#include "tools/gallery/Tour.h"

namespace bench {

namespace {

void print(const char* name, long long value) {
    std::printf("%s %lld\n", name, value);
    std::fflush(stdout);
}

// Launch, and the first frame drawn: what the window would show first.
int launchToFirstFrame() {
    print("main_ns", monotonicNs());
    host::Headless phone(2);
    auto delegate = delegateFromMainInterface();
    phone.launch(delegate);
    print("launched_ns", monotonicNs());
    phone.render();
    print("first_frame_ns", monotonicNs());
    _exit(0);
}

// Launch and a few seconds of use, frame by frame: the splash opens and goes, so the
// caches hold what a later launch finds there.
int launchAndSettle() {
    host::Headless phone(2);
    auto delegate = delegateFromMainInterface();
    phone.launch(delegate);
    for (int frame = 0; frame < 180; ++frame) {
        phone.render();
        phone.runFor(1.0 / 60.0);
    }
    phone.render();
    _exit(0);
}

// User and system time of the whole process (every thread: the sound mixer too).
long long cpuNs() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (static_cast<long long>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000000LL + usage.ru_utime.tv_usec +
            usage.ru_stime.tv_usec) *
           1000LL;
}

constexpr double kSettle = 3.0;  // the splash and the root container's re-selections are over
constexpr double kIdle = 10.0;

// The phone lies on the table with the per-mille screen up, on the virtual clock: 10 s of
// the app's time run as fast as they can, each frame composited as the desktop shows it.
int idleOnVirtualTime() {
    host::Headless phone(2);
    int presenter = ui::Renderer::addPresenter([&] { phone.render(); });
    phone.launch(delegateFromMainInterface());
    phone.runFor(kSettle);
    const long long before = cpuNs();
    phone.runFor(kIdle);
    print("cpu_ns", cpuNs() - before);
    ui::Renderer::removePresenter(presenter);
    _exit(0);
}

// Waits for the next deadline the way the desktop does when no input comes: asleep.
class Sleeper final : public fnd::EventSource {
public:
    void waitForEvents(std::optional<fnd::Date> deadline) override {
        double seconds = deadline ? *deadline - fnd::Date::now() : 1.0;
        if (!(seconds > 0)) return;
        timespec ts{static_cast<time_t>(seconds), static_cast<long>((seconds - static_cast<double>(static_cast<time_t>(seconds))) * 1e9)};
        nanosleep(&ts, nullptr);
    }
};

// The same on the system clock: the desktop's loop without its window, 10 s of real time.
int idleOnRealTime() {
    ui::Application::shared().reset();
    ui::Device::currentDevice().reset();
    ui::Screen::mainScreen().setScale(2);
    host::ScreenImage screen(2);
    ui::Renderer::addPresenter([&] { screen.draw(); });
    auto& app = ui::Application::shared();
    app.setDelegate(delegateFromMainInterface());
    app.launch();
    ui::Renderer::setNeedsFrame();
    auto& loop = fnd::RunLoop::main();
    long long before = 0;
    loop.hostCallAfter(kSettle, [&] { before = cpuNs(); });
    loop.hostCallAfter(kSettle + kIdle, [&] {
        print("cpu_ns", cpuNs() - before);
        loop.stop();
    });
    Sleeper sleeper;
    loop.run(sleeper);
    _exit(0);
}

// The baseline: OpenAL's null device left running with nothing to play, as the player kept
// it before it learnt to pause.
int deviceLeftRunning() {
    auto output = audio::OpenALOutput::open();
    if (!output) return 1;
    const long long before = cpuNs();
    timespec ts{static_cast<time_t>(kIdle), 0};
    nanosleep(&ts, nullptr);
    print("cpu_ns", cpuNs() - before);
    _exit(0);
}

}  // namespace

int childMain(int argc, char** argv) {
    if (argc < 3) return 2;
    const std::string mode = argv[0];
    fnd::AppFolders::setHome(argv[1]);
    fnd::Bundle::main().setResourcesPath(argv[2]);
    if (mode == "launch") return launchToFirstFrame();
    if (mode == "settle") return launchAndSettle();
    if (mode == "idle-virtual") return idleOnVirtualTime();
    if (mode == "tour") {
        // Every screen and the states that matter, as the screen gallery takes them.
        gallery::TourOptions options;
        options.workFolder = argv[1];
        gallery::tour(options, [](const gallery::Shot&) {});
        _exit(0);
    }
    if (mode == "idle-real") return idleOnRealTime();
    if (mode == "device-running") return deviceLeftRunning();
    return 2;
}

}  // namespace bench
