/*
 * Checks calendar arithmetic, date formatting, upper casing, and the choice of locale and time
 * zone. One fixture pins Swedish settings so that results do not depend on the machine; the other
 * changes environment variables to test the defaults. Both work on process-wide settings, which
 * have to be unpinned before another test runs. Many expected values rest on Stockholm being one
 * hour ahead of UTC in winter and two in summer.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/foundation/Calendar.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/Log.h"
#include "tests/support/TestEnv.h"

namespace {

using fnd::Calendar;
using fnd::Date;
using fnd::DateComponents;
using fnd::DateFormatter;

// Asks for every field that the components table compares; a unit left out of such a mask comes
// back as kUndefined.
constexpr unsigned kAll = fnd::kCalendarUnitYear | fnd::kCalendarUnitMonth | fnd::kCalendarUnitDay |
                          fnd::kCalendarUnitHour | fnd::kCalendarUnitMinute | fnd::kCalendarUnitSecond |
                          fnd::kCalendarUnitWeekday;

// 2026-12-31 12:00:00 UTC, a Thursday: 13:00 in Stockholm.
constexpr Date kNewYearsEve{820411200.0};
// 2027-07-01 12:00:00 UTC: 14:00 in Stockholm (summer time).
constexpr Date kMidsummer{820411200.0 + 182 * 86400.0};

// Pins the Swedish locale and the Stockholm zone, whatever the environment says.
class Swedish : public ::testing::Test {
protected:
    // Calendars and formatters made without a zone or locale of their own pick up these two
    // settings, so they must be pinned before a test body creates any.
    void SetUp() override {
        fnd::setCurrentLocaleIdentifier("sv_SE");
        fnd::setCurrentTimeZoneName("Europe/Stockholm");
    }
    void TearDown() override {
        // Empty values remove the pins, and the environment decides again.
        fnd::setCurrentLocaleIdentifier({});
        fnd::setCurrentTimeZoneName({});
    }
    // Builds a date from Stockholm wall-clock values, so it is usable only while the fixture's
    // zone is pinned. Values out of range are passed on unchanged, which lets the tests check
    // carrying.
    static Date local(int y, int mo, int d, int h, int mi, int s = 0) {
        DateComponents c;
        c.year = y;
        c.month = mo;
        c.day = d;
        c.hour = h;
        c.minute = mi;
        c.second = s;
        return *Calendar::gregorian().dateFromComponents(c);
    }
};

TEST_F(Swedish, ComponentsOfADateInTheCurrentTimeZone) {
    struct Case {
        Date date;
        int year, month, day, hour, minute, second, weekday;
    };
    // Weekdays count from Sunday as 1, so Thursday is 5 and Monday is 2. The row for -0.5 shows
    // that the cut goes to the earlier second even before the reference date: 00:59:59.5 local
    // time gives second 59, where cutting toward zero would give 01:00:00.
    const Case cases[] = {
        {kNewYearsEve, 2026, 12, 31, 13, 0, 0, 5},
        {kNewYearsEve + 11 * 3600.0 - 0.25, 2026, 12, 31, 23, 59, 59, 5},  // fractions cut, not rounded
        {kNewYearsEve + 11 * 3600.0, 2027, 1, 1, 0, 0, 0, 6},
        {kMidsummer, 2027, 7, 1, 14, 0, 0, 5},
        {Date(0.0), 2001, 1, 1, 1, 0, 0, 2},
        {Date(-0.5), 2001, 1, 1, 0, 59, 59, 2},
    };
    Calendar cal;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.date.description());
        auto got = cal.components(kAll, c.date);
        EXPECT_EQ(got.year, c.year);
        EXPECT_EQ(got.month, c.month);
        EXPECT_EQ(got.day, c.day);
        EXPECT_EQ(got.hour, c.hour);
        EXPECT_EQ(got.minute, c.minute);
        EXPECT_EQ(got.second, c.second);
        EXPECT_EQ(got.weekday, c.weekday);
    }
    // Fields that were not asked for must be kUndefined rather than 0, since 0 is a valid hour or
    // minute.
    auto onlyTime = cal.components(fnd::kCalendarUnitHour | fnd::kCalendarUnitMinute, kNewYearsEve);
    EXPECT_EQ(onlyTime.hour, 13);
    EXPECT_EQ(onlyTime.year, DateComponents::kUndefined);
    EXPECT_EQ(onlyTime.weekday, DateComponents::kUndefined);
    // A zone given to the constructor wins over the pinned one: the same instant is hour 12 here
    // and hour 13 in Stockholm.
    EXPECT_EQ(Calendar("UTC").components(fnd::kCalendarUnitHour, kNewYearsEve).hour, 12);
}

TEST_F(Swedish, DateFromComponents) {
    EXPECT_EQ(local(2026, 12, 31, 13, 0), kNewYearsEve);
    EXPECT_EQ(local(2027, 7, 1, 14, 0), kMidsummer);
    EXPECT_EQ(local(2027, 1, 32, 0, 0), local(2027, 2, 1, 0, 0));  // carries over
    EXPECT_EQ(local(2027, 1, 1, 24, 0), local(2027, 1, 2, 0, 0));
    // 02:30 does not exist on the morning summer time starts; it is taken as 03:30.
    EXPECT_EQ(local(2027, 3, 28, 2, 30), local(2027, 3, 28, 3, 30));
    // The clock jumps from 02:00 to 03:00 that morning. 01:30 is 00:30 UTC and 03:30 is 01:30 UTC,
    // so one real hour lies between them, not two.
    EXPECT_EQ(local(2027, 3, 28, 3, 30) - local(2027, 3, 28, 1, 30), 3600.0);

    // Unset fields fall back to the start of the year: month 1, day 1, midnight.
    DateComponents onlyYear;
    onlyYear.year = 2027;
    EXPECT_EQ(*Calendar().dateFromComponents(onlyYear), local(2027, 1, 1, 0, 0));
}

TEST_F(Swedish, AddingComponents) {
    Calendar cal;
    // Zero arguments stay unset in the components, so each call adds only the units it names. Days
    // and hours are separate arguments because they behave differently when the clocks change.
    auto add = [&](Date d, int days, int months = 0, int hours = 0, int minutes = 0) {
        DateComponents c;
        if (days) c.day = days;
        if (months) c.month = months;
        if (hours) c.hour = hours;
        if (minutes) c.minute = minutes;
        return *cal.dateByAddingComponents(c, d);
    };
    // A day across the start of summer time keeps the wall-clock time: 23 hours pass.
    Date saturday = local(2027, 3, 27, 12, 0);
    EXPECT_EQ(add(saturday, 1), local(2027, 3, 28, 12, 0));
    EXPECT_EQ(add(saturday, 1) - saturday, 23 * 3600.0);
    // 24 hours are 24 hours.
    EXPECT_EQ(add(saturday, 0, 0, 24) - saturday, 24 * 3600.0);
    // A month from the 31st of January ends at the last day of February.
    EXPECT_EQ(add(local(2027, 1, 31, 9, 0), 0, 1), local(2027, 2, 28, 9, 0));
    // Mixed negative units add up: 13:00 on the 31st goes back one day to 13:00 on the 30th, then
    // 90 minutes to 11:30.
    EXPECT_EQ(add(kNewYearsEve, -1, 0, 0, -90), local(2026, 12, 30, 11, 30));
    // The fraction of a second is kept.
    EXPECT_EQ(add(kNewYearsEve + 0.375, 1), local(2027, 1, 1, 13, 0) + 0.375);
    // Adding nothing must return the very same value. Unlike 0.375, 0.1 has no exact binary form,
    // so a detour through separate fields could change the last bits.
    EXPECT_EQ(*cal.dateByAddingComponents(DateComponents{}, kNewYearsEve + 0.1), kNewYearsEve + 0.1);
}

// Minutes are counted between instants and not read off the clock. On 31 October 2027, 01:00 is
// still summer time and 04:00 is not, so 240 minutes pass though the clock shows 180.
TEST_F(Swedish, DifferencesAreCutTowardZero) {
    Calendar cal;
    auto minutes = [&](Date from, Date to) { return cal.components(fnd::kCalendarUnitMinute, from, to).minute; };
    Date drink = local(2026, 12, 31, 21, 0, 30);
    EXPECT_EQ(minutes(drink, drink), 0);
    EXPECT_EQ(minutes(drink, drink + 100.0), 1);
    // -100 s is -1.67 minutes and is cut to -1; rounding down would give -2.
    EXPECT_EQ(minutes(drink + 100.0, drink), -1);
    EXPECT_EQ(minutes(drink, drink + 59.9999), 0);
    // Only 59.9 s pass here. Cutting the fractions off both dates first would leave 60 s and
    // wrongly give one minute.
    EXPECT_EQ(minutes(drink + 0.7, drink + 60.6), 0);
    EXPECT_EQ(minutes(drink + 0.7, drink + 60.7), 1);
    EXPECT_EQ(minutes(drink, drink + 6 * 3600.0 + 59.0), 360);
    // Across the end of summer time: real minutes, not wall-clock ones.
    EXPECT_EQ(minutes(local(2027, 10, 31, 1, 0), local(2027, 10, 31, 4, 0)), 240);

    // The difference is split from the largest unit down: 2 days, then 3 hours of the rest, then 5
    // minutes. The last 7 seconds are dropped because seconds were not asked for.
    auto c = cal.components(fnd::kCalendarUnitDay | fnd::kCalendarUnitHour | fnd::kCalendarUnitMinute, drink,
                            drink + 2 * 86400.0 + 3 * 3600.0 + 5 * 60.0 + 7.0);
    EXPECT_EQ(c.day, 2);
    EXPECT_EQ(c.hour, 3);
    EXPECT_EQ(c.minute, 5);
    EXPECT_EQ(c.second, DateComponents::kUndefined);
}

TEST_F(Swedish, DateFormatterWritesInTheCurrentLocaleAndTimeZone) {
    DateFormatter f;
    f.setDateFormat("EEEE dd MMMM");
    EXPECT_EQ(f.stringFromDate(kNewYearsEve), "torsdag 31 december");
    EXPECT_EQ(f.stringFromDate(kNewYearsEve + 11 * 3600.0), "fredag 01 januari");  // midnight in Stockholm
    EXPECT_EQ(f.stringFromDate(kMidsummer), "torsdag 01 juli");

    DateFormatter time;
    time.setDateFormat("HH:mm");
    EXPECT_EQ(time.stringFromDate(local(2026, 12, 31, 21, 37, 25)), "21:37");
    // 21:59:59.9999 must not round up to 22:00, or a time would show a minute before it is
    // reached.
    EXPECT_EQ(time.stringFromDate(local(2026, 12, 31, 21, 59, 59) + 0.9999), "21:59");
    EXPECT_EQ(time.stringFromDate(kMidsummer), "14:00");

    // A zone or locale set on one formatter overrides the current one for that formatter alone, so
    // f still writes Stockholm dates when its locale changes below.
    time.setTimeZoneName("UTC");
    EXPECT_EQ(time.stringFromDate(kMidsummer), "12:00");
    f.setLocaleIdentifier("en_US");
    EXPECT_EQ(f.stringFromDate(kNewYearsEve), "Thursday 31 December");
}

TEST_F(Swedish, SwedishUpperCasing) {
    struct Case {
        const char* in;
        const char* out;
        const char* locale;
    };
    // The result can be longer than the input, as ß becomes SS. The "tr" row needs its own locale,
    // since Turkish gives i a dotted capital. The literals around \xff are split because a hex
    // escape would otherwise take in the b as another digit.
    const Case cases[] = {
        {"ålder", "ÅLDER", ""},
        {"torsdag 31 december", "TORSDAG 31 DECEMBER", ""},
        {"längd", "LÄNGD", ""},
        {"öl", "ÖL", ""},
        {"straße", "STRASSE", ""},
        {"", "", ""},
        {"istanbul", "İSTANBUL", "tr"},
        {"a\xff" "b", "A\xEF\xBF\xBD" "B", ""},  // a byte that is not UTF-8 becomes U+FFFD
    };
    for (const auto& c : cases) EXPECT_EQ(fnd::upperCase(c.in, c.locale), c.out) << c.in;
}

TEST_F(Swedish, UnknownTimeZonesAreLoggedAndTakenAsUtc) {
    fnd::LogCapture log;
    Calendar cal("Mars/Olympus_Mons");
    // The name itself falls back to UTC, not just the offset, so callers never read back the zone
    // that could not be found.
    EXPECT_EQ(cal.timeZoneName(), "UTC");
    EXPECT_EQ(cal.components(fnd::kCalendarUnitHour, kNewYearsEve).hour, 12);
    fnd::setCurrentTimeZoneName("Nowhere/Else");
    EXPECT_EQ(fnd::currentTimeZoneName(), "UTC");
    // One line comes from the calendar and one from the process-wide setting; using the calendar
    // after it was made adds no further line.
    EXPECT_EQ(log.matching("unknown time zone").size(), 2u);
}

// The locale and the zone follow the environment when nothing is pinned.
class FromEnvironment : public ::testing::Test {
protected:
    void set(const char* name, const char* value) { env_.set(name, value); }

private:
    test::ScopedEnvironment env_;
};

TEST_F(FromEnvironment, LocaleComesFromLcAllThenLcMessagesThenLang) {
    struct Case {
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        const char* locale;
    };
    // The first variable that is set and not empty decides, and anything from the dot on is cut
    // off: "sv_FI.UTF-8@euro" gives "sv_FI". "C" and "POSIX" also end the search, so LC_ALL=C
    // gives sv_SE even when LANG names German.
    const Case cases[] = {
        {"sv_SE.UTF-8", "en_GB.UTF-8", "de_DE.UTF-8", "sv_SE"},
        {nullptr, "en_GB.UTF-8", "sv_SE.UTF-8", "en_GB"},
        {"", "", "sv_SE.UTF-8", "sv_SE"},
        {nullptr, nullptr, "sv_FI.UTF-8@euro", "sv_FI"},
        {nullptr, nullptr, "de_DE", "de_DE"},
        // Naming no locale is a Swedish phone, whatever a later variable says.
        {"C", nullptr, "de_DE.UTF-8", "sv_SE"},
        {nullptr, "C.UTF-8", "en_GB.UTF-8", "sv_SE"},
        {nullptr, nullptr, "C.UTF-8", "sv_SE"},
        {nullptr, nullptr, "POSIX", "sv_SE"},
        {nullptr, nullptr, nullptr, "sv_SE"},
    };
    // Each row sets all three variables, null meaning unset, so nothing is left over from the row
    // before. The locale has to be worked out anew on each call for this to pass.
    for (const auto& c : cases) {
        set("LC_ALL", c.lcAll);
        set("LC_MESSAGES", c.lcMessages);
        set("LANG", c.lang);
        EXPECT_EQ(fnd::currentLocaleIdentifier(), c.locale) << (c.lang ? c.lang : "(no LANG)");
    }
    set("LANG", "sv_SE.UTF-8");
    fnd::setCurrentLocaleIdentifier("en_US");
    EXPECT_EQ(fnd::currentLocaleIdentifier(), "en_US");
    // The pin has to be removed here: this fixture restores only the variables, and a pin left
    // behind would hide them from later tests.
    fnd::setCurrentLocaleIdentifier({});
    EXPECT_EQ(fnd::currentLocaleIdentifier(), "sv_SE");
}

TEST_F(FromEnvironment, TimeZoneComesFromTz) {
    // A leading colon and the zoneinfo folder are both valid in TZ and have to be stripped to get
    // the plain zone name.
    for (const char* tz : {"Europe/Stockholm", ":Europe/Stockholm", "/usr/share/zoneinfo/Europe/Stockholm"}) {
        set("TZ", tz);
        EXPECT_EQ(fnd::currentTimeZoneName(), "Europe/Stockholm") << tz;
    }
    set("TZ", "America/New_York");
    // New York is five hours behind UTC in winter, so 12:00 UTC is 07:00 there.
    EXPECT_EQ(Calendar().components(fnd::kCalendarUnitHour, kNewYearsEve).hour, 7);
    DateFormatter f;
    f.setDateFormat("HH:mm");
    EXPECT_EQ(f.stringFromDate(kNewYearsEve), "07:00");
    fnd::setCurrentTimeZoneName("Asia/Tokyo");
    EXPECT_EQ(fnd::currentTimeZoneName(), "Asia/Tokyo");
    // Unpins the zone for the tests that follow and shows that TZ counts again.
    fnd::setCurrentTimeZoneName({});
    EXPECT_EQ(fnd::currentTimeZoneName(), "America/New_York");
}

}  // namespace
