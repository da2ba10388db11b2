#pragma once

#include <climits>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Date.h"

namespace fnd {

// Which fields a calendar computation takes or gives.
enum CalendarUnit : unsigned {
    kCalendarUnitYear = 1u << 0,
    kCalendarUnitMonth = 1u << 1,
    kCalendarUnitDay = 1u << 2,
    kCalendarUnitHour = 1u << 3,
    kCalendarUnitMinute = 1u << 4,
    kCalendarUnitSecond = 1u << 5,
    kCalendarUnitWeekday = 1u << 6,
};

// Calendar fields; a field not asked for, or not given, is kUndefined.
struct DateComponents {
    static constexpr int kUndefined = INT_MAX;
    int year = kUndefined;
    int month = kUndefined;   // 1 … 12
    int day = kUndefined;     // day of the month, 1 … 31
    int hour = kUndefined;    // 0 … 23
    int minute = kUndefined;
    int second = kUndefined;
    int weekday = kUndefined;  // 1 Sunday … 7 Saturday
};

// The Gregorian calendar (ICU) in a time zone: the current one when it is made, unless
// one is named. Fractions of a second are kept aside: the fields hold whole seconds and
// adding fields to a date keeps its fraction.
class Calendar {
public:
    static Calendar gregorian() { return Calendar(); }

    explicit Calendar(std::string timeZone = {});
    Calendar(const Calendar& other);
    Calendar& operator=(const Calendar& other);
    ~Calendar();

    const std::string& timeZoneName() const { return zone_; }

    // The asked fields of a date.
    DateComponents components(unsigned units, Date date) const;
    // The difference from one date to another in the asked fields, largest first, each
    // cut toward zero (from 21:00:30 to 21:02:10 is 1 minute; backwards it is −1).
    DateComponents components(unsigned units, Date from, Date to) const;
    // The date of the given fields (the weekday is not used); missing ones count from the
    // start of their range (year 1, January, the 1st, 00:00:00). Fields out of range carry
    // over (the 32nd of January is the 1st of February); a wall-clock time skipped by a
    // daylight-saving change is taken an hour later. None for fields beyond the calendar.
    std::optional<Date> dateFromComponents(const DateComponents& components) const;
    // The date plus every given field (years first, seconds last): a month that lacks the
    // day ends at its last day, and a day added across a daylight-saving change keeps the
    // wall-clock time. None when the result lies beyond the calendar.
    std::optional<Date> dateByAddingComponents(const DateComponents& components, Date date) const;

private:
    struct Impl;
    std::string zone_;
    std::unique_ptr<Impl> impl_;
};

}  // namespace fnd
