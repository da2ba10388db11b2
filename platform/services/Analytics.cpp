/*
 * Builds a JSON object for a session start or a reported error and appends it to a log on disk.
 * Each public report goes through event(), which stamps the kind and time, and then append(),
 * which opens, writes and closes the log within the call, so no buffer or descriptor outlives it.
 * The one piece of shared state is the started flag; logError does not consult it, so errors are
 * recorded with or without a session.
 */
#include "platform/services/Analytics.h"

#include <cxxabi.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <typeinfo>

#include <nlohmann/json.hpp>

#include "platform/foundation/AppFolders.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/Log.h"

namespace services {

namespace {

using nlohmann::json;

struct Session {
    bool started = false;
};

Session& session() {
    static Session s;
    return s;
}

// __cxa_demangle allocates its result with malloc, hence std::free as the deleter. When it fails,
// the mangled name is returned instead.
std::string demangled(const char* name) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> readable(abi::__cxa_demangle(name, nullptr, nullptr, &status), std::free);
    return status == 0 && readable ? std::string(readable.get()) : std::string(name);
}

// Rethrowing is how the object behind an exception_ptr becomes visible. A type outside
// std::exception has no what(), so `throw 42` gives type "int" and a null reason.
json describe(const std::exception_ptr& exception) {
    if (!exception) return nullptr;
    try {
        std::rethrow_exception(exception);
    } catch (const std::exception& e) {
        return {{"type", demangled(typeid(e).name())}, {"reason", e.what()}};
    } catch (...) {
        const std::type_info* type = abi::__cxa_current_exception_type();
        return {{"type", type ? demangled(type->name()) : std::string("unknown")}, {"reason", nullptr}};
    }
}

// One write of the whole line with O_APPEND, so that a report made just before the
// process aborts is on disk in full, and lines never interleave.
void append(const json& event) {
    // With the replace handler, invalid UTF-8 in a message becomes a replacement character; the
    // default handler would throw here and the report would be lost.
    std::string line = event.dump(-1, ' ', false, json::error_handler_t::replace);
    line.push_back('\n');
    const std::filesystem::path path = Analytics::logFile();
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) {
        fnd::logLine("analytics: cannot open " + path.string() + ": " + std::strerror(errno) + "; report lost");
        return;
    }
    const char* data = line.data();
    std::size_t left = line.size();
    while (left > 0) {
        ssize_t n = ::write(fd, data, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            fnd::logLine("analytics: cannot write " + path.string() + ": " + std::strerror(errno) + "; report lost");
            break;
        }
        // A write may take only part of the line; the loop goes on with the rest.
        data += n;
        left -= static_cast<std::size_t>(n);
    }
    ::close(fd);
}

json event(const char* kind) { return {{"event", kind}, {"time", fnd::Date::now().description()}}; }

}  // namespace

std::filesystem::path Analytics::logFile() { return fnd::AppFolders::library() / "Analytics.log"; }

void Analytics::startSession(std::optional<std::string_view> applicationKey) {
    session().started = true;
    json e = event("sessionStart");
    e["applicationKey"] = applicationKey ? json(std::string(*applicationKey)) : json(nullptr);
    append(e);
}

bool Analytics::sessionStarted() { return session().started; }

void Analytics::logError(std::string_view identifier, std::string_view message, std::exception_ptr exception) {
    json e = event("error");
    e["identifier"] = std::string(identifier);
    e["message"] = std::string(message);
    e["exception"] = describe(exception);
    append(e);
}

}  // namespace services
