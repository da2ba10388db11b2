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
    const fs::path documents = home / "Documents" / kStoreName;
    const fs::path library = home / "Library" / kStoreName;
    std::error_code ec;
    // A damaged store in Documents, once moved aside, is no longer there: the lookup goes on
    // to Library, where a new store is also made.
    if (fs::exists(documents, ec)) slot() = Context::openStore(Model::mergedModelsOfBundle(), documents, library);
    else slot() = Context::openStore(Model::mergedModelsOfBundle(), library);
    return slot()->isPersistent();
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
