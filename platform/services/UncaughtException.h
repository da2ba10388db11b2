#pragma once

#include <exception>
#include <utility>

namespace services {

// What the process does with an exception that nothing caught: the handler hears of it
// exactly once, then the process ends as it would have without one (std::terminate, which
// aborts). It covers exceptions that reach std::terminate (a thread's top, a noexcept
// frame) and those that a run loop's outermost frame hands over.
using UncaughtExceptionHandler = void (*)(std::exception_ptr exception);

// Installs the handler (none removes it); the terminate hook goes in at the first call.
void setUncaughtExceptionHandler(UncaughtExceptionHandler handler);
UncaughtExceptionHandler uncaughtExceptionHandler();

// For the outermost frame of a loop: reports the exception (unless one was already
// reported) and terminates.
[[noreturn]] void terminateWithUncaughtException(std::exception_ptr exception);

// Runs `fn`; an exception escaping it ends the process through the handler.
template <class Fn>
void runReportingUncaughtExceptions(Fn&& fn) {
    try {
        std::forward<Fn>(fn)();
    } catch (...) {
        terminateWithUncaughtException(std::current_exception());
    }
}

}  // namespace services
