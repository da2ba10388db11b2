#include "bench/app/AppChild.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/AppDelegate.h"
#include "app/ApplicationMain.h"
#include "bench/app/ChildProcess.h"
#include "platform/foundation/AppFolders.h"
#include "platform/foundation/Bundle.h"
#include "platform/host/Headless.h"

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

}  // namespace

int childMain(int argc, char** argv) {
    if (argc < 3) return 2;
    const std::string mode = argv[0];
    fnd::AppFolders::setHome(argv[1]);
    fnd::Bundle::main().setResourcesPath(argv[2]);
    if (mode == "launch") return launchToFirstFrame();
    if (mode == "settle") return launchAndSettle();
    return 2;
}

}  // namespace bench
