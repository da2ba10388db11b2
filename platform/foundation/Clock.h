#pragma once

#include <memory>

#include "platform/foundation/Date.h"

namespace fnd {

// The one source of "now". The app runs on the system clock; tests install a virtual
// clock and move it forward themselves (usually through RunLoop::runFor).
class Clock {
public:
    virtual ~Clock() = default;
    virtual Date now() const = 0;
    virtual bool isVirtual() const { return false; }
};

class SystemClock final : public Clock {
public:
    Date now() const override;
};

class VirtualClock final : public Clock {
public:
    explicit VirtualClock(Date start = Date()) : now_(start) {}
    Date now() const override { return now_; }
    bool isVirtual() const override { return true; }
    void set(Date date) { now_ = date; }
    void advance(TimeInterval seconds) { now_ = now_ + seconds; }

private:
    Date now_;
};

Clock& currentClock();
// Installs the process's clock; returns the previous one. Passing nullptr restores the
// system clock.
std::shared_ptr<Clock> setCurrentClock(std::shared_ptr<Clock> clock);
// The current clock when it is virtual, else nullptr.
VirtualClock* currentVirtualClock();

}  // namespace fnd
