#pragma once

#include <memory>
#include <string>

#include "platform/foundation/Date.h"

namespace fnd {

// Writes dates by an ICU pattern ("EEEE dd MMMM", "HH:mm") in a locale and time zone:
// the current ones when the formatter is made (see Locale.h), unless set. The time is
// cut to the millisecond before formatting, so 21:59:59.9999 is still 21:59.
class DateFormatter {
public:
    DateFormatter();
    ~DateFormatter();
    DateFormatter(const DateFormatter&) = delete;
    DateFormatter& operator=(const DateFormatter&) = delete;

    void setDateFormat(std::string pattern);
    const std::string& dateFormat() const { return pattern_; }
    void setLocaleIdentifier(std::string identifier);  // empty: the current locale
    const std::string& localeIdentifier() const { return locale_; }
    void setTimeZoneName(std::string name);  // empty: the current time zone
    const std::string& timeZoneName() const { return zone_; }

    // An empty string for a pattern that ICU rejects (logged once per pattern).
    std::string stringFromDate(Date date) const;

private:
    struct Impl;
    std::string pattern_;
    std::string locale_;
    std::string zone_;
    mutable std::unique_ptr<Impl> impl_;  // made at the first use after a change
    mutable bool failed_ = false;
};

}  // namespace fnd
