/*
 * Formats dates through an ICU formatter that is built on demand and kept between calls. The
 * setters only store strings and drop the built formatter, so several settings changed in a row
 * cost one build, at the next stringFromDate. Failure is kept as state too: after a rejected
 * pattern each call returns an empty string until a setter clears the flag.
 */
#include "platform/foundation/DateFormatter.h"

#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <cmath>

#include "platform/foundation/Locale.h"
#include "platform/foundation/Log.h"

namespace fnd {

struct DateFormatter::Impl {
    std::unique_ptr<icu::SimpleDateFormat> format;
};

DateFormatter::DateFormatter() : locale_(currentLocaleIdentifier()), zone_(currentTimeZoneName()) {}

// Defined here because unique_ptr needs the complete Impl to delete it.
DateFormatter::~DateFormatter() = default;

void DateFormatter::setDateFormat(std::string pattern) {
    pattern_ = std::move(pattern);
    impl_.reset();
    failed_ = false;
}

void DateFormatter::setLocaleIdentifier(std::string identifier) {
    locale_ = identifier.empty() ? currentLocaleIdentifier() : std::move(identifier);
    impl_.reset();
    failed_ = false;
}

void DateFormatter::setTimeZoneName(std::string name) {
    zone_ = name.empty() ? currentTimeZoneName() : std::move(name);
    impl_.reset();
    failed_ = false;
}

std::string DateFormatter::stringFromDate(Date date) const {
    if (failed_) return {};
    if (!impl_) {
        UErrorCode status = U_ZERO_ERROR;
        auto format = std::make_unique<icu::SimpleDateFormat>(icu::UnicodeString::fromUTF8(pattern_),
                                                              icu::Locale(locale_.c_str()), status);
        if (U_FAILURE(status)) {
            logLine("date format \"" + pattern_ + "\" rejected: " + u_errorName(status));
            failed_ = true;
            return {};
        }
        // The formatter takes ownership of the zone, so it must not be deleted here.
        format->adoptTimeZone(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(zone_)));
        impl_ = std::make_unique<Impl>(Impl{std::move(format)});
    }
    // Floor also holds before 1970: -0.5 ms becomes -1, where truncation would give 0, already
    // 1970 in UTC.
    UDate ms = std::floor(date.timeIntervalSince1970() * 1000.0);
    icu::UnicodeString out;
    impl_->format->format(ms, out);
    std::string text;
    out.toUTF8String(text);
    return text;
}

}  // namespace fnd
