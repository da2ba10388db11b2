#include "platform/store/CoreData.h"

#include <system_error>

#include "platform/foundation/AppFolders.h"

namespace store {

namespace fs = std::filesystem;

namespace {
std::unique_ptr<Context>& slot() {
    static std::unique_ptr<Context> context;
    return context;
}
constexpr const char* kStoreName = "CoreDataStore.sqlite";
}  // namespace

bool setupDefaultStore(std::shared_ptr<const Model> model, const fs::path& file) {
    if (slot()) return slot()->isPersistent();
    slot() = Context::openStore(std::move(model), file);
    return slot()->isPersistent();
}

bool setupDefaultStore() {
    if (slot()) return slot()->isPersistent();
    // Looked up without creating the folders: only Library is made, and only when needed.
    const fs::path home = fnd::AppFolders::home();
    fs::path file = home / "Documents" / kStoreName;
    std::error_code ec;
    if (!fs::exists(file, ec)) file = home / "Library" / kStoreName;
    return setupDefaultStore(Model::mergedModelsOfBundle(), file);
}

void closeDefaultStore() { slot().reset(); }

Context& defaultContext() {
    if (!slot()) setupDefaultStore();
    return *slot();
}

bool saveDefaultContext() {
    Context& c = defaultContext();
    if (!c.hasChanges()) return true;
    return c.save();
}

void deleteObject(const std::shared_ptr<ManagedObject>& object) {
    if (object && object->managedObjectContext()) object->managedObjectContext()->deleteObject(object);
}

namespace detail {
std::string equalityFormat(std::string_view attribute) { return std::string(attribute) + " == %@"; }
}  // namespace detail

}  // namespace store
