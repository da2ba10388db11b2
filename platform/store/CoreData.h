#pragma once

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/store/Context.h"
#include "platform/store/EntityClasses.h"
#include "platform/store/ManagedObject.h"
#include "platform/store/Model.h"
#include "platform/store/Value.h"

// The process-wide convenience layer over the object store: one default store and context,
// and fetches by class.
namespace store {

// Opens or creates "CoreDataStore.sqlite": the Documents folder's file when it exists, else
// the Library folder's, else a new one in Library (the folder is created first). A damaged
// file in Documents is moved aside and the lookup goes on in Library. The model is the
// merge of the bundle's model files. Returns false when saves cannot reach the store now;
// the default context then keeps every change in memory (Context::openStore says how and
// for how long; one log line says why). Does nothing when the default store is open.
bool setupDefaultStore();
// The same with a given model and file (tests, benchmarks).
bool setupDefaultStore(std::shared_ptr<const Model> model, const std::filesystem::path& file);
// Drops the default context (its objects become inert) and closes the file; the next
// setup reads the store from disk again.
void closeDefaultStore();
// The default context; sets up the default store first when none is open.
Context& defaultContext();
// Saves when there are changes; a failure is logged. True when nothing is left unsaved.
bool saveDefaultContext();

void deleteObject(const std::shared_ptr<ManagedObject>& object);

namespace detail {
template <class T>
std::shared_ptr<T> cast(const ManagedObjectPtr& object) {
    if (!object) return nullptr;
    auto typed = std::dynamic_pointer_cast<T>(object);
    if (!typed)
        throw std::logic_error("store: an object of entity \"" + entityNameOf<T>() +
                               "\" is not of its registered class (register it before the store opens)");
    return typed;
}
template <class T>
std::vector<std::shared_ptr<T>> castAll(const std::vector<ManagedObjectPtr>& objects) {
    std::vector<std::shared_ptr<T>> out;
    out.reserve(objects.size());
    for (const auto& o : objects) out.push_back(cast<T>(o));
    return out;
}
template <class T>
std::vector<std::shared_ptr<T>> fetch(std::string_view format, std::vector<Value> args, std::string_view sortKey,
                                      bool ascending, bool firstOnly) {
    const std::string entity = entityNameOf<T>();
    FetchRequest request;
    request.entity = entity;
    request.format = format;
    request.arguments = std::move(args);
    request.sortKey = sortKey;
    request.ascending = ascending;
    request.firstOnly = firstOnly;
    return castAll<T>(defaultContext().executeFetchRequest(request));
}
std::string equalityFormat(std::string_view attribute);
}  // namespace detail

template <class T>
std::shared_ptr<T> createEntity() {
    return detail::cast<T>(defaultContext().insertNewObject(entityNameOf<T>()));
}

template <class T>
std::vector<std::shared_ptr<T>> findAll() {
    return detail::fetch<T>({}, {}, {}, true, false);
}

// The objects whose to-many relationship `key` holds nothing, in insertion order: the
// same as testing every object's count, without visiting the others.
template <class T>
std::vector<std::shared_ptr<T>> findAllWithEmptyRelationship(std::string_view key) {
    return detail::castAll<T>(defaultContext().objectsWithEmptyRelationship(entityNameOf<T>(), key));
}

template <class T>
std::vector<std::shared_ptr<T>> findAllWithPredicate(std::string_view format, std::vector<Value> args = {}) {
    return detail::fetch<T>(format, std::move(args), {}, true, false);
}

template <class T>
std::vector<std::shared_ptr<T>> findAllSortedBy(std::string_view key, bool ascending, std::string_view format,
                                                std::vector<Value> args = {}) {
    return detail::fetch<T>(format, std::move(args), key, ascending, false);
}

template <class T>
std::vector<std::shared_ptr<T>> findByAttribute(std::string_view attribute, Value value) {
    return detail::fetch<T>(detail::equalityFormat(attribute), {std::move(value)}, {}, true, false);
}

template <class T>
std::shared_ptr<T> findFirstByAttribute(std::string_view attribute, Value value) {
    auto found = detail::fetch<T>(detail::equalityFormat(attribute), {std::move(value)}, {}, true, true);
    return found.empty() ? nullptr : found.front();
}

template <class T>
std::shared_ptr<T> findFirstWithPredicateSortedBy(std::string_view format, std::string_view key, bool ascending,
                                                  std::vector<Value> args = {}) {
    auto found = detail::fetch<T>(format, std::move(args), key, ascending, true);
    return found.empty() ? nullptr : found.front();
}

}  // namespace store
