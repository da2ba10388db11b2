/*
 * Reads and writes an object's attributes and relationships by key, and keeps the two ends of a
 * relationship in step. A key is first resolved to an index in the entity's description, which
 * then addresses values_ or links_. Attribute writes are coerced to the declared type and reported
 * to the context before and after the change. Relationship writes, from either end, finish in
 * setToOne, which also edits the partner's links. An unknown key or a mismatched type throws
 * std::logic_error even when the object is no longer live, whereas a valid write to such an object
 * is dropped.
 */
#include "platform/store/ManagedObject.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "platform/store/Context.h"

namespace store {

namespace {

const char* typeName(AttributeType type) {
    switch (type) {
        case AttributeType::Float32: return "a 32-bit float";
        case AttributeType::Int32: return "a 32-bit integer";
        case AttributeType::Bool: return "a boolean";
        case AttributeType::Date: return "a date";
    }
    return "?";
}

[[noreturn]] void wrongType(const EntityDescription& e, std::string_view key, const char* what) {
    throw std::logic_error("store: \"" + e.name + "." + std::string(key) + "\" " + what);
}

// The value as the attribute's own type; throws for a value of another kind.
Value coerce(const EntityDescription& e, const AttributeDescription& a, const Value& v) {
    // Nil is accepted for every attribute type.
    if (isNil(v)) return std::monostate{};
    auto bad = [&]() -> Value {
        wrongType(e, a.name, (std::string("is ") + typeName(a.type) + " and cannot take this value").c_str());
    };
    switch (a.type) {
        case AttributeType::Float32:
            if (auto* f = std::get_if<float>(&v)) return *f;
            // Narrowing to float may round: the integer 16777217 is stored as 16777216.
            if (auto* d = std::get_if<double>(&v)) return static_cast<float>(*d);
            if (auto* i = std::get_if<std::int32_t>(&v)) return static_cast<float>(*i);
            if (auto* l = std::get_if<std::int64_t>(&v)) return static_cast<float>(*l);
            return bad();
        case AttributeType::Int32:
            if (auto* i = std::get_if<std::int32_t>(&v)) return *i;
            if (auto* l = std::get_if<std::int64_t>(&v)) {
                // A 64-bit integer is taken only when it fits: 2147483647 is stored, 2147483648
                // throws instead of wrapping.
                if (*l < std::numeric_limits<std::int32_t>::min() || *l > std::numeric_limits<std::int32_t>::max())
                    return bad();
                return static_cast<std::int32_t>(*l);
            }
            return bad();
        case AttributeType::Bool:
            if (auto* b = std::get_if<bool>(&v)) return *b;
            // Integers count as booleans here, with any non-zero value true; the Int32 case does
            // not accept a bool in return.
            if (auto* i = std::get_if<std::int32_t>(&v)) return *i != 0;
            if (auto* l = std::get_if<std::int64_t>(&v)) return *l != 0;
            return bad();
        case AttributeType::Date:
            if (auto* d = std::get_if<fnd::Date>(&v)) return *d;
            return bad();
    }
    return bad();
}

}  // namespace

// Gives npos, without throwing, for an object that has no entity, so npos must be ruled out before
// the result is used as an index.
std::size_t ManagedObject::attributeIndexOrThrow(std::string_view key) const {
    if (!entity_) return EntityDescription::npos;
    std::size_t i = entity_->attributeIndex(key);
    if (i == EntityDescription::npos) wrongType(*entity_, key, "is not an attribute");
    return i;
}

std::size_t ManagedObject::relationshipIndexOrThrow(std::string_view key, bool toMany) const {
    if (!entity_) return EntityDescription::npos;
    std::size_t r = entity_->relationshipIndex(key);
    if (r == EntityDescription::npos) wrongType(*entity_, key, "is not a relationship");
    if (entity_->relationships[r].toMany != toMany)
        wrongType(*entity_, key, toMany ? "is a to-one relationship" : "is a to-many relationship");
    return r;
}

// Checks key and type before liveness, so a misspelled key fails the same way on a deleted object.
// The pointer leads into values_ and must not be kept: makeInert() frees that storage.
const Value* ManagedObject::attributeSlot(std::string_view key, AttributeType type) const {
    std::size_t i = attributeIndexOrThrow(key);
    if (i == EntityDescription::npos) return nullptr;
    if (entity_->attributes[i].type != type)
        wrongType(*entity_, key, (std::string("is not ") + typeName(type)).c_str());
    if (!isLive()) return nullptr;
    return &values_[i];
}

std::optional<float> ManagedObject::floatForKey(std::string_view key) const {
    const Value* v = attributeSlot(key, AttributeType::Float32);
    if (!v) return std::nullopt;
    // A nil attribute holds no float, so it reads as nullopt, just as an object that is not live
    // does.
    if (auto* f = std::get_if<float>(v)) return *f;
    return std::nullopt;
}

std::optional<std::int32_t> ManagedObject::int32ForKey(std::string_view key) const {
    const Value* v = attributeSlot(key, AttributeType::Int32);
    if (!v) return std::nullopt;
    if (auto* i = std::get_if<std::int32_t>(v)) return *i;
    return std::nullopt;
}

std::optional<bool> ManagedObject::boolForKey(std::string_view key) const {
    const Value* v = attributeSlot(key, AttributeType::Bool);
    if (!v) return std::nullopt;
    if (auto* b = std::get_if<bool>(v)) return *b;
    return std::nullopt;
}

std::optional<fnd::Date> ManagedObject::dateForKey(std::string_view key) const {
    const Value* v = attributeSlot(key, AttributeType::Date);
    if (!v) return std::nullopt;
    if (auto* d = std::get_if<fnd::Date>(v)) return *d;
    return std::nullopt;
}

// Tries the key as an attribute first and then as a to-one relationship; a to-many key throws,
// since its members are read through objectsForKey.
Value ManagedObject::valueForKey(std::string_view key) const {
    if (!entity_) return std::monostate{};
    if (std::size_t i = entity_->attributeIndex(key); i != EntityDescription::npos)
        return isLive() ? values_[i] : Value(std::monostate{});
    std::size_t r = relationshipIndexOrThrow(key, false);
    if (!isLive() || !links_[r].one) return std::monostate{};
    return std::static_pointer_cast<ManagedObject>(links_[r].one->shared_from_this());
}

void ManagedObject::setValueForKey(std::string_view key, const Value& value) {
    if (!entity_) return;
    if (std::size_t i = entity_->attributeIndex(key); i != EntityDescription::npos) {
        // Coercion comes before any change, so a value that is refused leaves the old one, and the
        // context's view of it, untouched.
        Value coerced = coerce(*entity_, entity_->attributes[i], value);
        if (!isLive()) return;
        // This call must run while the slot still holds the old value, and didChangeAttribute once
        // it holds the new one. The context's kept orders follow changes through this pair, so
        // writing values_ without it could leave sorted fetches wrong.
        context_->willChangeAttribute(*this, i);
        values_[i] = std::move(coerced);
        context_->didChangeAttribute(*this, i);
        markUpdated();
        didChangeValueForKey(entity_->attributes[i].name);
        return;
    }
    std::size_t r = relationshipIndexOrThrow(key, false);
    // Stays null for nil and for an object that is not live in this context; setToOne then clears
    // the relationship rather than keeping the former partner.
    ManagedObject* target = nullptr;
    if (!isNil(value)) {
        auto* object = std::get_if<std::shared_ptr<ManagedObject>>(&value);
        if (!object) wrongType(*entity_, key, "is a relationship and takes only objects");
        const auto& rel = entity_->relationships[r];
        if ((*object)->entity_ && (*object)->entity_->name != rel.destination)
            wrongType(*entity_, key, ("leads to \"" + rel.destination + "\", not to \"" +
                                      (*object)->entity_->name + "\"").c_str());
        // A deleted object, or one of another context, is in no relationship.
        if ((*object)->isLive() && (*object)->context_ == context_) target = object->get();
    }
    if (!isLive()) return;
    setToOne(r, target);
}

std::shared_ptr<ManagedObject> ManagedObject::toOneObject(std::string_view key) const {
    std::size_t r = relationshipIndexOrThrow(key, false);
    if (!isLive() || !links_[r].one) return nullptr;
    return std::static_pointer_cast<ManagedObject>(links_[r].one->shared_from_this());
}

// Copies the members into shared pointers, so the result stays usable while the caller changes the
// relationship or deletes members.
std::vector<std::shared_ptr<ManagedObject>> ManagedObject::objectsForKey(std::string_view key) const {
    std::vector<std::shared_ptr<ManagedObject>> out;
    forEachMember(key, [&](ManagedObject& m) {
        out.push_back(std::static_pointer_cast<ManagedObject>(m.shared_from_this()));
    });
    return out;
}

std::size_t ManagedObject::countForKey(std::string_view key) const {
    std::size_t r = relationshipIndexOrThrow(key, true);
    if (!isLive()) return 0;
    return links_[r].many.size();
}

void ManagedObject::addObjectForKey(std::string_view key, const std::shared_ptr<ManagedObject>& object) {
    std::size_t r = relationshipIndexOrThrow(key, true);
    if (r == EntityDescription::npos || !object || !isLive()) return;
    const auto& rel = entity_->relationships[r];
    if (object->entity_ && object->entity_->name != rel.destination)
        wrongType(*entity_, key, ("holds \"" + rel.destination + "\", not \"" + object->entity_->name + "\"").c_str());
    if (!object->isLive() || object->context_ != context_) return;
    // The set is not edited directly: setting the member's to-one side removes it from its former
    // owner's set and inserts it into this one. Adding a member that is already here changes no
    // set, but still marks that member updated.
    object->setToOne(rel.inverseIndex, this);
}

void ManagedObject::removeObjectForKey(std::string_view key, const std::shared_ptr<ManagedObject>& object) {
    std::size_t r = relationshipIndexOrThrow(key, true);
    if (r == EntityDescription::npos || !object || !isLive() || !object->isLive()) return;
    const auto& rel = entity_->relationships[r];
    // An object that belongs to another owner is left alone; without this test, removing it here
    // would detach it from that owner.
    if (object->links_[rel.inverseIndex].one == this) object->setToOne(rel.inverseIndex, nullptr);
}

void ManagedObject::didChangeValueForKey(std::string_view) {}

// Keeps the set ordered by id and free of duplicates. With ids 3, 7, 9, member 12 is appended
// without a search, 5 goes in before 7, and 7 is found and not inserted again.
void ManagedObject::insertMember(std::size_t rel, ManagedObject* member) {
    auto& many = links_[rel].many;
    if (many.empty() || many.back()->id_ < member->id_) {
        many.push_back(member);
        return;
    }
    auto it = std::lower_bound(many.begin(), many.end(), member->id_,
                               [](const ManagedObject* m, std::int64_t id) { return m->id_ < id; });
    if (it == many.end() || *it != member) many.insert(it, member);
}

// The binary search relies on the id order that insertMember keeps; a member that is not in the
// set is ignored.
void ManagedObject::unlinkMember(std::size_t rel, ManagedObject* member) {
    auto& many = links_[rel].many;
    auto it = std::lower_bound(many.begin(), many.end(), member->id_,
                               [](const ManagedObject* m, std::int64_t id) { return m->id_ < id; });
    if (it != many.end() && *it == member) {
        many.erase(it);
        // Reported only when the last member leaves, which lets objectsWithEmptyRelationship find
        // this object without testing all of them.
        if (many.empty() && context_) context_->noteRelationshipEmptied(*this, rel);
    }
}

// Moving A from P to Q takes A out of P's set, puts it into Q's, then points A at Q. All three are
// marked updated, and the change is announced to P, Q and A in that order. When the target is the
// current partner, the partner is neither edited nor notified, but this object still is marked and
// notified.
void ManagedObject::setToOne(std::size_t r, ManagedObject* target) {
    const auto& rel = entity_->relationships[r];
    ManagedObject* old = links_[r].one;
    if (rel.hasInverse) {
        const std::size_t inv = rel.inverseIndex;
        const auto& destination = model_->entities()[rel.destinationIndex];
        const auto& back = destination.relationships[inv];
        if (old && old != target) {
            if (back.toMany)
                old->unlinkMember(inv, this);
            else
                old->links_[inv].one = nullptr;
            old->markUpdated();
        }
        if (target && target != old) {
            if (back.toMany) {
                target->insertMember(inv, this);
            } else {
                // One-to-one: the target's former partner loses it.
                if (ManagedObject* former = target->links_[inv].one; former && former != this) {
                    // The former partner is on the same side of the relationship as this object,
                    // so index r addresses its link too. If A1 is paired with B1 and A2 with B2,
                    // setting A1 to B2 leaves B1 and A2 without a partner.
                    former->links_[r].one = nullptr;
                    former->markUpdated();
                    former->didChangeValueForKey(rel.name);
                }
                target->links_[inv].one = this;
            }
            target->markUpdated();
        }
        links_[r].one = target;
        markUpdated();
        // Both partners are notified after the two ends agree, so a handler reading the
        // relationship from either of them sees the new state.
        if (old && old != target) old->didChangeValueForKey(back.name);
        if (target && target != old) target->didChangeValueForKey(back.name);
    } else {
        // Without an inverse the target keeps no link back, so only this object changes.
        links_[r].one = target;
        markUpdated();
    }
    didChangeValueForKey(rel.name);
}

void ManagedObject::markUpdated() {
    // A deleted object must not enter the pending updates, and one without a context has nowhere
    // to report to.
    if (context_ && !isDeleted()) context_->noteUpdated(*this);
}

// Drops the storage while callers may still hold the object. No index into values_ or links_ is
// valid afterwards, so accessors have to test isLive() before reading them.
void ManagedObject::makeInert() {
    values_.clear();
    values_.shrink_to_fit();
    links_.clear();
    links_.shrink_to_fit();
}

}  // namespace store
