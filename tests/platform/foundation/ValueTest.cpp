/*
 * Pins down what a Value answers when it is asked for a number, a string, a date or a container,
 * whether or not it holds one. Numbers convert freely among their kinds, while a value of another
 * kind reads as zero, and a request for the wrong object type gives a null pointer or nullopt. A
 * table drives the conversions, and separate tests cover typed access, key lookup, equality and
 * the printed form. The tests share no state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "platform/foundation/Value.h"

namespace {

using fnd::Value;

TEST(Value, NumbersCoerceLikeBoxedNumbersAndOtherValuesReadAsZero) {
    struct Case {
        const char* what;
        Value value;
        bool isNumber;
        bool boolValue;
        float floatValue;
        std::int64_t integerValue;
        double numberValue;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {"YES", Value(true), true, true, 1.0f, 1, 1.0},
        {"NO", Value(false), true, false, 0.0f, 0, 0.0},
        {"integer 70", Value(70), true, true, 70.0f, 70, 70.0},
        {"integer -3", Value(std::int64_t{-3}), true, true, -3.0f, -3, -3.0},
        {"float 1.7", Value(1.7f), true, true, 1.7f, 1, static_cast<double>(1.7f)},
        {"float 0.5", Value(0.5f), true, true, 0.5f, 0, 0.5},  // non-zero is YES
        {"float -0.0", Value(-0.0f), true, false, -0.0f, 0, -0.0},
        {"double -1.9", Value(-1.9), true, true, -1.9f, -1, -1.9},  // toward zero
        {"double 1e300", Value(1e300), true, true, std::numeric_limits<float>::infinity(),
         std::numeric_limits<std::int64_t>::max(), 1e300},
        {"double NaN", Value(nan), true, true, std::numeric_limits<float>::quiet_NaN(), 0, nan},
        {"string YES", Value("YES"), false, false, 0.0f, 0, 0.0},
        {"string 12", Value(std::string("12")), false, false, 0.0f, 0, 0.0},
        {"date", Value(fnd::Date(5.0)), false, false, 0.0f, 0, 0.0},
        {"dictionary", Value(Value::Dictionary{{"a", Value(1)}}), false, false, 0.0f, 0, 0.0},
        {"array", Value(Value::Array{Value(1)}), false, false, 0.0f, 0, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.value.isNumber(), c.isNumber);
        EXPECT_EQ(c.value.boolValue(), c.boolValue);
        // NaN is unequal even to itself, so EXPECT_EQ would fail on that row for a right answer.
        // The row is recognised by its expected float, and both floating readings are tested with
        // isnan instead.
        if (std::isnan(c.floatValue)) {
            EXPECT_TRUE(std::isnan(c.value.floatValue()));
            EXPECT_TRUE(std::isnan(c.value.numberValue()));
        } else {
            EXPECT_EQ(c.value.floatValue(), c.floatValue);
            EXPECT_EQ(c.value.numberValue(), c.numberValue);
        }
        // Checked for the NaN row as well, which expects 0. The 1e300 row expects the largest
        // int64, so a number out of range sticks at the limit.
        EXPECT_EQ(c.value.integerValue(), c.integerValue);
    }
    // 2^40 does not fit in an int. Keeping just its low 32 bits would give 0; the limit is
    // expected instead.
    EXPECT_EQ(Value(std::int64_t{1} << 40).intValue(), std::numeric_limits<int>::max());
    EXPECT_EQ(Value(3.99f).intValue(), 3);
}

TEST(Value, TypedAccessGivesNothingForOtherTypes) {
    Value text("ÅLDER");
    ASSERT_NE(text.string(), nullptr);
    EXPECT_EQ(*text.string(), "ÅLDER");
    EXPECT_EQ(text.dictionary(), nullptr);
    EXPECT_EQ(text.date(), std::nullopt);
    EXPECT_EQ(Value(1).string(), nullptr);
    EXPECT_EQ(Value(fnd::Date(42.0)).date(), fnd::Date(42.0));
    EXPECT_EQ(Value(Value::Array{Value(1), Value(2)}).array()->size(), 2u);
}

TEST(Value, DictionaryAccess) {
    Value memory(Value::Dictionary{
        {"kLastAddedDrinkType", Value(3)},
        {"kLastAddedDrinkAmount", Value(50.0f)},
        {"kLastAddedDrinkAlcholContent", Value(0.045f)},
    });
    ASSERT_NE(memory.valueForKey("kLastAddedDrinkType"), nullptr);
    EXPECT_EQ(memory.valueForKey("kLastAddedDrinkType")->intValue(), 3);
    EXPECT_EQ(memory.valueForKey("kLastAddedDrinkAlcholContent")->floatValue(), 0.045f);
    EXPECT_EQ(memory.valueForKey("kKeyAmount"), nullptr);
    // A value that is no dictionary gives the same null as a missing key, so a caller has one
    // result to test before using the pointer.
    EXPECT_EQ(Value(5).valueForKey("kLastAddedDrinkType"), nullptr);
}

TEST(Value, NumbersCompareByValueWhateverTheirKind) {
    EXPECT_EQ(Value(1.5f), Value(1.5));
    EXPECT_EQ(Value(1), Value(true));
    EXPECT_EQ(Value(70), Value(70.0f));
    EXPECT_EQ(Value(1.7f), Value(static_cast<double>(1.7f)));
    EXPECT_NE(Value(1.7f), Value(1.7));  // the float nearest 1.7 is not the double nearest 1.7
    EXPECT_NE(Value(1), Value("1"));
    EXPECT_EQ(Value("a"), Value(std::string("a")));
    // Equality reaches into the dictionary: integer 2 matches double 2.0 there too, but the keys
    // have to match as well.
    EXPECT_EQ(Value(Value::Dictionary{{"k", Value(2)}}), Value(Value::Dictionary{{"k", Value(2.0)}}));
    EXPECT_NE(Value(Value::Dictionary{{"k", Value(2)}}), Value(Value::Dictionary{{"j", Value(2)}}));
}

TEST(Value, Description) {
    EXPECT_EQ(Value(true).description(), "YES");
    EXPECT_EQ(Value(-4).description(), "-4");
    // Nine significant digits are enough to tell any two floats apart; a plain 1.7 would hide that
    // the stored number is slightly larger.
    EXPECT_EQ(Value(1.7f).description(), "1.70000005");
    // Inside a container strings gain quotes, and false still prints as NO, so the boolean kind is
    // kept even though true compares equal to 1.
    EXPECT_EQ(Value(Value::Dictionary{{"a", Value("x")}, {"b", Value(Value::Array{Value(1), Value(false)})}})
                  .description(),
              "{ a = \"x\"; b = (1, NO); }");
}

}  // namespace
