/*
 * Checks dates as seconds counted from the start of 2001 in UTC, along with their conversions and
 * text form. The current time comes from a replaceable clock, which the tests move by hand, so
 * "now" can be compared exactly. A test that swaps the clock has to put it back.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/foundation/Clock.h"
#include "platform/foundation/Date.h"
#include "tests/support/TestEnv.h"

namespace {

using fnd::Date;

TEST(Date, ArithmeticAndComparison) {
    Date a(100.0);
    Date b = a + 20.5;
    EXPECT_EQ(b.timeIntervalSinceReferenceDate(), 120.5);
    EXPECT_EQ(b - a, 20.5);
    EXPECT_EQ(a.timeIntervalSinceDate(b), -20.5);
    EXPECT_EQ(b - 20.5, a);
    EXPECT_EQ(a.dateByAddingTimeInterval(-100.0), Date());
    EXPECT_LT(a, b);
    EXPECT_GT(b, a);
    EXPECT_NE(a, b);
    EXPECT_LT(Date::distantPast(), Date());
    EXPECT_GT(Date::distantFuture(), Date(1e10));
}

TEST(Date, ReferenceDateAndUnixTime) {
    // 2001-01-01 00:00:00 UTC is 978307200 s after 1970-01-01.
    EXPECT_EQ(Date().timeIntervalSince1970(), 978307200.0);
    EXPECT_EQ(Date::dateWithTimeIntervalSince1970(978307200.0 + 60.0), Date(60.0));
}

TEST(Date, NowComesFromTheCurrentClock) {
    // Relies on the test clock standing at kStart when the test begins; from here on, only advance
    // moves it.
    EXPECT_EQ(Date::now(), test::kStart);
    test::clock().advance(90.0);
    EXPECT_EQ(Date::now(), test::kStart + 90.0);
    EXPECT_EQ(Date::dateWithTimeIntervalSinceNow(10.0), test::kStart + 100.0);
    // The clock is 90 s past the start, so a date at 30 s lies 60 s in the past and gives a
    // negative interval.
    EXPECT_EQ((test::kStart + 30.0).timeIntervalSinceNow(), -60.0);
}

TEST(Date, SystemClockIsRestoredWhenNoClockIsGiven) {
    // The returned clock has to be kept, as it is the only way back to the test clock further
    // down.
    auto previous = fnd::setCurrentClock(nullptr);
    EXPECT_EQ(fnd::currentVirtualClock(), nullptr);
    Date real = Date::now();
    EXPECT_GT(real, Date(7e8));  // after 2023
    fnd::setCurrentClock(previous);
    EXPECT_EQ(Date::now(), test::kStart);
}

TEST(Date, DescriptionIsIsoUtcWithMicroseconds) {
    struct Case {
        double since2001;
        const char* text;
    };
    // Negative values borrow from the day before: -0.5 is half a second before midnight, hence
    // 23:59:59.5 on 31 December.
    const Case cases[] = {
        {0.0, "2001-01-01T00:00:00.000000Z"},
        {0.25, "2001-01-01T00:00:00.250000Z"},
        {-0.5, "2000-12-31T23:59:59.500000Z"},
        {59.9999996, "2001-01-01T00:01:00.000000Z"},  // rounding carries into the second
        {820411200.0, "2026-12-31T12:00:00.000000Z"},
        {-978307200.0, "1970-01-01T00:00:00.000000Z"},
    };
    for (const auto& c : cases) EXPECT_EQ(Date(c.since2001).description(), c.text) << c.since2001;
}

}  // namespace
