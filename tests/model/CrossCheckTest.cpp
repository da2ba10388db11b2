// The calculator's faster forms (one snapshot per evaluation set, one fetch per rebuild)
// against the literal algorithms, bit for bit, on seeded random drinking periods.
#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <random>

#include "model/BACCalculator.h"
#include "model/Maxima.h"
#include "tests/model/ModelFixture.h"
#include "tests/model/literal/LiteralBAC.h"

namespace modeltest {
namespace {

using Drinks = BACCalculator::Drinks;

// A drink as plain values, apart from the store, so that one random draw can be built twice as two
// separate but equal periods. The offset is in seconds from at(0).
struct DrinkValues {
    double offset;
    std::optional<float> amount, content;
    std::int32_t type;
};

struct Profile {
    std::optional<bool> male;
    std::optional<float> weight, height, age;
};

class CrossCheckTest : public ModelTest {
protected:
    // The seed is fixed and each test gets a fresh fixture, so each starts from the same sequence.
    // A draw added, removed or moved changes the data of all draws after it in that test.
    std::mt19937 rng{20261219u};

    double uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); }
    bool chance(double p) { return std::bernoulli_distribution(p)(rng); }

    // About one profile in twenty has no weight and one in twenty has age 0, which for a man
    // leaves no usable factor, so the forms are also compared where nothing is absorbed.
    Profile randomProfile() {
        Profile p;
        p.male = chance(0.5);
        p.weight = chance(0.05) ? std::nullopt : std::optional<float>(static_cast<float>(uniform(45, 130)));
        p.height = static_cast<float>(uniform(1.5, 2.05));
        p.age = chance(0.05) ? 0.0f : static_cast<float>(uniform(18, 85));
        return p;
    }

    // The type is drawn first because it picks the base values; both tables need an entry for each
    // of the types 0 to 4. A type 1 drink gets 40 * 0.5 to 2.0, so 20 to 80 cl, at 3.5 to 6.5 %.
    DrinkValues randomDrink(double offset) {
        static const float amounts[] = {4, 40, 15, 33, 4};
        static const float contents[] = {0.4f, 0.05f, 0.12f, 0.05f, 0.4f};
        DrinkValues d;
        d.type = std::uniform_int_distribution<std::int32_t>(0, 4)(rng);
        d.offset = offset;
        d.amount = amounts[d.type] * static_cast<float>(uniform(0.5, 2.0));
        d.content = contents[d.type] * static_cast<float>(uniform(0.7, 1.3));
        // A few drinks are damaged after their normal values are drawn, so a damaged drink uses up
        // as many draws as a sound one. A missing amount overrides a not-a-number one.
        if (chance(0.03)) d.amount = std::numeric_limits<float>::quiet_NaN();
        if (chance(0.03)) d.content = -0.05f;
        if (chance(0.02)) d.amount = std::nullopt;
        return d;
    }

    std::vector<DrinkValues> randomDrinks() {
        const int count = std::uniform_int_distribution<int>(1, 30)(rng);
        std::vector<DrinkValues> drinks;
        double t = uniform(0, 3600);
        for (int i = 0; i < count; ++i) {
            drinks.push_back(randomDrink(t));
            if (chance(0.05)) continue;  // the next one at the same instant
            // About one gap in seven is 3 to 14 hours, long enough for a single beer to wear off;
            // the others are whole seconds between one minute and ninety.
            t += chance(0.15) ? uniform(3 * kHour, 14 * kHour) : std::round(uniform(60, 90 * 60));
        }
        std::shuffle(drinks.begin(), drinks.end(), rng);  // logged in any order
        return drinks;
    }

    // Keeps the order of the values, so out[i] is built from values[i]. Two periods made from the
    // same values can therefore be compared drink by drink by index.
    static std::shared_ptr<User> makePeriod(const Profile& p, const std::vector<DrinkValues>& values, Drinks& out) {
        auto user = makeUser(p.male, p.weight, p.height, p.age);
        out.clear();
        for (const DrinkValues& v : values) {
            auto drink = addDrink(user, at(v.offset));
            drink->setAmount(v.amount);
            drink->setAlcoholContent(v.content);
            drink->setType(v.type);
            out.push_back(drink);
        }
        return user;
    }

