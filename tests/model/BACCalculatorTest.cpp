/*
 * Checks BACCalculator's per-mille values, absorption, peak search and glass count against
 * hand-worked numbers, and some of them against the slower functions in the literal namespace. A
 * test builds users and drinks at offsets in seconds from at(0), gives them to a calculator and
 * then asks it for values. The value is the alcohol absorbed less an elimination that grows with
 * the time since the earliest drink, so it turns negative once the absorbed part is used up.
 * bits() is used where two computations must agree to the last bit.
 */
#include <cmath>
#include <limits>

#include "model/BACCalculator.h"
#include "tests/model/ModelFixture.h"
#include "tests/model/literal/LiteralBAC.h"

namespace modeltest {
namespace {

class BACCalculatorTest : public ModelTest {
protected:
    // A calculator for the worked examples' man and one beer of 40 cl at 5 % at time 0.
    BACCalculator manWithOneBeer() {
        auto user = makeMan();
        BACCalculator calculator;
        calculator.setUser(user);
        // The list is a temporary; a caller whose later changes must be seen passes a shared_ptr
        // instead, as KeepsTheCallersListAndSeesLaterChanges does.
        calculator.setDrinks(BACCalculator::Drinks{addDrink(user, at(0))});
        return calculator;
    }
};

// Absorption divides by this factor times the weight, so when this fails the worked per-mille
// values fail with it.
TEST_F(BACCalculatorTest, WatsonFactorOfTheWorkedExampleMan) {
    EXPECT_NEAR(manWithOneBeer().watson(), 0.6786f, 0.00005f);
}

TEST_F(BACCalculatorTest, PerMilleOfOneBeerMatchesTheWorkedExamples) {
    const BACCalculator calculator = manWithOneBeer();
    struct Case {
        double seconds;
        float perMille;
    };
    // After an hour: 1.578 / (0.6786 * 80) = 0.02907 percent in full, of which 1 - e^-5 = 0.9933
    // is absorbed, 0.02887; less 0.016 for the hour that is 0.01287, or 0.1287 per mille. After
    // two hours 0.032 is eliminated against 0.02907 taken up, hence the value below zero.
    for (Case c : {Case{0, 0.0f}, Case{600, 0.1377f}, Case{1800, 0.1868f}, Case{3600, 0.1287f}, Case{7200, -0.0293f}}) {
        SCOPED_TRACE(c.seconds);
        const float value = calculator.alcholInBodyAtDate(at(c.seconds));
        EXPECT_NEAR(value, c.perMille, 0.00005f);
        EXPECT_EQ(bits(value), bits(literal::alcholInBodyAtDate(calculator, at(c.seconds))));
        // BAC is in percent; the per mille is that float times ten, with no clamping at zero in
        // between.
        EXPECT_EQ(bits(value), bits(calculator.BAC(at(c.seconds)) * 10.0f));
    }
    // Before the first drink the value is exactly 0; running the elimination backwards would give
    // a small positive one.
    EXPECT_EQ(calculator.alcholInBodyAtDate(at(-1)), 0.0f);
}

TEST_F(BACCalculatorTest, AbsorptionIsFirstOrderAndZeroBeforeTheDrink) {
    const BACCalculator calculator = manWithOneBeer();
    // 1.578 is the beer's 15.78 g divided by ten, which over kilograms of body weight gives
    // percent.
    const float full = 1.578f / (calculator.watson() * 80.0f);
    EXPECT_EQ(calculator.BACAbsorptionA(-1.0f, 1.578f), 0.0f);
    EXPECT_EQ(calculator.BACAbsorptionA(0.0f, 1.578f), 0.0f);
    EXPECT_NEAR(calculator.BACAbsorptionA(3600.0f, 1.578f), full * (1.0f - std::exp(-5.0f)), 1e-7f);
    // After a day the exponent is -120, and e^-120 is too small to change 1.0f, so exact equality
    // holds here.
    EXPECT_EQ(calculator.BACAbsorptionA(86400.0f, 1.578f), full);
    EXPECT_EQ(calculator.totalBACAbsorption(at(86400)), full);
}

// Profiles without the values a factor needs, and the woman's formula that ignores age.
TEST_F(BACCalculatorTest, FactorNeedsWeightAndForAManAge) {
    // An absent value is nullopt, unlike a stored 0; the rows hold both, since either leaves the
    // factor unusable where the formula needs that value.
    struct Case {
        const char* name;
        std::optional<bool> male;
        std::optional<float> weight, height, age;
        bool absorbs;
    };
    const Case cases[] = {
        {"man", true, 80.0f, 1.8f, 30.0f, true},
        {"man without age", true, 80.0f, 1.8f, std::nullopt, false},
        {"man of age 0", true, 80.0f, 1.8f, 0.0f, false},
        {"woman of age 0", false, 60.0f, 1.65f, 0.0f, true},
        {"sex unknown counts as woman", std::nullopt, 60.0f, 1.65f, std::nullopt, true},
        {"weight 0", false, 0.0f, 1.65f, 30.0f, false},
        {"no weight", true, std::nullopt, 1.8f, 30.0f, false},
        {"no profile at all", std::nullopt, std::nullopt, std::nullopt, std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto user = makeUser(c.male, c.weight, c.height, c.age);
        BACCalculator calculator;
        calculator.setUser(user);
        calculator.setDrinks(BACCalculator::Drinks{addDrink(user, at(0))});
        // Zero, a negative number and not-a-number all fail this comparison alike; it is the exact
        // BAC check below that keeps not-a-number out of the results.
        EXPECT_EQ(calculator.watson() > 0.0f, c.absorbs);
        EXPECT_EQ(calculator.alcholInBodyAtDate(at(0)), 0.0f);
        const float afterAnHour = calculator.alcholInBodyAtDate(at(kHour));
        if (c.absorbs) {
            EXPECT_GT(afterAnHour, 0.0f);
        } else {
            // Nothing is absorbed: BAC is the elimination alone, -0.016 percent an hour.
            EXPECT_EQ(calculator.BAC(at(kHour)), -0.016f);
        }
    }
    // The woman's factor does not depend on age.
    auto young = makeUser(false, 60.0f, 1.65f, 20.0f);
    auto old = makeUser(false, 60.0f, 1.65f, 70.0f);
    BACCalculator a, b;
    a.setUser(young);
    b.setUser(old);
    EXPECT_EQ(bits(a.watson()), bits(b.watson()));
}

// With no drinks there is no earliest date and so no elimination. With a drink but no user the
// elimination runs although nothing is absorbed: -0.016 percent, times ten, after an hour.
TEST_F(BACCalculatorTest, WithoutUserOrDrinksNothingIsAbsorbed) {
    auto user = makeMan();
    BACCalculator calculator;
    EXPECT_EQ(calculator.alcholInBodyAtDate(at(0)), 0.0f);
    EXPECT_EQ(calculator.maximumAlcholInBodyTheOldWay(), 0.0f);
    calculator.setDrinks(BACCalculator::Drinks{addDrink(user, at(0))});
    EXPECT_EQ(calculator.alcholInBodyAtDate(at(0)), 0.0f);
    EXPECT_FLOAT_EQ(calculator.alcholInBodyAtDate(at(kHour)), -0.16f);
}

TEST_F(BACCalculatorTest, EliminationCountsFromTheEarliestDrinkOfTheSet) {
    auto user = makeMan();
    auto early = addDrink(user, at(0));
    auto late = addDrink(user, at(2 * kHour));
    BACCalculator both, lateOnly;
    both.setUser(user);
    lateOnly.setUser(user);
    // The array order is not the date order: the earliest drink is found by date.
    both.setDrinks(BACCalculator::Drinks{late, early});
    lateOnly.setDrinks(BACCalculator::Drinks{late});
    EXPECT_EQ(lateOnly.alcholInBodyAtDate(at(2 * kHour)), 0.0f);
    EXPECT_EQ(lateOnly.alcholInBodyAtDate(at(kHour)), 0.0f);
    // The late beer adds nothing at its own instant, so this is the early beer's value after two
    // hours.
    EXPECT_NEAR(both.alcholInBodyAtDate(at(2 * kHour)), -0.0293f, 0.00005f);
    // At three hours the late beer alone stands at 0.1287. Together the beers have given 0.2907 +
    // 0.2887, but three hours of elimination take 0.48, which leaves about 0.099.
    EXPECT_GT(lateOnly.alcholInBodyAtDate(at(3 * kHour)), both.alcholInBodyAtDate(at(3 * kHour)));
}

TEST_F(BACCalculatorTest, KeepsTheCallersListAndSeesLaterChanges) {
    auto user = makeMan();
    auto list = std::make_shared<BACCalculator::Drinks>();
    BACCalculator calculator;
    calculator.setUser(user);
    // The calculator shares this list, so a push_back or setAmount must show at the next
    // evaluation without another setDrinks; a result cached here would break that.
    calculator.setDrinks(list);
    EXPECT_EQ(calculator.drinks(), list);
    EXPECT_EQ(calculator.alcholInBodyAtDate(at(1800)), 0.0f);
    list->push_back(addDrink(user, at(0)));
    EXPECT_NEAR(calculator.alcholInBodyAtDate(at(1800)), 0.1868f, 0.00005f);
    list->front()->setAmount(0.0f);
    // The drink without alcohol still has a date and so still starts the elimination: half an hour
    // at 0.16 gives -0.08.
    EXPECT_LT(calculator.alcholInBodyAtDate(at(1800)), 0.0f);
}

// The search goes in steps of 60 s and gives back the sample that ended it, not the better one
// before. The curve's top is near 1589 s, where absorption has slowed to the rate of elimination,
// so 1560 s and 1620 s lie on either side of it.
TEST_F(BACCalculatorTest, HillClimbStopsOneStepPastTheHighestSample) {
    const BACCalculator calculator = manWithOneBeer();
    // From the drink: the highest sample is at 1560 s, the result the one at 1620 s.
    const float fromDrink = calculator.maximumAlcholInBodyFromDate(at(0));
    EXPECT_NEAR(fromDrink, 0.1880f, 0.00005f);
    EXPECT_EQ(bits(fromDrink), bits(calculator.alcholInBodyAtDate(at(1620))));
    EXPECT_LT(calculator.alcholInBodyAtDate(at(1560)) - fromDrink, 0.001f);
    EXPECT_GT(calculator.alcholInBodyAtDate(at(1560)), fromDrink);
    // Past the top the first step is already lower: the value 60 s later.
    EXPECT_EQ(bits(calculator.maximumAlcholInBodyFromDate(at(kHour))),
              bits(calculator.alcholInBodyAtDate(at(kHour + 60))));
    EXPECT_EQ(bits(calculator.maximumAlcholInBodyTheOldWay()), bits(fromDrink));
    // Not a number gives itself back at once.
    EXPECT_TRUE(std::isnan(calculator.maximumAlcholInBodyFromDate(fnd::Date(std::nan("")))));
}

// Without a profile the curve only falls from the first drink on, so a bare climb would end on a
// negative sample; the result must be held at 0.
TEST_F(BACCalculatorTest, OldWayIsAtLeastZero) {
    auto user = makeUser(false, std::nullopt, std::nullopt, std::nullopt);
    BACCalculator calculator;
    calculator.setUser(user);
    calculator.setDrinks(BACCalculator::Drinks{addDrink(user, at(0)), addDrink(user, at(kHour))});
    EXPECT_EQ(calculator.maximumAlcholInBodyTheOldWay(), 0.0f);
}

TEST_F(BACCalculatorTest, UnitCountsWholeTwelveGramGlasses) {
    auto user = makeMan();
    struct Glass {
        float amount, content;
    };
    struct Case {
        std::vector<Glass> glasses;
        int units;
    };
    // Glasses are cut down to whole ones: 15.78 / 12 = 1.3 gives 1, and 31.56 / 12 = 2.6 gives 2.
    const Case cases[] = {
        {{}, 0},
        {{{40, 0.05f}}, 1},              // 15.78 g
        {{{40, 0.05f}, {40, 0.05f}}, 2},  // 31 g
        {{{4, 0.40f}}, 1},               // 12 g
        {{{33, 0.05f}}, 1},
        {{{25, 0.04f}}, 0},  // 7 g
    };
    for (const Case& c : cases) {
        BACCalculator::Drinks drinks;
        for (Glass g : c.glasses) drinks.push_back(addDrink(user, at(0), g.amount, g.content));
        EXPECT_EQ(BACCalculator::unitCountForDrinks(drinks), c.units) << c.glasses.size() << " glasses";
    }
}

// Values the app never writes, as a damaged store might hold them, count as no alcohol
// instead of turning every later value into not-a-number.
TEST_F(BACCalculatorTest, OutOfRangeDrinksCountAsNoAlcohol) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        std::optional<float> amount, content;
        std::optional<std::int32_t> type;
    };
    // 3e38 fits in a float but its product with 3e38 does not, so that row reaches infinity by
    // arithmetic and not by a stored value.
    const Case cases[] = {
        {"negative amount", -40.0f, 0.05f, 1},
        {"negative content", 40.0f, -0.05f, 1},
        {"NaN amount", nan, 0.05f, 1},
        {"NaN content", 40.0f, nan, 1},
        {"infinite amount", inf, 0.05f, 1},
        {"overflowing alcohol", 3e38f, 3e38f, 1},
        {"negative type", 40.0f, 0.05f, -1},
        {"unknown type", 40.0f, 0.05f, 5},
        {"no amount", std::nullopt, 0.05f, 1},
    };
    auto user = makeMan();
    auto good = addDrink(user, at(0));
    BACCalculator reference;
    reference.setUser(user);
    reference.setDrinks(BACCalculator::Drinks{good});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The damaged drink comes ten minutes after the good one, so the good one stays the
        // earliest and elimination starts alike in both calculators.
        auto bad = addDrink(user, at(600));
        bad->setAmount(c.amount);
        bad->setAlcoholContent(c.content);
        bad->setType(c.type);
        BACCalculator calculator;
        calculator.setUser(user);
        calculator.setDrinks(BACCalculator::Drinks{good, bad});
        for (double t : {600.0, 1800.0, 7200.0}) {
            EXPECT_EQ(bits(calculator.alcholInBodyAtDate(at(t))), bits(reference.alcholInBodyAtDate(at(t))));
            EXPECT_EQ(bits(literal::alcholInBodyAtDate(calculator, at(t))), bits(reference.alcholInBodyAtDate(at(t))));
        }
        EXPECT_EQ(BACCalculator::unitCountForDrinks({good, bad}), 1);
        EXPECT_EQ(bits(calculator.maximumAlcholInBodyTheOldWay()), bits(reference.maximumAlcholInBodyTheOldWay()));
    }
}

