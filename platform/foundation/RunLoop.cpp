#include "platform/foundation/RunLoop.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/Clock.h"

namespace fnd {

RunLoop& RunLoop::main() {
    static RunLoop loop;
    return loop;
}

RunLoop::CallId RunLoop::callAt(Date when, Fn fn, const void* target, std::string name) {
    CallId id = nextId_++;
    auto slot = queue_.emplace(std::make_pair(when, sequence_++), id);
    calls_.emplace(id, Call{std::move(fn), target, std::move(name), slot});
    if (events_) events_->wake();
    return id;
}

RunLoop::CallId RunLoop::callAfter(TimeInterval delay, Fn fn, const void* target, std::string name) {
    return callAt(Date::now() + std::max(0.0, delay), std::move(fn), target, std::move(name));
}

RunLoop::CallId RunLoop::post(Fn fn, const void* target, std::string name) {
    return callAt(Date::now(), std::move(fn), target, std::move(name));
}

bool RunLoop::cancel(CallId id) {
    auto it = calls_.find(id);
    if (it == calls_.end()) return false;
    queue_.erase(it->second.slot);
    calls_.erase(it);
    return true;
}

RunLoop::CallId RunLoop::performAfterDelay(const std::shared_ptr<Object>& target, std::string name,
                                           TimeInterval delay, std::function<void(Object&)> fn) {
    std::weak_ptr<Object> weak = target;
    return callAfter(
        delay,
        [weak, fn = std::move(fn)] {
            if (auto strong = weak.lock()) fn(*strong);
        },
        target.get(), std::move(name));
}

void RunLoop::cancelPreviousPerformRequests(const void* target) {
    for (auto it = calls_.begin(); it != calls_.end();) {
        if (it->second.target == target) {
            queue_.erase(it->second.slot);
            it = calls_.erase(it);
        } else {
            ++it;
        }
    }
}

void RunLoop::cancelPreviousPerformRequests(const void* target, std::string_view name) {
    for (auto it = calls_.begin(); it != calls_.end();) {
        if (it->second.target == target && it->second.name == name) {
            queue_.erase(it->second.slot);
            it = calls_.erase(it);
        } else {
            ++it;
        }
    }
}

int RunLoop::addFrameHandler(FrameHandler handler) {
    int id = nextFrameHandlerId_++;
    frameHandlers_.emplace_back(id, std::move(handler));
    return id;
}

void RunLoop::removeFrameHandler(int id) {
    std::erase_if(frameHandlers_, [id](const auto& h) { return h.first == id; });
}

void RunLoop::requestFrame() {
    if (frameDue_) return;
    // The next point of a 60 Hz grid anchored at the reference date, strictly after now.
    double now = Date::now().timeIntervalSinceReferenceDate();
    double k = std::floor(now / kFrameInterval) + 1.0;
    double at = k * kFrameInterval;
    if (at <= now) at = (k + 1.0) * kFrameInterval;
    frameDue_ = Date(at);
    frameSequence_ = sequence_++;
    if (events_) events_->wake();
}

std::optional<Date> RunLoop::nextDeadline() const {
    std::optional<Date> next;
    if (!queue_.empty()) next = queue_.begin()->first.first;
    if (frameDue_ && (!next || *frameDue_ < *next)) next = frameDue_;
    return next;
}

// Runs the single earliest item due at or before `limit`, the frame tick taking its turn
// by the order in which it was requested.
bool RunLoop::runOne(Date limit) {
    bool callReady = !queue_.empty() && queue_.begin()->first.first <= limit;
    bool frameReady = frameDue_ && *frameDue_ <= limit;
    if (!callReady && !frameReady) return false;

    bool runFrame = frameReady;
    if (callReady && frameReady) {
        auto key = queue_.begin()->first;
        runFrame = std::make_pair(*frameDue_, frameSequence_) < key;
    }

    if (runFrame) {
        Date at = *frameDue_;
        frameDue_.reset();
        if (auto* vc = currentVirtualClock(); vc && vc->now() < at) vc->set(at);
        // Copy: a handler may add or remove handlers.
        auto handlers = frameHandlers_;
        for (auto& [id, h] : handlers) {
            if (std::any_of(frameHandlers_.begin(), frameHandlers_.end(), [id = id](auto& x) { return x.first == id; }))
                h(at);
        }
        return true;
    }

    auto slot = queue_.begin();
    Date at = slot->first.first;
    CallId id = slot->second;
    auto it = calls_.find(id);
    Fn fn = std::move(it->second.fn);
    queue_.erase(slot);
    calls_.erase(it);
    if (auto* vc = currentVirtualClock(); vc && vc->now() < at) vc->set(at);
    fn();
    return true;
}

bool RunLoop::runDue() {
    bool ran = false;
    // Items scheduled for "now" by a running item run after it, in this same pass.
    while (runOne(Date::now())) ran = true;
    return ran;
}

void RunLoop::runUntil(Date until) {
    auto* vc = currentVirtualClock();
    if (!vc) {
        runDue();
        return;
    }
    while (runOne(until)) {
    }
    if (vc->now() < until) vc->set(until);
}

void RunLoop::runFor(TimeInterval seconds) { runUntil(Date::now() + seconds); }

void RunLoop::run(EventSource& events) {
    running_ = true;
    stopRequested_ = false;
    events_ = &events;
    while (!stopRequested_) {
        runDue();
        if (stopRequested_) break;
        events.waitForEvents(nextDeadline());
    }
    events_ = nullptr;
    running_ = false;
}

void RunLoop::stop() {
    stopRequested_ = true;
    if (events_) events_->wake();
}

void RunLoop::reset() {
    queue_.clear();
    calls_.clear();
    frameDue_.reset();
    auto timers = std::move(timers_);
    timers_.clear();
    for (auto& [ptr, t] : timers) t->invalidate();
}

void RunLoop::addTimer(const std::shared_ptr<Timer>& timer) { timers_[timer.get()] = timer; }

void RunLoop::removeTimer(const Timer* timer) { timers_.erase(timer); }

// ---- Timer

Timer::Timer(TimeInterval interval, bool repeats, Callback callback, RunLoop& loop)
    // Like the original platform, a non-positive interval is taken as 0.1 ms.
    : interval_(interval > 0.0 ? interval : 0.0001), repeats_(repeats), callback_(std::move(callback)), loop_(&loop) {}

Timer::~Timer() = default;

std::shared_ptr<Timer> Timer::scheduledTimer(TimeInterval interval, bool repeats, Callback callback, RunLoop& loop) {
    std::shared_ptr<Timer> t(new Timer(interval, repeats, std::move(callback), loop));
    t->fireDate_ = Date::now() + t->interval_;
    loop.addTimer(t);
    t->schedule();
    return t;
}

std::shared_ptr<Timer> Timer::scheduledTimer(TimeInterval interval, bool repeats,
                                             const std::shared_ptr<Object>& target,
                                             std::function<void(Object&, Timer&)> fn, RunLoop& loop) {
    std::weak_ptr<Object> weak = target;
    return scheduledTimer(
        interval, repeats,
        [weak, fn = std::move(fn)](Timer& t) {
            if (auto strong = weak.lock())
                fn(*strong, t);
            else
                t.invalidate();
        },
        loop);
}

void Timer::schedule() {
    std::weak_ptr<Timer> weak = weak_from_this();
    pending_ = loop_->callAt(fireDate_, [weak] {
        if (auto t = weak.lock()) t->scheduledFire();
    }, this, "timer");
}

void Timer::scheduledFire() {
    pending_ = 0;
    if (!valid_) return;
    auto keep = shared_from_this();
    if (repeats_) {
        // Keep the phase; firings missed while the loop was busy collapse into one.
        Date now = Date::now();
        Date next = fireDate_ + interval_;
        if (next <= now) {
            double missed = std::floor((now - fireDate_) / interval_);
            next = fireDate_ + (missed + 1.0) * interval_;
            // The division can round one step short when the loop wakes on a firing
            // moment; that moment is the one being fired now, not the next.
            if (next <= now) next = fireDate_ + (missed + 2.0) * interval_;
        }
        fireDate_ = next;
        schedule();
    }
    runCallback();
    if (!repeats_) invalidate();
}

void Timer::fire() {
    if (!valid_) return;
    auto keep = shared_from_this();
    runCallback();
    if (!repeats_) invalidate();
}

void Timer::runCallback() {
    // The callback may invalidate the timer; its captures must outlive the call.
    auto cb = callback_;
    cb(*this);
}

void Timer::invalidate() {
    if (!valid_) return;
    valid_ = false;
    if (pending_) loop_->cancel(pending_);
    pending_ = 0;
    // The callback may hold the last reference to things that refer back to us.
    callback_ = nullptr;
    auto self = weak_from_this().lock();  // removeTimer may drop the loop's reference
    loop_->removeTimer(this);
}

}  // namespace fnd
