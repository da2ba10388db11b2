#pragma once

#include <SDL.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <thread>

#include "platform/foundation/Date.h"
#include "platform/foundation/RunLoop.h"

namespace host {

// The desktop's side of the run loop: while the app is idle it sleeps in SDL until the
// loop's next deadline or the next input, so an idle app uses no CPU. Needs SDL's video
// (or events) subsystem to be initialised for as long as it lives.
class SdlEventSource final : public fnd::EventSource {
public:
    using Handler = std::function<void(const SDL_Event&)>;

    explicit SdlEventSource(Handler handler);
    ~SdlEventSource() override;
    SdlEventSource(const SdlEventSource&) = delete;
    SdlEventSource& operator=(const SdlEventSource&) = delete;

    // Waits for the first event or the deadline, then hands every queued event to the
    // handler (except our own wake-ups).
    void waitForEvents(std::optional<fnd::Date> deadline) override;
    // Safe from any thread. The main thread never needs it: it only runs while it is not
    // waiting, and the loop reads its deadline afresh before each wait.
    void wake() override;
    // Safe from any thread: the handler receives an event of terminateEventType().
    void requestTerminate();

    std::uint32_t terminateEventType() const { return terminateType_; }

    // Milliseconds to wait for a deadline, -1 for none; never early, so a wait that ends
    // finds its call due.
    static int timeoutFor(std::optional<fnd::Date> deadline, fnd::Date now);

private:
    Handler handler_;
    std::uint32_t wakeType_ = 0;
    std::uint32_t terminateType_ = 0;
    std::thread::id mainThread_;
    std::atomic<bool> wakePending_{false};
};

// SIGINT and SIGTERM end the app the way closing its window does: the source's handler
// receives a terminate event on the main thread. A small thread turns the signal into
// that event, since nothing but a few system calls may run inside a signal handler.
// Restores the previous signal handlers when it goes.
class SignalWatcher {
public:
    explicit SignalWatcher(SdlEventSource& source);
    ~SignalWatcher();
    SignalWatcher(const SignalWatcher&) = delete;
    SignalWatcher& operator=(const SignalWatcher&) = delete;

    bool isWatching() const { return watching_; }

private:
    SdlEventSource& source_;
    std::thread thread_;
    bool watching_ = false;
};

}  // namespace host