    // What a rebuild left: for each drink, its session's start and the first drink (by
    // index) of that session, and its change mark.
    struct Placement {
        std::optional<fnd::Date> start;
        // -1 stands for a drink without a session, which no index can equal.
        int group = -1;
        bool marked = false;
        bool operator==(const Placement&) const = default;
    };
    // The two periods have different Session objects, so pointers can't be compared; each session
    // is named by the index of its first drink in the list. emplace keeps the number already
    // there: drinks in sessions A, B, A give groups 0, 1, 0.
    static std::vector<Placement> placements(const Drinks& drinks) {
        std::map<Session*, int> groups;
        std::vector<Placement> out;
        for (std::size_t i = 0; i < drinks.size(); ++i) {
            Placement p;
            p.marked = drinks[i]->hasImportantChanges().value_or(false);
            if (auto s = drinks[i]->session()) {
                p.start = s->startDate();
                p.group = groups.emplace(s.get(), static_cast<int>(i)).first->second;
            }
            out.push_back(p);
        }
        return out;
    }

    // A failed ASSERT here leaves only this function, and the calling test goes on with its next
    // session.
    static void expectSameMaximas(const Session& session) {
        const auto fast = session.localMaximas();
        const auto slow = literal::localMaximas(session);
        ASSERT_EQ(fast.has_value(), slow.has_value());
        if (fast) {
            ASSERT_EQ(fast->size(), slow->size());
            for (std::size_t i = 0; i < fast->size(); ++i) {
                EXPECT_EQ(bits((*fast)[i]->date()->timeIntervalSinceReferenceDate()),
                          bits((*slow)[i]->date()->timeIntervalSinceReferenceDate()));
                EXPECT_EQ(bits((*fast)[i]->value()), bits((*slow)[i]->value()));
            }
        }
        // The first entry asks for the peak with no lower date; the others ask from each drink's
        // date on.
        std::vector<std::optional<fnd::Date>> afters{std::nullopt};
        for (const auto& drink : session.drinks()) afters.push_back(drink->date());
        for (const auto& after : afters) {
            const auto a = session.globalMaxima(after);
            const auto b = literal::globalMaxima(session, after);
            // Both must agree on having no peak before either pointer is read.
            ASSERT_EQ(a == nullptr, b == nullptr);
            if (!a) continue;
            EXPECT_EQ(a->date(), b->date());
            EXPECT_EQ(bits(a->value()), bits(b->value()));
        }
        const auto absorbed = session.sessionAbsorbedDate(900.0);
        const auto literalAbsorbed = literal::sessionAbsorbedDate(session, 900.0);
        EXPECT_EQ(absorbed, literalAbsorbed);
    }
};

TEST_F(CrossCheckTest, PerMilleCurvesAndHillClimbsMatchTheLiteralForms) {
    for (int period = 0; period < 40; ++period) {
        SCOPED_TRACE(period);
        Drinks drinks;
        auto user = makePeriod(randomProfile(), randomDrinks(), drinks);
        BACCalculator calculator;
        calculator.setUser(user);
        calculator.setDrinks(drinks);

        // The drinks are shuffled, so the latest offset has to be searched for. makePeriod dates
        // each drink, which makes the dereference valid.
        double last = 0;
        for (const auto& d : drinks) last = std::max(last, *d->date() - at(0));
        std::vector<fnd::Date> dates;
        // Starts an hour before at(0) and runs ten hours past the last drink. The step is drawn
        // anew each time, so the samples don't fall on a regular grid.
        for (double t = -kHour; t < last + 10 * kHour; t += uniform(30, 900)) dates.push_back(at(t));
        const auto curve = calculator.alcholInBodyAtDates(dates);
        for (std::size_t i = 0; i < dates.size(); ++i) {
            const float slow = literal::alcholInBodyAtDate(calculator, dates[i]);
            // Three ways to one value: a single evaluation, the curve made in one call and the
            // literal form must share the same bits.
            ASSERT_EQ(bits(calculator.alcholInBodyAtDate(dates[i])), bits(slow)) << i;
            ASSERT_EQ(bits(curve[i]), bits(slow)) << i;
            ASSERT_EQ(bits(calculator.totalBACAbsorption(dates[i])), bits(literal::totalBACAbsorption(calculator, dates[i])));
        }
        for (int i = 0; i < 4; ++i) {
            const fnd::Date from = at(uniform(-kHour, last + kHour));
            EXPECT_EQ(bits(calculator.maximumAlcholInBodyFromDate(from)),
                      bits(literal::maximumAlcholInBodyFromDate(calculator, from)));
        }
        // Nothing is drawn in this branch, so skipping it for longer periods leaves the random
        // sequence as it was.
        if (drinks.size() <= 12) {
            EXPECT_EQ(bits(calculator.maximumAlcholInBodyTheOldWay()),
                      bits(literal::maximumAlcholInBodyTheOldWay(calculator)));
        }
    }
}

