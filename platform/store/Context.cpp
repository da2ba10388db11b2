#include "platform/store/Context.h"

#include <algorithm>
#include <stdexcept>
#include <system_error>

#include "platform/foundation/Log.h"
#include "platform/store/EntityClasses.h"
#include "platform/store/Predicate.h"
#include "platform/store/SqliteStore.h"

namespace store {

namespace fs = std::filesystem;

namespace {

auto byID = [](const ManagedObjectPtr& o, std::int64_t id) { return o->objectID() < id; };

// A free name beside `file` for keeping a damaged store: "<name>.damaged", then
// "<name>.damaged-2", … Nothing existing is ever overwritten.
fs::path asideName(const fs::path& file) {
    std::error_code ec;
    for (int n = 1;; ++n) {
        fs::path candidate = file;
        candidate += n == 1 ? ".damaged" : ".damaged-" + std::to_string(n);
        fs::path wal = candidate, shm = candidate;
        wal += "-wal";
        shm += "-shm";
        if (!fs::exists(candidate, ec) && !fs::exists(wal, ec) && !fs::exists(shm, ec)) return candidate;
    }
}

// Moves the file and its journal files aside; false (with the reason) when the main file
// could not be moved.
bool moveAside(const fs::path& file, fs::path& aside, std::string& reason) {
    aside = asideName(file);
    std::error_code ec;
    fs::rename(file, aside, ec);
    if (ec) {
        reason = ec.message();
        return false;
    }
    for (const char* suffix : {"-wal", "-shm"}) {
        fs::path from = file, to = aside;
        from += suffix;
        to += suffix;
        if (fs::exists(from, ec)) fs::rename(from, to, ec);
    }
    return true;
}

}  // namespace

Context::Context(std::shared_ptr<const Model> model) : model_(std::move(model)), objects_(model_->entities().size()) {}

Context::~Context() {
    auto detach = [](const ManagedObjectPtr& o) {
        o->context_ = nullptr;
        o->makeInert();
    };
    for (auto& per : objects_)
        for (auto& o : per) detach(o);
    for (auto& o : deleted_) detach(o);
    for (auto& o : inserted_) detach(o);
}

std::unique_ptr<Context> Context::inMemory(std::shared_ptr<const Model> model) {
    return std::unique_ptr<Context>(new Context(std::move(model)));
}

std::unique_ptr<Context> Context::openStore(std::shared_ptr<const Model> model, const fs::path& file) {
    std::unique_ptr<Context> context(new Context(std::move(model)));
    auto unsaved = [&](const std::string& why) {
        fnd::logLine("store: cannot open or create the store " + file.string() + " (" + why +
                     "); nothing will be saved this run");
        return std::move(context);
    };
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    if (ec) return unsaved("cannot create its folder: " + ec.message());

    for (int attempt = 0; attempt < 2; ++attempt) {
        SqliteStore::Status status = SqliteStore::Status::Ok;
        std::string reason;
        context->sqlite_ = SqliteStore::open(file, *context->model_, status, reason);
        if (context->sqlite_) {
            bool damaged = false;
            context->path_ = file;
            if (context->load(reason, damaged)) return context;
            context->sqlite_.reset();
            context->path_.clear();
            if (!damaged) return unsaved(reason);
            status = SqliteStore::Status::NotADatabase;
        }
        if (status == SqliteStore::Status::CannotOpen || attempt == 1) return unsaved(reason);
        fs::path aside;
        std::string moveError;
        if (!moveAside(file, aside, moveError))
            return unsaved("it is damaged (" + reason + ") and cannot be moved aside: " + moveError);
        fnd::logLine("store: " + file.string() +
                     (status == SqliteStore::Status::SchemaMismatch ? " does not match the data model ("
                                                                     : " is not a readable store (") +
                     reason + "); it was moved to " + aside.string() + " and a new store is created");
    }
    return unsaved("unreachable");
}

ManagedObjectPtr Context::makeObject(const EntityDescription& entity, std::int64_t id) {
    ManagedObjectPtr o;
    if (EntityFactory factory = factoryForEntity(entity.name))
        o = factory();
    else
        o = std::make_shared<ManagedObject>();
    o->model_ = model_;
    o->entity_ = &entity;
    o->context_ = this;
    o->id_ = id;
    o->values_.resize(entity.attributes.size());
    o->links_.resize(entity.relationships.size());
    return o;
}

bool Context::load(std::string& reason, bool& damaged) {
    const auto& entities = model_->entities();
    // Per entity, the to-one pks of every row, row after row.
    std::vector<std::vector<std::int64_t>> links(entities.size());
    std::size_t unreadable = 0;
    for (const auto& e : entities) {
        auto& objects = objects_[e.index];
        auto& entityLinks = links[e.index];
        bool ok = sqlite_->readAll(
            e,
            [&](SqliteStore::Row& row) {
                if (row.hadUnreadable) ++unreadable;
                if (row.pk <= 0 || (!objects.empty() && objects.back()->id_ >= row.pk)) return;
                auto o = makeObject(e, row.pk);
                o->values_ = row.values;
                objects.push_back(std::move(o));
                entityLinks.insert(entityLinks.end(), row.links.begin(), row.links.end());
                nextID_ = std::max(nextID_, row.pk + 1);
            },
            reason, damaged);
        if (!ok) {
            for (auto& per : objects_) per.clear();
            nextID_ = 1;
            return false;
        }
    }
    std::size_t dangling = 0;
    for (const auto& e : entities) {
        auto& objects = objects_[e.index];
        const std::int64_t* pks = links[e.index].data();
        for (std::size_t i = 0; i < objects.size(); ++i) {
            ManagedObject* o = objects[i].get();
            for (std::size_t r = 0; r < e.relationships.size(); ++r) {
                const auto& rel = e.relationships[r];
                if (rel.toMany) continue;
                const std::int64_t pk = *pks++;
                if (!pk) continue;
                auto& targets = objects_[rel.destinationIndex];
                auto it = std::lower_bound(targets.begin(), targets.end(), pk, byID);
                if (it == targets.end() || (*it)->id_ != pk) {
                    // The row keeps the number until it is rewritten; a new object taking
                    // it would silently become the other side at the next launch.
                    if (pk > 0) nextID_ = std::max(nextID_, pk + 1);
                    ++dangling;
                    continue;
                }
                ManagedObject* t = it->get();
                o->links_[r].one = t;
                if (rel.hasInverse) {
                    if (entities[rel.destinationIndex].relationships[rel.inverseIndex].toMany)
                        t->links_[rel.inverseIndex].many.push_back(o);  // rows come in pk order
                    else
                        t->links_[rel.inverseIndex].one = o;
                }
            }
        }
    }
    if (unreadable || dangling)
        fnd::logLine("store: " + path_.string() + " holds " + std::to_string(unreadable) +
                     " row(s) with unreadable values and " + std::to_string(dangling) +
                     " link(s) to missing objects; they are read as absent");
    return true;
}

ManagedObjectPtr Context::insertNewObject(std::string_view entityName) {
    const EntityDescription* e = model_->entityNamed(entityName);
    if (!e) throw std::logic_error("store: the data model has no entity \"" + std::string(entityName) + "\"");
    auto o = makeObject(*e, nextID_++);
    for (std::size_t i = 0; i < e->attributes.size(); ++i) o->values_[i] = e->attributes[i].defaultValue;
    o->state_ = ManagedObject::kInserted;
    objects_[e->index].push_back(o);
    inserted_.push_back(o);
    ++insertedLive_;
    return o;
}

void Context::noteUpdated(ManagedObject& o) {
    if (o.state_ & (ManagedObject::kInserted | ManagedObject::kUpdated | ManagedObject::kDeleted)) return;
    o.state_ |= ManagedObject::kUpdated;
    updated_.push_back(std::static_pointer_cast<ManagedObject>(o.shared_from_this()));
    ++updatedLive_;
}

void Context::deleteObject(const ManagedObjectPtr& object) {
    if (!object || object->context_ != this || object->isDeleted()) return;
    ManagedObject* o = object.get();
    const EntityDescription& e = *o->entity_;
    // Nullify: the other side of every relationship forgets the object.
    for (std::size_t r = 0; r < e.relationships.size(); ++r) {
        const auto& rel = e.relationships[r];
        if (!rel.hasInverse) continue;
        const auto& back = model_->entities()[rel.destinationIndex].relationships[rel.inverseIndex];
        std::vector<ManagedObject*> others;
        if (rel.toMany)
            others = o->links_[r].many;
        else if (o->links_[r].one)
            others.push_back(o->links_[r].one);
        o->links_[r].one = nullptr;
        o->links_[r].many.clear();
        for (ManagedObject* other : others) {
            if (back.toMany)
                other->unlinkMember(rel.inverseIndex, o);
            else if (other->links_[rel.inverseIndex].one == o)
                other->links_[rel.inverseIndex].one = nullptr;
            other->markUpdated();
        }
        for (ManagedObject* other : others)
            if (other->isLive()) other->didChangeValueForKey(back.name);
    }
    if (o->isDeleted()) return;  // a change handler above deleted it already
    auto& objects = objects_[e.index];
    auto it = std::lower_bound(objects.begin(), objects.end(), o->id_, byID);
    ManagedObjectPtr keep = object;
    if (it != objects.end() && it->get() == o) objects.erase(it);
    if (o->state_ & ManagedObject::kInserted) {
        --insertedLive_;
    } else {
        if (o->state_ & ManagedObject::kUpdated) --updatedLive_;
        deleted_.push_back(keep);
    }
    o->state_ |= ManagedObject::kDeleted;
    o->makeInert();
}

bool Context::save() {
    if (!hasChanges()) return true;
    if (!sqlite_) {
        fnd::logLine("store: save failed: the store could not be opened at launch, so changes stay in memory");
        return false;
    }
    std::string reason;
    auto linksOf = [](const ManagedObject& o) {
        std::vector<std::int64_t> links;
        for (std::size_t r = 0; r < o.entity_->relationships.size(); ++r)
            if (!o.entity_->relationships[r].toMany) links.push_back(o.links_[r].one ? o.links_[r].one->id_ : 0);
        return links;
    };
    bool ok = sqlite_->begin(reason);
    for (const auto& o : inserted_) {
        if (!ok) break;
        if (o->isDeleted()) continue;
        ok = sqlite_->write(*o->entity_, true, o->id_, o->values_, linksOf(*o), reason);
    }
    for (const auto& o : updated_) {
        if (!ok) break;
        if (o->isDeleted() || o->isInserted()) continue;
        ok = sqlite_->write(*o->entity_, false, o->id_, o->values_, linksOf(*o), reason);
    }
    for (const auto& o : deleted_) {
        if (!ok) break;
        ok = sqlite_->remove(*o->entity_, o->id_, reason);
    }
    if (ok) ok = sqlite_->commit(reason);
    if (!ok) {
        sqlite_->rollback();
        fnd::logLine("store: save failed, nothing was written (" + reason + ")");
        return false;
    }
    for (const auto& o : inserted_) o->state_ &= static_cast<std::uint8_t>(~ManagedObject::kInserted);
    for (const auto& o : updated_) o->state_ &= static_cast<std::uint8_t>(~ManagedObject::kUpdated);
    for (const auto& o : deleted_) o->context_ = nullptr;
    for (const auto& o : inserted_)
        if (o->isDeleted()) o->context_ = nullptr;
    inserted_.clear();
    updated_.clear();
    deleted_.clear();
    insertedLive_ = updatedLive_ = 0;
    return true;
}

std::vector<ManagedObjectPtr> Context::executeFetchRequest(const FetchRequest& request) {
    const EntityDescription* e = model_->entityNamed(request.entity);
    if (!e) throw std::logic_error("store: the data model has no entity \"" + std::string(request.entity) + "\"");
    std::optional<Predicate::Matcher> matcher;
    if (!request.format.empty()) matcher = Predicate::withFormat(request.format)->bind(*model_, *e, request.arguments);
    std::optional<KeyPath> sortKey;
    if (!request.sortKey.empty()) {
        sortKey = KeyPath::resolve(*model_, *e, request.sortKey);
        if (sortKey->kind() == Scalar::Kind::Object)
            throw std::logic_error("store: cannot sort \"" + e->name + "\" by the relationship \"" +
                                   std::string(request.sortKey) + "\"");
    }
    const auto& objects = objects_[e->index];
    std::vector<ManagedObjectPtr> out;
    if (!sortKey) {
        for (const auto& o : objects) {
            if (matcher && !matcher->matches(*o)) continue;
            out.push_back(o);
            if (request.firstOnly) break;
        }
        return out;
    }
    if (request.firstOnly) {
        // The first of a stable sort: the earliest inserted among the best keys.
        const ManagedObjectPtr* best = nullptr;
        Scalar bestKey;
        for (const auto& o : objects) {
            if (matcher && !matcher->matches(*o)) continue;
            Scalar k = sortKey->evaluate(*o);
            int c = best ? compareScalars(k, bestKey) : 0;
            if (!best || (request.ascending ? c < 0 : c > 0)) {
                best = &o;
                bestKey = k;
            }
        }
        if (best) out.push_back(*best);
        return out;
    }
    std::vector<std::pair<Scalar, const ManagedObjectPtr*>> keyed;
    for (const auto& o : objects) {
        if (matcher && !matcher->matches(*o)) continue;
        keyed.emplace_back(sortKey->evaluate(*o), &o);
    }
    const bool ascending = request.ascending;
    std::stable_sort(keyed.begin(), keyed.end(), [ascending](const auto& a, const auto& b) {
        const int c = compareScalars(a.first, b.first);
        return ascending ? c < 0 : c > 0;
    });
    out.reserve(keyed.size());
    for (const auto& k : keyed) out.push_back(*k.second);
    return out;
}

}  // namespace store
