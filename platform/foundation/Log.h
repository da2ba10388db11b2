#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace fnd {

// The system log: the one place that writes log lines (to standard error). Lines are
// written whole, one call a line.
void logLine(std::string_view line);

// Redirects the log (tests). Returns the previous sink; an empty function restores
// standard error.
using LogSink = std::function<void(std::string_view)>;
LogSink setLogSink(LogSink sink);

// Collects every log line while it lives, instead of writing them out.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<std::string>& lines() const { return lines_; }
    // Lines that contain the given text.
    std::vector<std::string> matching(std::string_view text) const;
    void clear() { lines_.clear(); }

private:
    std::vector<std::string> lines_;
    LogSink previous_;
};

}  // namespace fnd
