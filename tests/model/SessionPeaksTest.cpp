#include <cmath>

#include "model/BACCalculator.h"
#include "model/Maxima.h"
#include "tests/model/ModelFixture.h"
#include "tests/model/literal/LiteralBAC.h"

namespace modeltest {
namespace {

class SessionPeaksTest : public ModelTest {
protected:
    // The session holding the drinks, after a rebuild.
    static std::shared_ptr<Session> sessionOf(const std::shared_ptr<User>& user, const std::shared_ptr<Drink>& drink) {
        BACCalculator::updateSessions(user);
        return drink->session();
    }
    static void expectSamePeak(const std::shared_ptr<Maxima>& peak, const std::shared_ptr<Maxima>& expected) {
        ASSERT_NE(peak, nullptr);
        EXPECT_EQ(peak->date(), expected->date());
        EXPECT_EQ(bits(peak->value()), bits(expected->value()));
    }
    static double secondsAfter(const std::shared_ptr<Maxima>& maxima, double seconds) {
        return *maxima->date() - at(seconds);
    }
};

TEST_F(SessionPeaksTest, OneBeerPeaksAfter1589Seconds) {
    auto man = makeMan();
    auto drink = addDrink(man, at(0));
    auto session = sessionOf(man, drink);
    ASSERT_NE(session, nullptr);
    auto maximas = session->localMaximas();
    ASSERT_TRUE(maximas);
    ASSERT_EQ(maximas->size(), 1u);
    EXPECT_NEAR(secondsAfter((*maximas)[0], 0), 1589.0, 0.5);
    EXPECT_NEAR((*maximas)[0]->value(), 0.1881f, 0.00005f);
    auto peak = session->globalMaxima();
    ASSERT_NE(peak, nullptr);
    expectSamePeak(peak, (*maximas)[0]);
}

TEST_F(SessionPeaksTest, TwoBeersHalfAnHourApartHaveTwoCandidates) {
    auto man = makeMan();
    auto first = addDrink(man, at(0));
    auto second = addDrink(man, at(1800));
    auto session = sessionOf(man, first);
    ASSERT_EQ(session, second->session());
    auto maximas = session->localMaximas();
    ASSERT_TRUE(maximas);
    ASSERT_EQ(maximas->size(), 2u);
    EXPECT_NEAR(secondsAfter((*maximas)[0], 1800), -211.0, 0.5);
    EXPECT_NEAR((*maximas)[0]->value(), 0.1881f, 0.00005f);
    EXPECT_NEAR(secondsAfter((*maximas)[1], 1800), 1645.0, 0.5);
    EXPECT_NEAR((*maximas)[1]->value(), 0.3962f, 0.00005f);

    struct Case {
        std::optional<fnd::Date> after;
        int expected;  // index into maximas, -1 for none
    };
    for (Case c : {Case{std::nullopt, 1}, Case{at(1800), 1}, Case{at(0), 1}, Case{at(1800 + 1645 + 1), -1}}) {
        auto peak = session->globalMaxima(c.after);
        if (c.expected < 0) {
            EXPECT_EQ(peak, nullptr);
        } else {
            expectSamePeak(peak, (*maximas)[static_cast<std::size_t>(c.expected)]);
        }
    }
}

TEST_F(SessionPeaksTest, PeakAfterADateIsTheHighestCandidateAfterIt) {
    // A big drink, then a small one an hour later whose own peak is lower: the highest
    // candidate is the first; after its date only the second is left.
    auto man = makeMan();
    auto big = addDrink(man, at(0), 50.0f, 0.12f);
    addDrink(man, at(kHour), 4.0f, 0.05f);
    auto session = sessionOf(man, big);
    auto maximas = session->localMaximas();
    ASSERT_TRUE(maximas && maximas->size() == 2u);
    ASSERT_GT((*maximas)[0]->value(), (*maximas)[1]->value());
    expectSamePeak(session->globalMaxima(), (*maximas)[0]);
    expectSamePeak(session->globalMaxima(*(*maximas)[0]->date()), (*maximas)[1]);
    EXPECT_EQ(session->globalMaxima(*(*maximas)[1]->date()), nullptr);
}

TEST_F(SessionPeaksTest, WithoutAFactorThePeakIsTheHillClimb) {
    auto man = makeMan();
    auto drink = addDrink(man, at(0));
    auto session = sessionOf(man, drink);
    // The hill climb from the drink gives the sample at 1620 s.
    BACCalculator calculator;
    calculator.setUser(man);
    calculator.setDrinks(session->drinksSortedByDate());
    EXPECT_NEAR(calculator.maximumAlcholInBodyTheOldWay(), 0.1880f, 0.00005f);

    auto light = makeUser(true, std::nullopt, 1.8f, 30.0f);
    auto other = addDrink(light, at(0));
    auto weightless = sessionOf(light, other);
    EXPECT_FALSE(weightless->localMaximas());
    for (std::optional<fnd::Date> after : {std::optional<fnd::Date>(), std::optional<fnd::Date>(at(kHour * 100))}) {
        auto peak = weightless->globalMaxima(after);
        ASSERT_NE(peak, nullptr);
        EXPECT_FALSE(peak->date());
        EXPECT_EQ(peak->value(), 0.0f);
    }
}

TEST_F(SessionPeaksTest, PeakOfDrinksWithoutAlcoholForAUserWithoutWeightIsNotANumber) {
    // No factor and no alcohol: the analytic peak time is not a number, so there is no
    // analytic peak and the session's peak is the hill climb's 0, not a peak at no date.
    auto light = makeUser(false, std::nullopt, std::nullopt, std::nullopt);
    auto empty = addDrink(light, at(0));
    empty->setAmount(std::nullopt);
    auto session = sessionOf(light, empty);
    EXPECT_FALSE(session->localMaximas());
    auto peak = session->globalMaxima();
    ASSERT_NE(peak, nullptr);
    EXPECT_FALSE(peak->date());
    EXPECT_EQ(peak->value(), 0.0f);
}

TEST_F(SessionPeaksTest, AbsorbedDateIsHalfAStepPastTheFirstNegativeSample) {
    auto man = makeMan();
    auto drink = addDrink(man, at(0));
    auto session = sessionOf(man, drink);
    EXPECT_EQ(session->sessionAbsorbedDate(900.0), at(7650));
    EXPECT_EQ(literal::sessionAbsorbedDate(*session, 900.0), at(7650));
    auto empty = store::createEntity<Session>();
    EXPECT_FALSE(empty->sessionAbsorbedDate(900.0));
}

// A damaged store (an amount no glass holds) makes a per mille that never falls; the walk
// gives up and the session counts as having no absorbed date.
TEST_F(SessionPeaksTest, AbsorbedDateWalkEndsOnAValueThatNeverFalls) {
    auto man = makeMan();
    auto drink = addDrink(man, at(0), 3e38f, 1.0f);
    auto session = sessionOf(man, drink);
    ASSERT_NE(session, nullptr);
    EXPECT_FALSE(session->sessionAbsorbedDate(900.0));
    // Ten of them overflow the per mille to infinity, which can only stay infinite.
    auto flood = makeMan();
    std::shared_ptr<Drink> last;
    for (int i = 0; i < 10; ++i) last = addDrink(flood, at(i * 60.0), 3e38f, 1.0f);
    auto flooded = sessionOf(flood, last);
    ASSERT_EQ(flooded->drinks().size(), 10u);
    BACCalculator calculator;
    calculator.setUser(flood);
    calculator.setDrinks(flooded->drinks());
    ASSERT_TRUE(std::isinf(calculator.alcholInBodyAtDate(at(kHour))));
    EXPECT_FALSE(flooded->sessionAbsorbedDate(900.0));
}

TEST_F(SessionPeaksTest, LastAndCurrentSession) {
    auto man = makeMan();
    auto nobody = makeUser(false, std::nullopt, std::nullopt, std::nullopt);
    auto a = addDrink(man, at(0));
    auto b = addDrink(man, at(10 * kHour));
    auto c = addDrink(nobody, at(20 * kHour));
    BACCalculator::updateSessions(man);
    BACCalculator::updateSessions(nobody);
    auto first = a->session(), second = b->session(), weightless = c->session();

    EXPECT_EQ(Session::lastSessionUser(at(-1), man), nullptr);
    EXPECT_EQ(Session::lastSessionUser(at(0), man), first);
    EXPECT_EQ(Session::lastSessionUser(at(30 * kHour), man), second);
    EXPECT_EQ(Session::lastSessionUser(at(30 * kHour), nullptr), weightless);

    // Within 10 s of its start a session is current whatever its per mille.
    EXPECT_EQ(Session::currentSessionUser(at(20 * kHour + 9), nobody), weightless);
    EXPECT_EQ(Session::currentSessionUser(at(20 * kHour + 10), nobody), nullptr);
    EXPECT_EQ(Session::currentSessionUser(at(10 * kHour + 10), man), second);
    EXPECT_EQ(Session::currentSessionUser(at(15 * kHour), man), nullptr);
    EXPECT_EQ(Session::currentSession(at(20 * kHour + 5)), weightless);
    // The per mille is the given user's (none here), not the session's own user's.
    EXPECT_EQ(Session::currentSessionUser(at(10 * kHour + 600), man), second);
    EXPECT_EQ(Session::currentSession(at(10 * kHour + 600)), nullptr);
}

}  // namespace
}  // namespace modeltest
