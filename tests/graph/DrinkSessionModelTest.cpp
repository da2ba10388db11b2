/*
 * Checks that a session record keeps its drinks, grade and start date independently of the session
 * they were read from. Drinks are added to a user, sessions are calculated from them and the
 * record is filled from the single session; the sessions are then let go and rebuilt before the
 * record is read again.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "graph/DrinkSessionModel.h"
#include "kit/Utilities.h"
#include "model/BACCalculator.h"
#include "model/Maxima.h"
#include "model/Session.h"
#include "model/User.h"
#include "tests/model/ModelFixture.h"

namespace {

class SessionRecord : public modeltest::ModelTest {};

TEST_F(SessionRecord, StartsEmptyAndKeepsWhatASessionGaveItAfterTheSessionIsRebuilt) {
    const DrinkSessionModel empty;
    EXPECT_TRUE(empty.drinks().empty());
    EXPECT_EQ(empty.grade(), 0);
    EXPECT_EQ(empty.startDate(), std::nullopt);

    auto user = makeMan();
    auto first = addDrink(user, at(0));
    auto second = addDrink(user, at(1800));
    BACCalculator::updateSessions(user);
    auto sessions = user->sessionsSortedByDate();
    ASSERT_EQ(sessions.size(), 1u);
    auto session = sessions.front();
    auto peak = session->globalMaxima();
    ASSERT_NE(peak, nullptr);

    auto record = std::make_shared<DrinkSessionModel>();
    record->setDrinks(session->drinksSortedByDate());
    record->setGrade(Utilities::gradeForAlcholol(peak->value()));
    record->setStartDate(session->startDate());

    // Sessions are rebuilt from the drinks; the record is not a session and stays as it was.
    session.reset();
    // Together with the reset above, this gives up the test's own pointers to the old session
    // before the rebuild.
    sessions.clear();
    BACCalculator::updateSessionsUsingDrinkAlterationDate(user, at(0));
    EXPECT_EQ(record->drinks(), (std::vector<std::shared_ptr<Drink>>{first, second}));
    EXPECT_EQ(record->grade(), Utilities::gradeForAlcholol(peak->value()));
    // An empty record has grade 0, so this rules out that the comparison above merely matched two
    // zeros.
    EXPECT_GE(record->grade(), 1);
    EXPECT_EQ(record->startDate(), std::optional<fnd::Date>(at(0)));
    EXPECT_EQ(record->drinks().front()->amount(), 40.0f);
}

}  // namespace
