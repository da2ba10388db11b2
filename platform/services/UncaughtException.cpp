#include "platform/services/UncaughtException.h"

#include <atomic>
#include <cstdlib>
#include <mutex>

namespace services {

namespace {

std::atomic<UncaughtExceptionHandler> handler{nullptr};
std::atomic<bool> reported{false};
std::terminate_handler previousTerminate = nullptr;

// The first caller reports; a second uncaught exception (another thread, or the handler
// itself throwing) does not report again.
void reportOnce(std::exception_ptr exception) {
    if (reported.exchange(true)) return;
    if (UncaughtExceptionHandler h = handler.load()) {
        try {
            h(exception);
        } catch (...) {
        }
    }
}

[[noreturn]] void onTerminate() {
    reportOnce(std::current_exception());
    if (previousTerminate) previousTerminate();
    std::abort();
}

// Rethrown where it cannot be caught, the exception reaches std::terminate as the
// current exception, so the standard handler still names it on standard error.
[[noreturn]] void rethrowIntoTerminate(std::exception_ptr exception) noexcept {
    if (exception) std::rethrow_exception(exception);
    std::terminate();
}

}  // namespace

void setUncaughtExceptionHandler(UncaughtExceptionHandler h) {
    static std::once_flag installed;
    std::call_once(installed, [] { previousTerminate = std::set_terminate(onTerminate); });
    handler.store(h);
}

UncaughtExceptionHandler uncaughtExceptionHandler() { return handler.load(); }

void terminateWithUncaughtException(std::exception_ptr exception) {
    reportOnce(exception);
    rethrowIntoTerminate(exception);
}

}  // namespace services
