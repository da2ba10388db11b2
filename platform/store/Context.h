#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/store/ManagedObject.h"
#include "platform/store/Model.h"
#include "platform/store/Predicate.h"
#include "platform/store/SqliteStore.h"
#include "platform/store/Value.h"

namespace store {

// What a fetch asks for: objects of one entity, optionally matching a predicate, optionally
// sorted by one key path. Unsorted results come in insertion order; sorting is stable.
struct FetchRequest {
    std::string_view entity;
    std::string_view format;   // empty: every object
    std::vector<Value> arguments;
    std::string_view sortKey;  // empty: insertion order
    bool ascending = true;
    bool firstOnly = false;
};

inline constexpr const char* kContextDidSaveNotification = "NSManagedObjectContextDidSaveNotification";

// The object context: every object that was read from the store or inserted lives here,
// and fetches are answered from these objects, so they see unsaved inserts, changes and
// deletes. save() writes every pending change in one SQLite transaction, all or nothing.
class Context {
public:
    // The store at `file`, created (with its folder) when missing.
    // - A file that is damaged (not a database, unreadable pages, tables that lack a
    //   column) or of another data model is moved aside (renamed with a suffix, never
    //   deleted, never written), and every row that can still be read from it is taken over
    //   into the new store. With `newHome`, the store continues there instead: a store that
    //   already exists there is opened as it is and takes nothing from the damaged one.
    // - A file that cannot be read (permissions, I/O errors, a folder in its place) stays
    //   where it is, and the context lives in memory only: saves log and fail.
    // - A store that can be read but not written (a full disk) is read, and the changes
    //   stay in memory until a save finds that writing works again; so does a new store that
    //   cannot be created yet.
    // Each of these takes one log line, which also begins a run of failures: a failed save
    // logs a line only as the first of a run, and the save that works again after a run
    // logs one.
    static std::unique_ptr<Context> openStore(std::shared_ptr<const Model> model, const std::filesystem::path& file,
                                              const std::filesystem::path& newHome = {});
    // A context without a file; save() logs and fails.
    static std::unique_ptr<Context> inMemory(std::shared_ptr<const Model> model);

    ~Context();
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    const Model& model() const { return *model_; }
    // Whether saves reach the file now.
    bool isPersistent() const { return sqlite_ != nullptr; }
    // The file this context reads and saves to (empty when it lives in memory only).
    const std::filesystem::path& storePath() const { return path_; }

    // A new object of the named entity, made as its registered class, with the model's
    // default values. Throws std::logic_error for an entity the model does not have.
    ManagedObjectPtr insertNewObject(std::string_view entityName);
    // Deletes at once in the context (the object becomes inert, the other sides of its
    // relationships forget it); the store forgets it at the next save.
    void deleteObject(const ManagedObjectPtr& object);

    bool hasChanges() const { return insertedLive_ + updatedLive_ + deleted_.size() > 0; }
    // Writes every pending change; on failure nothing is written, the changes stay pending
    // and one log line says why. Returns whether the store now holds every change. A save
    // that wrote something posts kContextDidSaveNotification (sender: the context).
    bool save();

    // Answered without testing every object of the entity where the predicate allows: a
    // test "relationship == object" walks that object's inverse set, and a test of an
    // attribute against a value, or a sort by an attribute, walks that attribute's kept
    // order. The results, their order and their ties are those of testing every object in
    // insertion order and sorting stably.
    std::vector<ManagedObjectPtr> executeFetchRequest(const FetchRequest& request);
    // Every live object of the entity whose to-many relationship `key` holds nothing, in
    // insertion order; found among the objects whose set was emptied or that were made
    // since the last call, not by testing every object. Throws std::logic_error when `key`
    // is not a to-many relationship of the entity.
    std::vector<ManagedObjectPtr> objectsWithEmptyRelationship(std::string_view entityName, std::string_view key);
    // Every live object of an entity, in insertion order.
    const std::vector<ManagedObjectPtr>& registeredObjects(const EntityDescription& entity) const {
        return objects_[entity.index];
    }

private:
    friend class ManagedObject;
    explicit Context(std::shared_ptr<const Model> model);

    void noteUpdated(ManagedObject& object);
    // Kept orders and empty-set watches follow every change through these.
    void willChangeAttribute(ManagedObject& object, std::size_t attribute);
    void didChangeAttribute(ManagedObject& object, std::size_t attribute);
    void noteRelationshipEmptied(ManagedObject& object, std::size_t relationship);

    struct KeptOrder;
    // The kept order of an attribute, made from every live object on first use.
    KeptOrder& keptOrder(const EntityDescription& entity, std::size_t attribute);
    ManagedObjectPtr makeObject(const EntityDescription& entity, std::int64_t id);
    bool load(std::string& reason, bool& damaged);

    void open(const std::filesystem::path& file, const std::filesystem::path& newHome);
    void openReadOnly(const std::filesystem::path& file, const std::string& whyNotWritable,
                      const std::filesystem::path& newHome);
    void replaceDamaged(const std::filesystem::path& file, SqliteStore::Status status, const std::string& reason,
                        const std::filesystem::path& newHome);
    void runUnsaved(const std::filesystem::path& file, const std::string& why);
    void waitForWriting(const std::filesystem::path& file, const std::string& logLine);
    // The same for a store that cannot be created yet, with the one line that says why.
    void waitForCreating(const std::filesystem::path& file, const std::string& why);
    bool reopenForWriting(std::string& reason);
    void noteSaveFailure(const std::string& line);

    // How saves reach the file.
    enum class Saving {
        Writable,
        ReadOnly,    // the store was read; a save first reopens it for writing
        NotCreated,  // there is no store yet; a save first creates it
        Never,       // in memory only
    };
    Saving saving_ = Saving::Never;
    // A failure has been logged and no save has worked since.
    bool failing_ = false;

    std::shared_ptr<const Model> model_;
    std::unique_ptr<SqliteStore> sqlite_;
    std::filesystem::path path_;
    std::vector<std::vector<ManagedObjectPtr>> objects_;  // per entity, ordered by objectID
    // Per entity and attribute: null until a fetch first asks for it.
    std::vector<std::vector<std::unique_ptr<KeptOrder>>> keptOrders_;
    // Per entity and relationship: the objects whose to-many set may be empty (by
    // objectID), once someone asked for them.
    struct EmptyWatch {
        bool on = false;
        std::vector<std::int64_t> candidates;
    };
    std::vector<std::vector<EmptyWatch>> emptyWatches_;
    std::int64_t nextID_ = 1;

    std::vector<ManagedObjectPtr> inserted_;
    std::vector<ManagedObjectPtr> updated_;
    std::vector<ManagedObjectPtr> deleted_;
    std::size_t insertedLive_ = 0;
    std::size_t updatedLive_ = 0;
};

}  // namespace store
