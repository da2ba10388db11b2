// Opening a store file that may be damaged in any way. Input: the bytes of the store file.
// Properties: opening never crashes; a store that opens for saving takes a new object and
// saves it; and the store the app then holds opens again cleanly, with every object it
// showed and the new one: what was taken over from a damaged file is sound.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/FuzzEnvironment.h"
#include "platform/foundation/Log.h"
#include "platform/store/Context.h"
#include "platform/store/Model.h"

namespace {

namespace fs = std::filesystem;

std::shared_ptr<const store::Model> model() {
    static const auto m = store::Model::mergedModelsOfBundle();
    return m;
}

std::vector<std::size_t> counts(const store::Context& context) {
    std::vector<std::size_t> n;
    for (const auto& e : context.model().entities()) n.push_back(context.registeredObjects(e).size());
    return n;
}

std::string describe(const std::vector<std::size_t>& n) {
    std::string s;
    for (std::size_t c : n) s += std::to_string(c) + " ";
    return s;
}

// Every value and relationship of every object, both sides.
void readEverything(const store::Context& context) {
    for (const auto& e : context.model().entities())
        for (const auto& o : context.registeredObjects(e)) {
            for (const auto& a : e.attributes) o->valueForKey(a.name);
            for (const auto& r : e.relationships) {
                if (r.toMany)
                    o->objectsForKey(r.name);
                else
                    o->valueForKey(r.name);
            }
        }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUpOnce();
    model();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fs::path file = fuzz::inputAsFile("Library", "CoreDataStore.sqlite", data, size);

    std::vector<std::size_t> expected;
    {
        fnd::LogCapture log;
        auto context = store::Context::openStore(model(), file);
        readEverything(*context);
        if (!context->isPersistent()) return 0;
        context->insertNewObject("User");
        expected = counts(*context);
        if (!context->save())
            fuzz::fail("a store that opened for saving cannot save: " + (log.lines().empty() ? "" : log.lines().back()));
    }
    fnd::LogCapture log;
    auto context = store::Context::openStore(model(), file);
    // Values and links it could not read stay in the rows it did not rewrite, and are told
    // of again; anything more is a fault of what the app wrote.
    for (const auto& line : log.lines())
        if (line.find("read as absent") == std::string::npos)
            fuzz::fail("the store the app saved does not open cleanly: " + line);
    if (counts(*context) != expected)
        fuzz::fail("the store held " + describe(expected) + "objects and opens with " + describe(counts(*context)));
    readEverything(*context);
    return 0;
}
