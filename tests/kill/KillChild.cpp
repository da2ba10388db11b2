// The process the kill test ends with SIGKILL: it logs drinks through the model, as the
// drink editor does, and saves after each change. On its standard output it says what it
// is about to save ("intent …") and, once the save has returned, "saved"; the parent holds
// the store to every save that was reported.
//
//   nykter_kill_child HOME SEED START
//
// HOME is the app's home folder, SEED chooses the changes, START (seconds since 2001) is
// the moment its clock starts at; each change moves the clock on by a few minutes.
#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>

#include "model/BACCalculator.h"
#include "model/Drink.h"
#include "model/User.h"
#include "platform/foundation/AppFolders.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/store/CoreData.h"

namespace {

// Unbuffered, so that a line written is a line the parent reads, whenever the kill comes.
void say(const std::string& line) {
    std::string out = line + "\n";
    const char* p = out.data();
    size_t left = out.size();
    while (left > 0) {
        ssize_t n = write(STDOUT_FILENO, p, left);
        if (n <= 0) std::_Exit(3);
        p += n;
        left -= static_cast<size_t>(n);
    }
}

std::string values(const Drink& d) {
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, "%" PRId64 " %d %.9g %.9g %.17g", d.objectID(), d.type().value_or(-1),
                  static_cast<double>(d.amount().value_or(-1)), static_cast<double>(d.alcoholContent().value_or(-1)),
                  d.date() ? d.date()->timeIntervalSinceReferenceDate() : -1.0);
    return buffer;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s HOME SEED START\n", argv[0]);
        return 2;
    }
    fnd::AppFolders::setHome(argv[1]);
    fnd::Bundle::main().setResourcesPath(NYKTER_SOURCE_RESOURCES);
    std::mt19937_64 random(std::strtoull(argv[2], nullptr, 10));
    auto clock = std::make_shared<fnd::VirtualClock>(fnd::Date(std::strtod(argv[3], nullptr)));
    fnd::setCurrentClock(clock);
    auto& defaults = fnd::UserDefaults::standard();
    defaults.setBool("kMaleKey", true);
    defaults.setFloat("KWeightKey", 80.0f);
    defaults.setFloat("kLengthKey", 1.8f);
    defaults.setFloat("KAgeKey", 30.0f);

    if (!store::setupDefaultStore()) {
        say("unopened");
        return 1;
    }
    say("open");
    auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(random); };
    for (long n = 0; n < 1000000; ++n) {
        clock->advance(uniform(30, 40 * 60));
        const fnd::Date now = clock->now();
        auto drinks = store::findAll<Drink>();
        const double pick = uniform(0, 1);
        std::shared_ptr<Drink> drink;
        if (drinks.empty() || pick < 0.75) {
            auto user = User::updateActiveUser(now);
            drink = store::createEntity<Drink>();
            drink->setDate(now - uniform(0, 1800));
            drink->setType(static_cast<int>(uniform(0, 5)));
            drink->setAmount(static_cast<float>(static_cast<int>(uniform(2, 100))));
            drink->setAlcoholContent(static_cast<float>(static_cast<int>(uniform(5, 400))) / 1000.0f);
            drink->setUser(user);
            BACCalculator::updateSessions(user);
            say("intent add " + values(*drink));
        } else {
            drink = drinks[static_cast<size_t>(uniform(0, static_cast<double>(drinks.size())))];
            if (pick < 0.9) {
                drink->setAmount(static_cast<float>(static_cast<int>(uniform(2, 100))));
                BACCalculator::updateSessionsUsingDrinkAlterationDate(drink->user(), drink->date().value_or(now));
                say("intent change " + values(*drink));
            } else {
                auto user = drink->user();
                const fnd::Date date = drink->date().value_or(now);
                say("intent delete " + values(*drink));
                store::deleteObject(drink);
                BACCalculator::updateSessionsUsingDrinkAlterationDate(user, date);
            }
        }
        if (!store::saveDefaultContext()) {
            say("failed");
            return 1;
        }
        say("saved");
    }
    return 0;
}
