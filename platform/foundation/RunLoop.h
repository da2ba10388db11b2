#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/foundation/Date.h"
#include "platform/foundation/Object.h"

namespace fnd {

class Timer;

// What a host offers the run loop while it is idle: wait for input until the deadline
// (or without end when there is none), dispatching whatever arrives.
class EventSource {
public:
    virtual ~EventSource() = default;
    virtual void waitForEvents(std::optional<Date> deadline) = 0;
    // Wakes a wait in progress (e.g. after a signal). Optional.
    virtual void wake() {}
};

// The main thread's run loop. Everything the app does runs from here: timers, delayed
// calls, host events and animation frames. Calls due at the same moment run in the
// order they were scheduled; a call scheduled while another runs never runs inside it.
//
// While the app is in the background the loop is suspended: nothing the app scheduled
// runs (no call, timer firing or frame), only the host's own calls (hostCallAt) do, and
// the clock goes on. On resume whatever fell due meanwhile runs at once, in the order it
// fell due: a delayed call once, a repeating timer once for all its missed firings, and
// animations and scroll motions, which run on the clock, are at their end by the first
// frame (a frame asked for runs at the next tick after the resume).
class RunLoop {
public:
    using Fn = std::function<void()>;
    using CallId = std::uint64_t;
    using FrameHandler = std::function<void(Date)>;

    static constexpr TimeInterval kFrameInterval = 1.0 / 60.0;

    static RunLoop& main();

    // A call at a moment. `target` and `name` only serve cancellation; the call itself
    // decides what to do when its target is gone (see performAfterDelay).
    CallId callAt(Date when, Fn fn, const void* target = nullptr, std::string name = {});
    CallId callAfter(TimeInterval delay, Fn fn, const void* target = nullptr, std::string name = {});
    // Runs at the next turn of the loop, after everything already due.
    CallId post(Fn fn, const void* target = nullptr, std::string name = {});
    // A call of the host's own (a scripted quit, say), which runs also while the loop is
    // suspended. Cancelled like any other.
    CallId hostCallAt(Date when, Fn fn);
    CallId hostCallAfter(TimeInterval delay, Fn fn);
    bool cancel(CallId id);
    // Whether the call is still waiting to run.
    bool isPending(CallId id) const { return calls_.count(id) != 0; }

    // "perform after delay": the target is held weakly and the call is skipped once it is
    // gone. Cancellable by target, and by target and message name.
    CallId performAfterDelay(const std::shared_ptr<Object>& target, std::string name, TimeInterval delay,
                             std::function<void(Object&)> fn);
    void cancelPreviousPerformRequests(const void* target);
    void cancelPreviousPerformRequests(const void* target, std::string_view name);

    // Frames: handlers run, in the order they were added, at each frame tick. Ticks
    // happen on a 60 Hz grid only while someone asks for them: requestFrame() asks for
    // the next one.
    int addFrameHandler(FrameHandler handler);
    void removeFrameHandler(int id);
    void requestFrame();
    bool frameRequested() const { return frameDue_.has_value(); }

    // The earliest moment something is due, if anything is.
    std::optional<Date> nextDeadline() const;
    // Runs everything due at or before the current time. Returns whether anything ran.
    bool runDue();
    // Virtual clock: moves time forward to each due moment in turn and runs what is due
    // there, ending with the clock at `until`. System clock: runs what is due now.
    void runUntil(Date until);
    void runFor(TimeInterval seconds);

    // The app leaves for the background (suspend) and comes back (resume).
    void suspend();
    void resume();
    bool isSuspended() const { return suspended_; }

    // Runs until stop(), waiting on the host's events while idle.
    void run(EventSource& events);
    void stop();
    bool isRunning() const { return running_; }

    // Drops every pending call, timer and frame request and ends a suspension (tests start
    // from a clean loop).
    void reset();

    // Timers are kept by the loop while they are valid.
    void addTimer(const std::shared_ptr<Timer>& timer);
    void removeTimer(const Timer* timer);

private:
    using Queue = std::multimap<std::pair<Date, std::uint64_t>, CallId>;
    struct Call {
        Fn fn;
        const void* target;
        std::string name;
        bool host;
        Queue::iterator slot;
    };

    CallId schedule(Date when, Fn fn, const void* target, std::string name, bool host);
    void erase(std::unordered_map<CallId, Call>::iterator it);
    bool runOne(Date limit);

    // The app's calls, and the host's, each by due time and scheduling order.
    Queue queue_;
    Queue hostQueue_;
    std::unordered_map<CallId, Call> calls_;
    std::uint64_t sequence_ = 0;
    CallId nextId_ = 1;

    std::vector<std::pair<int, FrameHandler>> frameHandlers_;
    int nextFrameHandlerId_ = 1;
    std::optional<Date> frameDue_;
    std::uint64_t frameSequence_ = 0;

    std::unordered_map<const Timer*, std::shared_ptr<Timer>> timers_;

    bool suspended_ = false;
    bool running_ = false;
    bool stopRequested_ = false;
    EventSource* events_ = nullptr;
};

// A run-loop timer. A repeating timer keeps its phase: missed firings collapse into one,
// and fire() runs it now without moving its schedule. The loop keeps the timer until it
// is invalidated; the timer holds its callback, which should hold its target weakly.
class Timer : public std::enable_shared_from_this<Timer> {
public:
    using Callback = std::function<void(Timer&)>;

    static std::shared_ptr<Timer> scheduledTimer(TimeInterval interval, bool repeats, Callback callback,
                                                 RunLoop& loop = RunLoop::main());
    // Calls `fn` on the target while it lives; a timer whose target is gone invalidates
    // itself at its next firing.
    static std::shared_ptr<Timer> scheduledTimer(TimeInterval interval, bool repeats,
                                                 const std::shared_ptr<Object>& target,
                                                 std::function<void(Object&, Timer&)> fn,
                                                 RunLoop& loop = RunLoop::main());

    ~Timer();

    void fire();
    void invalidate();
    bool isValid() const { return valid_; }
    TimeInterval timeInterval() const { return interval_; }
    bool repeats() const { return repeats_; }
    Date fireDate() const { return fireDate_; }

private:
    Timer(TimeInterval interval, bool repeats, Callback callback, RunLoop& loop);
    void schedule();
    void scheduledFire();
    void runCallback();

    TimeInterval interval_;
    bool repeats_;
    Callback callback_;
    RunLoop* loop_;
    Date fireDate_;
    RunLoop::CallId pending_ = 0;
    bool valid_ = true;
};

}  // namespace fnd
