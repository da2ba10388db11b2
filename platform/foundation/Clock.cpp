/*
 * Holds the process's current clock in one slot, which starts out with the system clock.
 */
#include "platform/foundation/Clock.h"

#include <chrono>

namespace fnd {

Date SystemClock::now() const {
    using namespace std::chrono;
    auto since = duration<double>(system_clock::now().time_since_epoch()).count();
    return Date::dateWithTimeIntervalSince1970(since);
}

namespace {
std::shared_ptr<Clock>& slot() {
    static std::shared_ptr<Clock> clock = std::make_shared<SystemClock>();
    return clock;
}
}  // namespace

// The reference is good only while that clock is kept: once another is installed, the old one
// lives on just through the pointer setCurrentClock returned.
Clock& currentClock() { return *slot(); }

std::shared_ptr<Clock> setCurrentClock(std::shared_ptr<Clock> clock) {
    auto previous = slot();
    slot() = clock ? std::move(clock) : std::make_shared<SystemClock>();
    return previous;
}

VirtualClock* currentVirtualClock() { return dynamic_cast<VirtualClock*>(slot().get()); }

}  // namespace fnd
