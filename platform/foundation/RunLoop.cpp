#include "platform/foundation/RunLoop.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/Clock.h"

namespace fnd {

RunLoop& RunLoop::main() {
    static RunLoop loop;
    return loop;
}

RunLoop::CallId RunLoop::schedule(Date when, Fn fn, const void* target, std::string name, bool host) {
    CallId id = nextId_++;
    auto slot = (host ? hostQueue_ : queue_).emplace(std::make_pair(when, sequence_++), id);
    calls_.emplace(id, Call{std::move(fn), target, std::move(name), host, slot});
    if (events_) events_->wake();
    return id;
}

RunLoop::CallId RunLoop::callAt(Date when, Fn fn, const void* target, std::string name) {
    return schedule(when, std::move(fn), target, std::move(name), false);
}

RunLoop::CallId RunLoop::callAfter(TimeInterval delay, Fn fn, const void* target, std::string name) {
    return callAt(Date::now() + std::max(0.0, delay), std::move(fn), target, std::move(name));
}

RunLoop::CallId RunLoop::post(Fn fn, const void* target, std::string name) {
    return callAt(Date::now(), std::move(fn), target, std::move(name));
}

RunLoop::CallId RunLoop::hostCallAt(Date when, Fn fn) { return schedule(when, std::move(fn), nullptr, {}, true); }

RunLoop::CallId RunLoop::hostCallAfter(TimeInterval delay, Fn fn) {
    return hostCallAt(Date::now() + std::max(0.0, delay), std::move(fn));
}

void RunLoop::erase(std::unordered_map<CallId, Call>::iterator it) {
    (it->second.host ? hostQueue_ : queue_).erase(it->second.slot);
    calls_.erase(it);
}

bool RunLoop::cancel(CallId id) {
    auto it = calls_.find(id);
    if (it == calls_.end()) return false;
    erase(it);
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
        auto next = std::next(it);
        if (it->second.target == target) erase(it);
        it = next;
    }
}

void RunLoop::cancelPreviousPerformRequests(const void* target, std::string_view name) {
    for (auto it = calls_.begin(); it != calls_.end();) {
        auto next = std::next(it);
        if (it->second.target == target && it->second.name == name) erase(it);
        it = next;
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
    auto consider = [&next](std::optional<Date> at) {
        if (at && (!next || *at < *next)) next = at;
    };
    if (!hostQueue_.empty()) consider(hostQueue_.begin()->first.first);
    if (!suspended_) {
        if (!queue_.empty()) consider(queue_.begin()->first.first);
        consider(frameDue_);
    }
    return next;
}

// Runs the single earliest item due at or before `limit`, the frame tick taking its turn
// by the order in which it was requested. While suspended only the host's calls are due.
bool RunLoop::runOne(Date limit) {
    using Key = std::pair<Date, std::uint64_t>;
    std::optional<Key> best;
    Queue* from = nullptr;
    bool runFrame = false;
    auto consider = [&](std::optional<Key> key, Queue* queue) {
        if (!key || key->first > limit || (best && !(*key < *best))) return;
        best = key;
        from = queue;
        runFrame = queue == nullptr;
    };
    if (!hostQueue_.empty()) consider(hostQueue_.begin()->first, &hostQueue_);
    if (!suspended_) {
        if (!queue_.empty()) consider(queue_.begin()->first, &queue_);
        if (frameDue_) consider(Key{*frameDue_, frameSequence_}, nullptr);
    }
    if (!best) return false;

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

    auto slot = from->begin();
    Date at = slot->first.first;
    auto it = calls_.find(slot->second);
    Fn fn = std::move(it->second.fn);
    erase(it);
    if (auto* vc = currentVirtualClock(); vc && vc->now() < at) vc->set(at);
    fn();
    return true;
}

void RunLoop::suspend() { suspended_ = true; }

void RunLoop::resume() {
    if (!suspended_) return;
    suspended_ = false;
    // A frame asked for before the app left runs at the next tick from now, after what
    // fell due in the meantime, and shows the present rather than the moment it left.
    if (frameDue_ && *frameDue_ <= Date::now()) {
        frameDue_.reset();
        requestFrame();
    }
    if (events_) events_->wake();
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
    suspended_ = false;
    queue_.clear();
    hostQueue_.clear();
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