TEST_F(BACCalculatorTest, DrinkWithoutDateTakesNoPart) {
    auto user = makeMan();
    auto good = addDrink(user, at(0));
    auto undated = addDrink(user, at(0));
    undated->setDate(std::nullopt);
    BACCalculator calculator, reference;
    calculator.setUser(user);
    reference.setUser(user);
    // The undated drink stands first, so taking the start from the first element instead of the
    // earliest date would fail here.
    calculator.setDrinks(BACCalculator::Drinks{undated, good});
    reference.setDrinks(BACCalculator::Drinks{good});
    EXPECT_EQ(bits(calculator.alcholInBodyAtDate(at(1800))), bits(reference.alcholInBodyAtDate(at(1800))));
    calculator.setDrinks(BACCalculator::Drinks{undated});
    // Alone it gives no earliest date, so the value is 0 and not a negative elimination.
    EXPECT_EQ(calculator.alcholInBodyAtDate(at(1800)), 0.0f);
}

TEST_F(BACCalculatorTest, CurveInOneCallEqualsSingleEvaluations) {
    const BACCalculator calculator = manWithOneBeer();
    std::vector<fnd::Date> dates;
    // One sample a minute from an hour before the drink to 599 minutes after it covers the flat
    // start, the climb and the long fall below zero.
    for (int minute = -60; minute < 600; ++minute) dates.push_back(at(minute * 60.0));
    const auto curve = calculator.alcholInBodyAtDates(dates);
    ASSERT_EQ(curve.size(), dates.size());
    for (std::size_t i = 0; i < dates.size(); ++i) {
        ASSERT_EQ(bits(curve[i]), bits(calculator.alcholInBodyAtDate(dates[i]))) << i;
    }
}

}  // namespace
}  // namespace modeltest
