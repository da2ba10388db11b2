/*
 * Joins SDL's event queue to the run loop and turns termination signals into queued events. The
 * loop's thread sleeps in SDL; other threads rouse it by pushing an event, and a flag keeps
 * repeated wake-ups down to one in the queue. A signal travels as a byte through a pipe to a
 * watcher thread, which pushes the terminate event that the handler later receives. The source
 * must outlive its watcher, which holds a reference to it.
 */
#include "platform/host/SdlEventSource.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <cmath>
#include <csignal>
#include <string>

#include "platform/foundation/Log.h"
#include "platform/foundation/Numbers.h"

namespace host {

namespace {
constexpr int kBatch = 256;
}  // namespace

SdlEventSource::SdlEventSource(Handler handler)
    : handler_(std::move(handler)), mainThread_(std::this_thread::get_id()) {
    // Asks for two consecutive type numbers, the second being first + 1.
    Uint32 first = SDL_RegisterEvents(2);
    if (first == static_cast<Uint32>(-1)) {
        fnd::logLine(std::string("cannot register host events: ") + SDL_GetError());
        // Fall back on a plain user event for both; the event's code tells them apart.
        wakeType_ = terminateType_ = SDL_USEREVENT;
    } else {
        wakeType_ = first;
        terminateType_ = first + 1;
    }
}

SdlEventSource::~SdlEventSource() = default;

int SdlEventSource::timeoutFor(std::optional<fnd::Date> deadline, fnd::Date now) {
    if (!deadline) return -1;
    // Rounded up: 4.2 ms left waits 5, where 4 would wake the loop before its call is due.
    double ms = std::ceil((*deadline - now) * 1000.0);
    if (!(ms > 0)) return 0;
    return fnd::saturatingCast<int>(ms);
}

void SdlEventSource::waitForEvents(std::optional<fnd::Date> deadline) {
    SDL_Event event;
    int timeout = timeoutFor(deadline, fnd::Date::now());
    int got = timeout < 0 ? SDL_WaitEvent(&event) : SDL_WaitEventTimeout(&event, timeout);
    // A bounded batch: a mouse that never rests must not keep the loop from its timers
    // and frames.
    for (int handled = 0; got && handled < kBatch; ++handled) {
        bool ours = event.type == wakeType_ && event.user.code == 0;
        if (ours) {
            wakePending_ = false;
        } else if (handler_) {
            handler_(event);
        }
        // No poll after the last permitted event: it would take one more off the queue and then
        // drop it.
        if (handled + 1 < kBatch) got = SDL_PollEvent(&event);
    }
}

void SdlEventSource::wake() {
    if (std::this_thread::get_id() == mainThread_) return;
    // If a wake-up is already queued, it serves this caller too. A failed push clears the flag, or
    // later calls would find it set and never push.
    if (wakePending_.exchange(true)) return;
    SDL_Event event{};
    event.type = wakeType_;
    event.user.code = 0;
    if (SDL_PushEvent(&event) <= 0) wakePending_ = false;
}

void SdlEventSource::requestTerminate() {
    SDL_Event event{};
    event.type = terminateType_;
    event.user.code = 1;
    SDL_PushEvent(&event);
}

// ---- SignalWatcher

namespace {

// Global because a signal handler gets no object; -1 means nobody is watching.
int gSignalPipe[2] = {-1, -1};
struct sigaction gPreviousInt, gPreviousTerm;

extern "C" void onTerminateSignal(int sig) {
    // The write may change errno, which the interrupted code may be about to read.
    int saved = errno;
    unsigned char byte = static_cast<unsigned char>(sig);
    if (gSignalPipe[1] >= 0) {
        ssize_t n = write(gSignalPipe[1], &byte, 1);
        (void)n;
    }
    errno = saved;
}

// Cannot be mistaken for a signal, since signal numbers start at 1.
constexpr unsigned char kStopByte = 0;

}  // namespace

SignalWatcher::SignalWatcher(SdlEventSource& source) : source_(source) {
    // The pipe serves one watcher at a time. A second leaves watching_ false, so its destructor
    // does not touch the first one's pipe or handlers.
    if (gSignalPipe[0] >= 0) {
        fnd::logLine("signals are already being watched");
        return;
    }
    // Non-blocking, so a full pipe cannot hang the signal handler; close-on-exec keeps both ends
    // out of programs started later.
    if (pipe2(gSignalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        fnd::logLine(std::string("cannot watch signals: ") + std::strerror(errno));
        gSignalPipe[0] = gSignalPipe[1] = -1;
        return;
    }
    int readEnd = gSignalPipe[0];
    thread_ = std::thread([this, readEnd] {
        for (;;) {
            pollfd p{readEnd, POLLIN, 0};
            if (poll(&p, 1, -1) < 0) {
                if (errno == EINTR) continue;
                return;
            }
            unsigned char byte = kStopByte;
            ssize_t n = read(readEnd, &byte, 1);
            if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
            if (n <= 0 || byte == kStopByte) return;
            source_.requestTerminate();
        }
    });
    // The handlers go in last, when the pipe and its reader are ready.
    struct sigaction action {};
    action.sa_handler = onTerminateSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, &gPreviousInt);
    sigaction(SIGTERM, &action, &gPreviousTerm);
    watching_ = true;
}

SignalWatcher::~SignalWatcher() {
    if (!watching_) return;
    // Order matters: restore the handlers so no new signal uses the pipe, stop and join the
    // reader, and only then close the ends it was polling.
    sigaction(SIGINT, &gPreviousInt, nullptr);
    sigaction(SIGTERM, &gPreviousTerm, nullptr);
    unsigned char stop = kStopByte;
    ssize_t n = write(gSignalPipe[1], &stop, 1);
    (void)n;
    if (thread_.joinable()) thread_.join();
    close(gSignalPipe[0]);
    close(gSignalPipe[1]);
    gSignalPipe[0] = gSignalPipe[1] = -1;
}

}  // namespace host
