// Makes the fuzzers' seed corpora from the project's own files and from files the app
// itself writes: fuzz_seeds OUT_DIR makes OUT_DIR/{predicate,defaults,interface,store}.
#include <plist/plist.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "fuzz/FuzzEnvironment.h"
#include "model/BACCalculator.h"
#include "model/Drink.h"
#include "model/User.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/store/CoreData.h"

namespace fs = std::filesystem;

namespace {

// Binary mode and a whole-buffer copy keep zero bytes and line ends as they are, which the store
// files need.
std::string readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The formats the app fetches with, and a few bytes for the rest of the input.
void predicates(const fs::path& out) {
    const char* formats[] = {"active == %@", "date > %@", "startDate <= %@", "startDate >= %@",
                             "user == %@ AND date >%@", "user == %@ AND hasImportantChanges == YES",
                             "user == %@ AND startDate <= %@", "user == %@ AND startDate >= %@",
                             "%@ < date", "session.startDate >= %@ AND user.active == NO"};
    // Names the files 1 to 10 in the order of the list. Each holds a format, a newline and the
    // same six bytes.
    int n = 0;
    for (const char* f : formats)
        fuzz::writeFile(out / std::to_string(++n), std::string(f) + "\n" + std::string("\x01\x03\x01\x10\x02\x05", 6));
}

// Every interface file of the bundle, after the name of its owner's class.
void interfaces(const fs::path& out) {
    for (const auto& entry : fs::directory_iterator(fs::path(NYKTER_SOURCE_RESOURCES) / "interfaces")) {
        if (entry.path().extension() != ".json") continue;
        const std::string text = readFile(entry.path());
        // The file's own name serves as the owner's class unless the JSON has a string under
        // "ownerClass".
        std::string owner = entry.path().stem().string();
        // With exceptions turned off, malformed text gives a discarded value that is no object.
        // The file name then stays the owner and the text still becomes a seed.
        auto json = nlohmann::json::parse(text, nullptr, false);
        if (json.is_object() && json.contains("ownerClass") && json["ownerClass"].is_string())
            owner = json["ownerClass"].get<std::string>();
        // The order InterfaceFuzzer reads: the first line is the owner's class, the rest is the
        // text, copied unchanged.
        fuzz::writeFile(out / entry.path().stem(), owner + "\n" + text);
    }
}

// The defaults of a phone after its first start and a few drinks, in both forms.
void defaults(const fs::path& out) {
    // Written under the temporary home, so only the copies in the output folder outlast the run.
    const fs::path file = fuzz::home() / "seeds" / "nykter.plist";
    {
        fnd::UserDefaults d(file);
        d.setBool("kHasSeenWarningKey", true);
        d.setBool("kMaleKey", true);
        d.setFloat("KWeightKey", 80.0f);
        d.setFloat("kLengthKey", 1.8f);
        d.setFloat("KAgeKey", 30.0f);
        d.setBool("kHasSeenTurnPhoneMessage", true);
        d.setObject("kLastAddedDrinkDefaultsKey",
                    fnd::Value(fnd::Value::Dictionary{{"kLastAddedDrinkType", fnd::Value(std::int64_t{1})},
                                                      {"kLastAddedDrinkAmount", fnd::Value(40.0f)},
                                                      {"kLastAddedDrinkAlcholContent", fnd::Value(0.05f)}}));
        d.setObject("kLastDrankBeerValues", fnd::Value(fnd::Value::Dictionary{{"kKeyAmount", fnd::Value(50.0f)},
                                                                              {"kKeyProcent", fnd::Value(0.052f)}}));
        // A date and an array, so that the seed also holds the kinds of value the settings above
        // lack.
        d.setObject("when", fnd::Value(fnd::Date(820497600.0)));
        d.setObject("list", fnd::Value(fnd::Value::Array{fnd::Value("text"), fnd::Value(-3.5)}));
        // Puts the values on disk before the file is read back below.
        d.synchronize();
    }
    const std::string xml = readFile(file);
    fuzz::writeFile(out / "xml", xml);
    plist_t root = nullptr;
    plist_from_xml(xml.data(), static_cast<std::uint32_t>(xml.size()), &root);
    char* bin = nullptr;
    std::uint32_t length = 0;
    // Allocates a buffer of its own, so the tree can be freed right after; the buffer needs
    // plist_to_bin_free.
    plist_to_bin(root, &bin, &length);
    plist_free(root);
    // The length is passed because a binary property list can contain zero bytes, where a C string
    // would end.
    fuzz::writeFile(out / "binary", std::string(bin, length));
    plist_to_bin_free(bin);
}

// Stores as the app leaves them: new, with one period, and with a year's worth of
// periods, sessions and drinks.
void stores(const fs::path& out) {
    // Fills one default store and copies its file out. With no periods the loop is skipped and the
    // store is saved without users or drinks.
    auto make = [&](const char* name, int periods, int drinksEach) {
        const fs::path file = fuzz::home() / "seeds" / name / "CoreDataStore.sqlite";
        store::setupDefaultStore(store::Model::mergedModelsOfBundle(), file);
        for (int p = 0; p < periods; ++p) {
            // Periods start three days apart, oldest first: of 12, the first begins 36 days before
            // the virtual clock's start and the last 3 days before it.
            const fnd::Date begun(820497600.0 - 86400.0 * 3 * (periods - p));
            auto user = store::createEntity<User>();
            user->setCreationDate(begun);
            user->setMale(p % 2 == 0);
            user->setWeight(60.0f + static_cast<float>(p % 30));
            user->setHeight(1.7f);
            user->setAge(30.0f);
            for (int d = 0; d < drinksEach; ++d) {
                auto drink = store::createEntity<Drink>();
                drink->setType(d % 5);
                drink->setAmount(4.0f + static_cast<float>(d % 40));
                drink->setAlcoholContent(0.05f);
                // Drinks are half an hour apart, so eight of them span three and a half hours.
                drink->setDate(begun + 1800.0 * d);
                drink->setUser(user);
            }
            // Runs once the period's drinks all have their date and user.
            BACCalculator::updateSessions(user);
            // Only the last period stays active.
            user->setActive(p + 1 == periods);
        }
        store::saveDefaultContext();
        // Saved and closed before the copy, so that the file is read in its finished state and the
        // next make can open its own store.
        store::closeDefaultStore();
        fuzz::writeFile(out / name, readFile(file));
    };
    make("new", 0, 0);
    make("one-period", 1, 5);
    make("periods", 12, 8);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUT_DIR\n", argv[0]);
        return 2;
    }
    // Comes before the seed makers, since defaults and stores write under the home folder it
    // creates.
    fuzz::setUpOnce();
    const fs::path out = argv[1];
    predicates(out / "predicate");
    interfaces(out / "interface");
    defaults(out / "defaults");
    stores(out / "store");
    return 0;
}
