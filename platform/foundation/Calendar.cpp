/*
 * Converts between dates and calendar fields by way of an ICU calendar held behind Impl. Each
 * computation first sets or clears that calendar, then reads or moves it, so nothing carries over
 * from one call to the next. The const methods change it too, so one Calendar must not be used by
 * two threads at once. ICU calls do nothing once the status has failed, which is why a single
 * check at the end of a computation is enough.
 */
#include "platform/foundation/Calendar.h"

#include <unicode/gregocal.h>
#include <unicode/timezone.h>

#include <cmath>

#include "platform/foundation/Locale.h"
#include "platform/foundation/Log.h"

namespace fnd {

struct Calendar::Impl {
    std::unique_ptr<icu::Calendar> calendar;
};

namespace {

// ICU counts milliseconds since 1970. Only whole seconds go through ICU; the fraction is
// kept aside so that nothing is lost to the millisecond grid.
double wholeSeconds(Date d) { return std::floor(d.timeIntervalSinceReferenceDate()); }
UDate millisOfWhole(double whole) { return (whole + Date::kUnixOffset) * 1000.0; }
Date dateOfMillis(UDate ms) { return Date(ms / 1000.0 - Date::kUnixOffset); }

struct Field {
    unsigned unit;
    UCalendarDateFields field;
    int DateComponents::*member;
};
// The order, largest first, matters to both differences and additions. The weekday is not here, so
// neither of them uses it.
constexpr Field kFields[] = {
    {kCalendarUnitYear, UCAL_YEAR, &DateComponents::year},
    {kCalendarUnitMonth, UCAL_MONTH, &DateComponents::month},
    {kCalendarUnitDay, UCAL_DATE, &DateComponents::day},
    {kCalendarUnitHour, UCAL_HOUR_OF_DAY, &DateComponents::hour},
    {kCalendarUnitMinute, UCAL_MINUTE, &DateComponents::minute},
    {kCalendarUnitSecond, UCAL_SECOND, &DateComponents::second},
};

std::unique_ptr<icu::Calendar> makeCalendar(const std::string& zone) {
    UErrorCode status = U_ZERO_ERROR;
    auto cal = std::make_unique<icu::GregorianCalendar>(
        icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(zone)), icu::Locale("en_US_POSIX"), status);
    if (U_FAILURE(status)) {
        logLine(std::string("cannot make a Gregorian calendar: ") + u_errorName(status));
        // Must be reset, or the second constructor would see the old failure. getGMT returns a
        // shared zone, so a clone is handed over for the calendar to own.
        status = U_ZERO_ERROR;
        cal = std::make_unique<icu::GregorianCalendar>(icu::TimeZone::getGMT()->clone(), status);
    }
    return cal;
}

}  // namespace

Calendar::Calendar(std::string timeZone) : zone_(timeZone.empty() ? currentTimeZoneName() : std::move(timeZone)) {
    std::unique_ptr<icu::TimeZone> probe(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(zone_)));
    // ICU answers an unrecognised name with its unknown zone, not with null. Replacing zone_ keeps
    // timeZoneName in step with the zone in use.
    if (*probe == icu::TimeZone::getUnknown()) {
        logLine("unknown time zone \"" + zone_ + "\"; using UTC");
        zone_ = "UTC";
    }
    impl_ = std::make_unique<Impl>(Impl{makeCalendar(zone_)});
}

// The ICU calendar is cloned, since a shared one would be moved by the computations of either
// copy.
Calendar::Calendar(const Calendar& other)
    : zone_(other.zone_), impl_(std::make_unique<Impl>(Impl{std::unique_ptr<icu::Calendar>(other.impl_->calendar->clone())})) {}

Calendar& Calendar::operator=(const Calendar& other) {
    if (this != &other) {
        zone_ = other.zone_;
        impl_->calendar.reset(other.impl_->calendar->clone());
    }
    return *this;
}

// Defined here, where Impl is complete, as unique_ptr needs for deleting it.
Calendar::~Calendar() = default;

