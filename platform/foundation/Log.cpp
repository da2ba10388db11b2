/*
 * Sends each log line either to one process-wide sink or, when none is set, to standard error with
 * a prefix. LogCapture borrows that sink for its lifetime and then puts the previous one back, so
 * nested captures must end in reverse order.
 */
#include "platform/foundation/Log.h"

#include <cstdio>
#include <string>

namespace fnd {

namespace {
LogSink& sink() {
    static LogSink s;
    return s;
}
}  // namespace

void logLine(std::string_view line) {
    if (auto& s = sink()) {
        s(line);
        return;
    }
    // Joined first so that prefix, text and newline go out in one fwrite.
    std::string whole = "nykter: ";
    whole.append(line);
    whole.push_back('\n');
    std::fwrite(whole.data(), 1, whole.size(), stderr);
    std::fflush(stderr);
}

LogSink setLogSink(LogSink s) {
    auto previous = std::move(sink());
    sink() = std::move(s);
    return previous;
}

LogCapture::LogCapture() {
    previous_ = setLogSink([this](std::string_view line) { lines_.emplace_back(line); });
}

LogCapture::~LogCapture() { setLogSink(std::move(previous_)); }

std::vector<std::string> LogCapture::matching(std::string_view text) const {
    std::vector<std::string> out;
    for (const auto& l : lines_)
        if (l.find(text) != std::string::npos) out.push_back(l);
    return out;
}

}  // namespace fnd