// Two identical periods in one store: one kept by the literal rebuild, one by the fast
// one, through the same edits. Their sessions must come out alike, and the peaks of the
// fast one's sessions must match the literal peaks.
TEST_F(CrossCheckTest, SessionRebuildAndPeaksMatchTheLiteralForms) {
    for (int period = 0; period < 25; ++period) {
        SCOPED_TRACE(period);
        const Profile profile = randomProfile();
        const auto values = randomDrinks();
        Drinks slowDrinks, fastDrinks;
        auto slowUser = makePeriod(profile, values, slowDrinks);
        auto fastUser = makePeriod(profile, values, fastDrinks);

        // Round 0 compares the period as built, and each later round compares it after one more
        // edit. The edits pile up, so a rebuild also starts from the sessions and marks left by
        // the one before.
        for (int round = 0; round < 4; ++round) {
            SCOPED_TRACE(round);
            literal::updateSessions(slowUser);
            BACCalculator::updateSessions(fastUser);
            // Checked before the peaks, because a difference in grouping would make the peaks
            // differ as well.
            ASSERT_EQ(placements(fastDrinks), placements(slowDrinks));
            for (const auto& session : fastUser->sessions()) expectSameMaximas(*session);

            // The same edit on both: move a drink, change an amount, delete or add one.
            const std::size_t k = std::uniform_int_distribution<std::size_t>(0, fastDrinks.size() - 1)(rng);
            // The edit's values are drawn once, outside apply, so both periods get the same
            // change. The extra drink is drawn even when it isn't used, which keeps the calls per
            // round alike whatever the edit.
            const int edit = std::uniform_int_distribution<int>(0, 3)(rng);
            const double shift = std::round(uniform(-5 * kHour, 5 * kHour));
            const DrinkValues extra = randomDrink(uniform(-kHour, 30 * kHour));
            auto apply = [&](const std::shared_ptr<User>& user, Drinks& drinks) {
                auto& drink = drinks[k];
                switch (edit) {
                    case 0: drink->setDate(*drink->date() + shift); break;
                    // A missing amount becomes 10 * 1.5 = 15, so this edit can turn a drink
                    // without alcohol into one that counts; a not-a-number amount stays as it is.
                    case 1: drink->setAmount(drink->amount().value_or(10.0f) * 1.5f); break;
                    case 2:
                        // The last drink is never deleted, so the list can't become empty and
                        // size() - 1 in the draw of k can't wrap round.
                        if (drinks.size() > 1) {
                            // The object is deleted before the erase because drink is a reference
                            // into the vector; after the erase it would no longer refer to this
                            // drink.
                            store::deleteObject(drink);
                            drinks.erase(drinks.begin() + static_cast<std::ptrdiff_t>(k));
                        }
                        break;
                    default: {
                        auto added = addDrink(user, at(extra.offset));
                        added->setAmount(extra.amount);
                        added->setAlcoholContent(extra.content);
                        drinks.push_back(added);
                    }
                }
            };
            apply(slowUser, slowDrinks);
            apply(fastUser, fastDrinks);
        }
    }
}

TEST_F(CrossCheckTest, FirstSessionAfterMatchesTheLiteralForm) {
    for (int period = 0; period < 20; ++period) {
        Drinks drinks;
        auto user = makePeriod(randomProfile(), randomDrinks(), drinks);
        for (const auto& drink : drinks) {
            // One second before the drink, so the drink itself lies after the date asked about.
            const fnd::Date from = *drink->date() - 1.0;
            auto fast = BACCalculator::firstSessionAfterUser(from, user);
            auto slow = literal::firstSessionAfterUser(from, user);
            ASSERT_EQ(fast == nullptr, slow == nullptr);
            if (fast) {
                // Compares what the pointers refer to, since the two forms need not give back the
                // same object.
                EXPECT_EQ(*fast, *slow) << period;
            }
        }
    }
}

}  // namespace
}  // namespace modeltest