DateComponents Calendar::components(unsigned units, Date date) const {
    DateComponents out;
    auto& cal = *impl_->calendar;
    UErrorCode status = U_ZERO_ERROR;
    cal.setTime(millisOfWhole(wholeSeconds(date)), status);
    for (const auto& f : kFields) {
        if (!(units & f.unit)) continue;
        int v = cal.get(f.field, status);
        // ICU counts months from 0, so January comes as 0 and leaves as 1.
        out.*f.member = f.field == UCAL_MONTH ? v + 1 : v;
    }
    if (units & kCalendarUnitWeekday) out.weekday = cal.get(UCAL_DAY_OF_WEEK, status);
    if (U_FAILURE(status)) return DateComponents{};
    return out;
}

DateComponents Calendar::components(unsigned units, Date from, Date to) const {
    DateComponents out;
    auto& cal = *impl_->calendar;
    UErrorCode status = U_ZERO_ERROR;
    // The difference is cut toward zero at the millisecond before ICU cuts it at each
    // field, so 59.9999 s is 0 minutes, not 1.
    double fromWhole = wholeSeconds(from);
    double fromFraction = from.timeIntervalSinceReferenceDate() - fromWhole;
    UDate fromMs = millisOfWhole(fromWhole) + std::floor(fromFraction * 1000.0);
    // Built from the difference, not from the end date's own milliseconds. From 0.0006 s to 1.0005
    // s is 999 ms and so 0 seconds; cutting each end by itself would give 0 and 1000 ms, a full
    // second.
    UDate toMs = fromMs + std::trunc((to - from) * 1000.0);
    cal.setTime(fromMs, status);
    for (const auto& f : kFields) {
        if (!(units & f.unit)) continue;
        // fieldDifference also moves the calendar forward by what it counted, so the next field
        // sees only the rest. From 21:00:30 to 22:02:10 gives 1 hour, 1 minute, 40 seconds;
        // without the hour asked for, 61 minutes, 40 seconds.
        out.*f.member = cal.fieldDifference(toMs, f.field, status);
    }
    if (U_FAILURE(status)) return DateComponents{};
    return out;
}

std::optional<Date> Calendar::dateFromComponents(const DateComponents& c) const {
    auto& cal = *impl_->calendar;
    auto given = [](int v, int fallback) { return v == DateComponents::kUndefined ? fallback : v; };
    // Drops the fields of the previous computation, milliseconds included, which are not set
    // below.
    cal.clear();
    cal.set(UCAL_ERA, icu::GregorianCalendar::AD);
    cal.set(UCAL_YEAR, given(c.year, 1));
    cal.set(UCAL_MONTH, given(c.month, 1) - 1);
    cal.set(UCAL_DATE, given(c.day, 1));
    cal.set(UCAL_HOUR_OF_DAY, given(c.hour, 0));
    cal.set(UCAL_MINUTE, given(c.minute, 0));
    cal.set(UCAL_SECOND, given(c.second, 0));
    UErrorCode status = U_ZERO_ERROR;
    UDate ms = cal.getTime(status);
    if (U_FAILURE(status)) return std::nullopt;
    return dateOfMillis(ms);
}

std::optional<Date> Calendar::dateByAddingComponents(const DateComponents& c, Date date) const {
    auto& cal = *impl_->calendar;
    UErrorCode status = U_ZERO_ERROR;
    double whole = wholeSeconds(date);
    double fraction = date.timeIntervalSinceReferenceDate() - whole;
    cal.setTime(millisOfWhole(whole), status);
    for (const auto& f : kFields) {
        int v = c.*f.member;
        // Adding the month before the day matters: 30 January plus a month and a day goes to 28
        // February, then 1 March in a common year, while the day first would end on 28 February.
        if (v != DateComponents::kUndefined && v != 0) cal.add(f.field, v, status);
    }
    UDate ms = cal.getTime(status);
    if (U_FAILURE(status)) return std::nullopt;
    // The whole part was rounded down, so the fraction is never negative: -0.25 is split into -1
    // and 0.75.
    return dateOfMillis(ms) + fraction;
}

}  // namespace fnd
