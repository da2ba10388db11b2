#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Date.h"
#include "platform/foundation/Object.h"
#include "platform/store/Model.h"
#include "platform/store/Value.h"

namespace store {

class Context;

// One object of the store. Its values live here; the context that made or fetched it owns
// it. Once deleted (or once its context is gone) it is inert: every read gives nothing,
// every write is ignored, and it is in no relationship and no fetch; it stays a valid C++
// object for as long as someone holds it.
class ManagedObject : public fnd::Object {
public:
    ManagedObject() = default;
    ~ManagedObject() override = default;

    // Nullptr for an object that was never in a context.
    const EntityDescription* entity() const { return entity_; }
    // The store-wide identity; increases with creation, so it is also the insertion order.
    std::int64_t objectID() const { return id_; }
    Context* managedObjectContext() const { return context_; }
    bool isDeleted() const { return (state_ & kDeleted) != 0; }
    bool isInserted() const { return (state_ & kInserted) != 0; }
    bool isUpdated() const { return (state_ & kUpdated) != 0; }
    // False once deleted or detached from its context.
    bool isLive() const { return context_ != nullptr && !isDeleted(); }

    // Key-value access by name: attributes and to-one relationships. Unknown keys and
    // values of the wrong type are programming errors (std::logic_error naming them).
    Value valueForKey(std::string_view key) const;
    void setValueForKey(std::string_view key, const Value& value);

    // To-many relationships, in insertion order of the members.
    std::vector<std::shared_ptr<ManagedObject>> objectsForKey(std::string_view key) const;
    void addObjectForKey(std::string_view key, const std::shared_ptr<ManagedObject>& object);
    void removeObjectForKey(std::string_view key, const std::shared_ptr<ManagedObject>& object);
    std::size_t countForKey(std::string_view key) const;

    // Called after every change of an attribute or relationship made through this object's
    // setters or the inverse bookkeeping, also when the new value equals the old one.
    virtual void didChangeValueForKey(std::string_view key);

protected:
    // Typed access for entity classes. Nullopt when absent or inert.
    std::optional<float> floatForKey(std::string_view key) const;
    std::optional<std::int32_t> int32ForKey(std::string_view key) const;
    std::optional<bool> boolForKey(std::string_view key) const;
    std::optional<fnd::Date> dateForKey(std::string_view key) const;

    template <class T>
    std::shared_ptr<T> toOne(std::string_view key) const {
        return std::dynamic_pointer_cast<T>(toOneObject(key));
    }
    template <class T>
    std::vector<std::shared_ptr<T>> toMany(std::string_view key) const {
        std::vector<std::shared_ptr<T>> out;
        forEachMember(key, [&](ManagedObject& m) {
            if (auto t = std::dynamic_pointer_cast<T>(m.shared_from_this())) out.push_back(std::move(t));
        });
        return out;
    }

private:
    friend class Context;
    friend class KeyPath;

    static constexpr std::uint8_t kInserted = 1, kUpdated = 2, kDeleted = 4;

    struct Link {
        ManagedObject* one = nullptr;         // to-one
        std::vector<ManagedObject*> many;     // to-many, ordered by objectID
    };

    std::shared_ptr<ManagedObject> toOneObject(std::string_view key) const;
    template <class F>
    void forEachMember(std::string_view key, F&& f) const {
        std::size_t r = relationshipIndexOrThrow(key, true);
        if (!isLive()) return;
        for (ManagedObject* m : links_[r].many) f(*m);
    }
    std::size_t attributeIndexOrThrow(std::string_view key) const;
    std::size_t relationshipIndexOrThrow(std::string_view key, bool toMany) const;
    const Value* attributeSlot(std::string_view key, AttributeType type) const;

    // Relationship bookkeeping: both sides are kept in step.
    void setToOne(std::size_t rel, ManagedObject* target);
    void unlinkMember(std::size_t rel, ManagedObject* member);  // this side only
    void insertMember(std::size_t rel, ManagedObject* member);  // this side only
    void markUpdated();
    void makeInert();

    std::shared_ptr<const Model> model_;  // keeps entity_ valid for as long as the object lives
    const EntityDescription* entity_ = nullptr;
    Context* context_ = nullptr;
    std::int64_t id_ = 0;
    std::uint8_t state_ = 0;
    std::vector<Value> values_;
    std::vector<Link> links_;
};

using ManagedObjectPtr = std::shared_ptr<ManagedObject>;

}  // namespace store
