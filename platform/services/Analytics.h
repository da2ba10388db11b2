#pragma once

#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace services {

// The usage-analytics reporter. It sends nothing over any network: each event is appended
// as one JSON object a line to "Analytics.log" in the app's Library folder. An event holds
// only what the app hands over (names, texts, the exception's type and message) and the
// moment; nothing about the person or the machine.
class Analytics {
public:
    // Starts the reporting session, with an application key or none.
    static void startSession(std::optional<std::string_view> applicationKey);
    static bool sessionStarted();

    // Reports an error under an identifier with a message and, when there is one, the
    // exception (its type and what() are kept).
    static void logError(std::string_view identifier, std::string_view message, std::exception_ptr exception);

    static std::filesystem::path logFile();
};

}  // namespace services
