/*
 * Keeps an object graph in memory, filled from an SQLite store at opening and written back in one
 * transaction by save(). Opening settles on a saving state, which later tells save() to write, to
 * reopen the store first, or to refuse. An entity's objects stand in ascending id order, on which
 * the binary searches and the insertion-order results depend. Changes queue in inserted_, updated_
 * and deleted_ until a commit succeeds. Fetches run over the objects in memory, narrowed by
 * inverse sets or by sorted orders that are built on first use and then maintained.
 */
#include "platform/store/Context.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <set>
#include <stdexcept>
#include <system_error>

#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/store/EntityClasses.h"
#include "platform/store/Predicate.h"
#include "platform/store/Salvage.h"
#include "platform/store/SqliteStore.h"

namespace store {

namespace fs = std::filesystem;

namespace {

// For std::lower_bound over one entity's objects. It holds because load() skips rows whose id does
// not ascend and insertNewObject() hands out growing ids.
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
        // All three names must be free: SQLite would take a stray "-wal" beside the new name for
        // the journal of the database moved there.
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
    // Commits may still sit in the write-ahead log, so it travels with the main file under the
    // matching name. Left behind, it would lie beside a new store made at the old path.
    for (const char* suffix : {"-wal", "-shm"}) {
        fs::path from = file, to = aside;
        from += suffix;
        to += suffix;
        if (fs::exists(from, ec)) fs::rename(from, to, ec);
    }
    return true;
}

// These overloads let fetchInInsertionOrder run over owning pointers (objects_) and raw ones
// (inverse sets, filtered results) alike. share() on a raw pointer joins the existing ownership
// through shared_from_this, so the object must already be held by a shared_ptr.
ManagedObject& deref(const ManagedObjectPtr& o) { return *o; }
ManagedObject& deref(ManagedObject* o) { return *o; }
ManagedObjectPtr share(const ManagedObjectPtr& o) { return o; }
ManagedObjectPtr share(ManagedObject* o) { return std::static_pointer_cast<ManagedObject>(o->shared_from_this()); }

// The fetch over candidates in insertion order: those that match, sorted stably by the
// key when there is one, or the first of them.
template <class Objects>
std::vector<ManagedObjectPtr> fetchInInsertionOrder(const Objects& objects, const FetchRequest& request,
                                                    const Predicate::Matcher* matcher, const KeyPath* sortKey) {
    std::vector<ManagedObjectPtr> out;
    // Candidates already come in the wanted order, so the first match can end the scan. A null
    // matcher accepts every candidate.
    if (!sortKey) {
        for (const auto& o : objects) {
            if (matcher && !matcher->matches(deref(o))) continue;
            out.push_back(share(o));
            if (request.firstOnly) break;
        }
        return out;
    }
    if (request.firstOnly) {
        // The first of a stable sort: the earliest inserted among the best keys.
        ManagedObject* best = nullptr;
        Scalar bestKey;
        for (const auto& o : objects) {
            if (matcher && !matcher->matches(deref(o))) continue;
            Scalar k = sortKey->evaluate(deref(o));
            // The comparison is strict, so a tie keeps the earlier object. Ascending over keys 3,
            // 1, 1 ends with the second object; descending keeps the first.
            int c = best ? compareScalars(k, bestKey) : 0;
            if (!best || (request.ascending ? c < 0 : c > 0)) {
                best = &deref(o);
                bestKey = k;
            }
        }
        if (best) out.push_back(share(best));
        return out;
    }
    // Keys are evaluated once per object before sorting, so the sort compares stored scalars
    // instead of following the key path at every comparison.
    std::vector<std::pair<Scalar, ManagedObject*>> keyed;
    for (const auto& o : objects) {
        if (matcher && !matcher->matches(deref(o))) continue;
        keyed.emplace_back(sortKey->evaluate(deref(o)), &deref(o));
    }
    const bool ascending = request.ascending;
    // Descending flips the comparison rather than reversing the result, so ties stay in insertion
    // order: keys a=2, b=1, c=2 come out as a, c, b.
    std::stable_sort(keyed.begin(), keyed.end(), [ascending](const auto& a, const auto& b) {
        const int c = compareScalars(a.first, b.first);
        return ascending ? c < 0 : c > 0;
    });
    out.reserve(keyed.size());
    for (const auto& k : keyed) out.push_back(share(k.second));
    return out;
}

// A bound value an attribute's kept order can be searched for: a number or a date that
// is not NaN (nil and NaN are left to the test of every candidate).
bool searchable(const Scalar& s) {
    return (s.kind == Scalar::Kind::Number || s.kind == Scalar::Kind::Date) && !std::isnan(s.number);
}

}  // namespace

// Every live object of an entity sorted by one attribute's value as a stable sort orders
// them (absent values first, NaN last), objects with equal values by objectID; kept in
// step with every insert, delete and change of that attribute.
struct Context::KeptOrder {
    // The key is a copy of the attribute's value at the time of insertion, and the object pointer
    // does not own. An entry therefore has to leave the set before its object's value changes or
    // its object is deleted.
    struct Entry {
        Scalar key;
        std::int64_t id = 0;
        ManagedObject* object = nullptr;
    };
    struct Less {
        // The id makes entries with equal values distinct; without it the set would take the
        // second object with the same value for a duplicate and drop it.
        bool operator()(const Entry& a, const Entry& b) const {
            const int c = compareScalars(a.key, b.key);
            return c != 0 ? c < 0 : a.id < b.id;
        }
    };
    using Entries = std::set<Entry, Less>;

    KeyPath key;
    Entries entries;

    Entry entryOf(ManagedObject& o) const { return {key.evaluate(o), o.objectID(), &o}; }

    // The entries whose value can satisfy "attribute op value".
    std::pair<Entries::const_iterator, Entries::const_iterator> range(Predicate::Op op, const Scalar& value) const {
        // The extreme ids bracket all entries of one value. With objects 4 and 9 at value 7,
        // lower_bound(7, lowest) lands on object 4 and upper_bound(7, highest) just past object 9.
        constexpr std::int64_t lowest = std::numeric_limits<std::int64_t>::min();
        constexpr std::int64_t highest = std::numeric_limits<std::int64_t>::max();
        const Entry first{value, lowest, nullptr}, last{value, highest, nullptr};
        // Absent values sort first, so the two "less" ranges must start after them. The "greater"
        // ranges run to the end and can take in NaN entries; the fetch still runs the whole
        // predicate on each entry, so a range needs only to include every match.
        const auto keyed = entries.upper_bound(Entry{Scalar{}, highest, nullptr});  // past the absent values
        switch (op) {
            case Predicate::Op::Equal: return {entries.lower_bound(first), entries.upper_bound(last)};
            case Predicate::Op::Greater: return {entries.upper_bound(last), entries.end()};
            case Predicate::Op::GreaterOrEqual: return {entries.lower_bound(first), entries.end()};
            case Predicate::Op::Less: return {keyed, entries.lower_bound(first)};
            case Predicate::Op::LessOrEqual: return {keyed, entries.upper_bound(last)};
        }
        return {entries.end(), entries.end()};
    }
};

Context::Context(std::shared_ptr<const Model> model)
    : model_(std::move(model)),
      objects_(model_->entities().size()),
      keptOrders_(model_->entities().size()),
      emptyWatches_(model_->entities().size()) {
    // Sizes the inner tables once, so that attribute and relationship indexes of the model can be
    // used directly. A null kept order means that no fetch has needed it yet.
    for (const auto& e : model_->entities()) {
        keptOrders_[e.index].resize(e.attributes.size());
        emptyWatches_[e.index].resize(e.relationships.size());
    }
}

// Callers may still hold objects when the context goes, so their back pointers are cut here.
// Deleted objects have already left objects_ and are reached through deleted_, or through
// inserted_ if they were new and not yet saved.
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

std::unique_ptr<Context> Context::openStore(std::shared_ptr<const Model> model, const fs::path& file,
                                            const fs::path& newHome) {
    std::unique_ptr<Context> context(new Context(std::move(model)));
    context->open(file, newHome);
    return context;
}

// A store that opens and loads becomes Writable. Otherwise the status picks the fallback:
// unreadable means running without saving, unwritable means waiting to create it or showing it
// read-only, and damaged or mismatched means moving it aside and replacing it. Damage that shows
// only while rows are read is turned into NotADatabase and takes that last way.
void Context::open(const fs::path& file, const fs::path& newHome) {
    using Status = SqliteStore::Status;
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    if (ec) {
        waitForCreating(file, "cannot create its folder: " + ec.message());
        return;
    }
    Status status = Status::Ok;
    std::string reason;
    sqlite_ = SqliteStore::open(file, *model_, status, reason);
    if (sqlite_) {
        bool damaged = false;
        // Set before load(), whose log line about unreadable rows names this path.
        path_ = file;
        if (load(reason, damaged)) {
            saving_ = Saving::Writable;
            return;
        }
        // The connection is closed before any fallback, because the next step may rename the very
        // file it has open.
        sqlite_.reset();
        path_.clear();
        if (!damaged) return runUnsaved(file, reason);
        status = Status::NotADatabase;
    }
    switch (status) {
        case Status::Ok:
        case Status::CannotRead: return runUnsaved(file, reason);
        case Status::CannotWrite:
            // When nothing is stored there, there is nothing to show read-only, so the file is
            // treated as one still to be created.
            if (SqliteStore::holdsNothing(file)) return waitForCreating(file, reason);
            return openReadOnly(file, reason, newHome);
        case Status::NotADatabase:
        case Status::SchemaMismatch: return replaceDamaged(file, status, reason, newHome);
    }
}

// Copies the store into memory over a read-only connection and then closes it; save() later tries
// to reopen the same path for writing. whyNotWritable is the reason from the first attempt and is
// carried along for the log.
void Context::openReadOnly(const fs::path& file, const std::string& whyNotWritable, const fs::path& newHome) {
    using Status = SqliteStore::Status;
    Status status = Status::Ok;
    std::string reason;
    sqlite_ = SqliteStore::open(file, *model_, status, reason, SqliteStore::Access::ReadOnly);
    if (!sqlite_) {
        if (status == Status::NotADatabase || status == Status::SchemaMismatch)
            return replaceDamaged(file, status, reason, newHome);
        return runUnsaved(file, whyNotWritable + "; nor can it be read: " + reason);
    }
    // A file without tables counts as a store not yet made. The later reopening must then create
    // the schema, which is what NotCreated expects.
    if (!sqlite_->hasSchema()) {
        sqlite_.reset();
        return waitForCreating(file, whyNotWritable);
    }
    bool damaged = false;
    path_ = file;
    const bool loaded = load(reason, damaged);
    sqlite_.reset();
    path_.clear();
    if (!loaded) {
        if (damaged) return replaceDamaged(file, Status::NotADatabase, reason, newHome);
        return runUnsaved(file, whyNotWritable + "; nor can it be read: " + reason);
    }
    waitForWriting(file, "store: " + file.string() + " cannot be written (" + whyNotWritable +
                             "); what it holds is shown, and changes are kept in memory until it can be saved");
    // Must follow waitForWriting(), which sets NotCreated. The difference matters in
    // reopenForWriting(): ReadOnly demands that the schema was already there, NotCreated that it
    // was just made.
    saving_ = Saving::ReadOnly;
}

void Context::replaceDamaged(const fs::path& file, SqliteStore::Status status, const std::string& reason,
                             const fs::path& newHome) {
    fs::path aside;
    std::string moveError;
    // The damaged file has to be out of the way before anything is created. If it cannot be moved,
    // it is left in place and the run goes on without saving.
    if (!moveAside(file, aside, moveError))
        return runUnsaved(file, "it is damaged (" + reason + ") and cannot be moved aside: " + moveError);
    const std::string what = "store: " + file.string() +
                             (status == SqliteStore::Status::SchemaMismatch ? " does not match the data model ("
                                                                             : " is not a readable store (") +
                             reason + "); it was moved to " + aside.string();
    std::error_code ec;
    // A store already at the new home wins over salvaging. Passing an empty home to the second
    // open() makes any damage there be repaired in place, so the fallback goes no further than
    // this one hop.
    if (!newHome.empty() && fs::exists(newHome, ec)) {
        fnd::logLine(what + ", and the store " + newHome.string() + " is used instead");
        return open(newHome, {});
    }
    const fs::path target = newHome.empty() ? file : newHome;
    fs::create_directories(target.parent_path(), ec);
    SqliteStore::Status created = SqliteStore::Status::Ok;
    std::string why;
    sqlite_ = SqliteStore::open(target, *model_, created, why);
    if (!sqlite_) {
        if (created == SqliteStore::Status::CannotWrite && SqliteStore::holdsNothing(target))
            return waitForWriting(target, what + "; a new store cannot be created at " + target.string() + " (" + why +
                                              "), so changes are kept in memory until it can be saved");
        return runUnsaved(target, "the damaged store " + file.string() + " was moved to " + aside.string() + " (" +
                                      reason + "), and a new one cannot be made: " + why);
    }
    // Salvaged rows go into the new store first and load() then reads them back, so memory holds
    // what the store holds, and ids and links pass through the same checks as in an ordinary
    // opening.
    const Salvaged salvaged = salvageRows(aside, *model_, *sqlite_);
    path_ = target;
    bool damaged = false;
    if (!load(why, damaged)) {
        sqlite_.reset();
        path_.clear();
        return runUnsaved(target, "the new store cannot be read back: " + why);
    }
    saving_ = Saving::Writable;
    std::string line = what + ", and a new store is created";
    if (target != file) line += " at " + target.string();
    // An unreadable old store and a readable one that yielded no rows share one wording; rows that
    // were found but could not be written get their own.
    if (!salvaged.readable || (salvaged.written && salvaged.total() == 0))
        line += "; nothing could be read from it" + (salvaged.reason.empty() ? "" : " (" + salvaged.reason + ")");
    else if (!salvaged.written)
        line += "; what could be read from it could not be written (" + salvaged.reason + ")";
    else
        line += " with what could still be read from it: " + salvaged.describe(*model_) +
                (salvaged.droppedLinks ? " (" + std::to_string(salvaged.droppedLinks) + " links to lost rows dropped)"
                                       : "");
    fnd::logLine(line);
}

// Never is final for this context: save() refuses at once and does not try the path again.
// failing_ is set because the trouble is logged here, which keeps later saves from logging it once
// more.
void Context::runUnsaved(const fs::path& file, const std::string& why) {
    sqlite_.reset();
    path_.clear();
    saving_ = Saving::Never;
    failing_ = true;
    fnd::logLine("store: cannot open or create the store " + file.string() + " (" + why +
                 "); nothing will be saved this run");
}

// Unlike runUnsaved(), this keeps path_, so save() can try again. With failing_ set, further
// failures stay silent and the first save that succeeds logs the recovery.
void Context::waitForWriting(const fs::path& file, const std::string& line) {
    sqlite_.reset();
    path_ = file;
    saving_ = Saving::NotCreated;
    failing_ = true;
    fnd::logLine(line);
}

void Context::waitForCreating(const fs::path& file, const std::string& why) {
    waitForWriting(file, "store: cannot create the store " + file.string() + " (" + why +
                             "); changes are kept in memory until it can be saved");
}

// Called by save() in the NotCreated and ReadOnly states. It works on a local store and hands it
// to sqlite_ only after every check has passed, so a failure leaves the context's state as it was.
bool Context::reopenForWriting(std::string& reason) {
    std::error_code ec;
    fs::create_directories(path_.parent_path(), ec);
    if (ec) {
        reason = "cannot create its folder: " + ec.message();
        return false;
    }
    SqliteStore::Status status = SqliteStore::Status::Ok;
    auto store = SqliteStore::open(path_, *model_, status, reason);
    if (!store) return false;
    // Only the store that was read, or a store made now, takes these changes: another one
    // would get rows whose numbers clash with its own.
    if (store->createdSchema() != (saving_ == Saving::NotCreated)) {
        // NotCreated expects a schema made by this very opening, ReadOnly expects one that existed
        // before. If a store with its own rows 1 to 5 had appeared meanwhile, new objects numbered
        // from 1 would collide with them.
        reason = saving_ == Saving::NotCreated ? "another store has appeared there" : "the store has been emptied";
        return false;
    }
    sqlite_ = std::move(store);
    saving_ = Saving::Writable;
    return true;
}

void Context::noteSaveFailure(const std::string& line) {
    // One line for a run of failures: a full disk would otherwise log at every save.
    if (!failing_) fnd::logLine(line);
    failing_ = true;
}

// Makes the registered class for the entity, or a plain ManagedObject when there is none. Slots
// are sized to the model's indexes but left unfilled: the caller supplies the values and puts the
// object into objects_.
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

// Works in two passes, because a row can link to an entity that is read later: first every object
// is made and its link numbers are set aside, then the numbers are turned into pointers. On
// failure everything read so far is dropped, so no half-filled graph remains.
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
                // Ids must be positive and strictly ascending for the binary searches. A skipped
                // row adds neither an object nor links, which keeps the two lists in step.
                if (row.pk <= 0 || (!objects.empty() && objects.back()->id_ >= row.pk)) return;
                auto o = makeObject(e, row.pk);
                o->values_ = row.values;
                objects.push_back(std::move(o));
                entityLinks.insert(entityLinks.end(), row.links.begin(), row.links.end());
                // Keeps new ids above every row read: rows 3 and 8 leave nextID_ at 9.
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
        // One cursor runs through the flat list, taking one number per to-one relationship of each
        // object, in model order. Two such relationships and three objects make six numbers. The
        // cursor must advance for zeros as well, or every later link would shift.
        const std::int64_t* pks = links[e.index].data();
        for (std::size_t i = 0; i < objects.size(); ++i) {
            ManagedObject* o = objects[i].get();
            for (std::size_t r = 0; r < e.relationships.size(); ++r) {
                const auto& rel = e.relationships[r];
                if (rel.toMany) continue;
                const std::int64_t pk = *pks++;
                // Zero stands for no link, as save() writes it.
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
                // To-many sides are not read from rows; they are rebuilt here from the to-one
                // numbers on the other side.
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
    // The id is final from the start and becomes the row's number at save. An object deleted
    // before saving leaves a gap, as its number is not handed out again.
    auto o = makeObject(*e, nextID_++);
    for (std::size_t i = 0; i < e->attributes.size(); ++i) o->values_[i] = e->attributes[i].defaultValue;
    o->state_ = ManagedObject::kInserted;
    objects_[e->index].push_back(o);
    // Comes after the defaults are filled in, because an entry copies the attribute's current
    // value. end() is only a hint to the set and does not decide the position.
    for (auto& order : keptOrders_[e->index])
        if (order) order->entries.insert(order->entries.end(), order->entryOf(*o));
    // A new object has no partners yet, so it is a candidate for every relationship being watched.
    for (std::size_t r = 0; r < e->relationships.size(); ++r)
        if (emptyWatches_[e->index][r].on) emptyWatches_[e->index][r].candidates.push_back(o->id_);
    inserted_.push_back(o);
    // Counted apart from the list: an object deleted before it was saved stays in inserted_ but no
    // longer counts as a change.
    ++insertedLive_;
    return o;
}

// Queues an object at its first change only. Inserted objects are written whole at save and
// deleted ones are removed, so neither needs an update entry.
void Context::noteUpdated(ManagedObject& o) {
    if (o.state_ & (ManagedObject::kInserted | ManagedObject::kUpdated | ManagedObject::kDeleted)) return;
    o.state_ |= ManagedObject::kUpdated;
    updated_.push_back(std::static_pointer_cast<ManagedObject>(o.shared_from_this()));
    ++updatedLive_;
}

// Must run while the old value is still in place, with didChangeAttribute() after the new one is
// set. Going from 5 to 8 erases (5, id) and then inserts (8, id); erasing after the change would
// look for (8, id), find nothing and leave the old entry behind.
void Context::willChangeAttribute(ManagedObject& o, std::size_t attribute) {
    if (auto& order = keptOrders_[o.entity_->index][attribute]) order->entries.erase(order->entryOf(o));
}

void Context::didChangeAttribute(ManagedObject& o, std::size_t attribute) {
    if (auto& order = keptOrders_[o.entity_->index][attribute]) order->entries.insert(order->entryOf(o));
}

// Records just the id, with no check for repeats; objectsWithEmptyRelationship() sorts that out.
// While the watch is off nothing needs noting, since the first query takes in every object.
void Context::noteRelationshipEmptied(ManagedObject& o, std::size_t relationship) {
    auto& watch = emptyWatches_[o.entity_->index][relationship];
    if (watch.on) watch.candidates.push_back(o.id_);
}

Context::KeptOrder& Context::keptOrder(const EntityDescription& e, std::size_t attribute) {
    auto& order = keptOrders_[e.index][attribute];
    if (order) return *order;
    order = std::make_unique<KeptOrder>();
    order->key = KeyPath::resolve(*model_, e, e.attributes[attribute].name);
    std::vector<KeptOrder::Entry> sorted;
    sorted.reserve(objects_[e.index].size());
    for (const auto& o : objects_[e.index]) sorted.push_back(order->entryOf(*o));
    // Sorting first and then inserting at the end makes each insertion cheap, so the build costs
    // about one sort. After that the change hooks, inserts and deletes keep the set current.
    std::sort(sorted.begin(), sorted.end(), KeptOrder::Less{});
    for (const auto& entry : sorted) order->entries.insert(order->entries.end(), entry);
    return *order;
}

std::vector<ManagedObjectPtr> Context::objectsWithEmptyRelationship(std::string_view entityName, std::string_view key) {
    const EntityDescription* e = model_->entityNamed(entityName);
    if (!e) throw std::logic_error("store: the data model has no entity \"" + std::string(entityName) + "\"");
    const std::size_t r = e->relationshipIndex(key);
    if (r == EntityDescription::npos || !e->relationships[r].toMany)
        throw std::logic_error("store: \"" + e->name + "." + std::string(key) + "\" is not a to-many relationship");
    auto& objects = objects_[e->index];
    auto& watch = emptyWatches_[e->index][r];
    // The first call looks at every object of the entity. Later calls look only at those found
    // empty last time and those noted since.
    if (!watch.on) {
        watch.on = true;
        for (const auto& o : objects) watch.candidates.push_back(o->id_);
    }
    // A candidate may have been filled again, or deleted, since it was noted.
    auto& ids = watch.candidates;
    // Noted ids 7, 3, 7 become 3, 7, so no object is returned twice and the result is in insertion
    // order.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    std::vector<ManagedObjectPtr> out;
    std::vector<std::int64_t> stillEmpty;
    for (std::int64_t id : ids) {
        auto it = std::lower_bound(objects.begin(), objects.end(), id, byID);
        if (it == objects.end() || (*it)->id_ != id || !(*it)->links_[r].many.empty()) continue;
        out.push_back(*it);
        stillEmpty.push_back(id);
    }
    // Objects that have partners again drop out here, and come back only when they are noted as
    // emptied once more.
    ids = std::move(stillEmpty);
    return out;
}

void Context::deleteObject(const ManagedObjectPtr& object) {
    // Null, an object of another context and one already deleted are ignored, so deleting twice is
    // harmless.
    if (!object || object->context_ != this || object->isDeleted()) return;
    ManagedObject* o = object.get();
    const EntityDescription& e = *o->entity_;
    // Nullify: the other side of every relationship forgets the object.
    for (std::size_t r = 0; r < e.relationships.size(); ++r) {
        const auto& rel = e.relationships[r];
        if (!rel.hasInverse) continue;
        const auto& back = model_->entities()[rel.destinationIndex].relationships[rel.inverseIndex];
        // A copy, because the object's own links are cleared before its partners are visited, and
        // the change handlers below may alter links further.
        std::vector<ManagedObject*> others;
        if (rel.toMany)
            others = o->links_[r].many;
        else if (o->links_[r].one)
            others.push_back(o->links_[r].one);
        o->links_[r].one = nullptr;
        o->links_[r].many.clear();
        // All partners are unlinked before the first handler runs, so a handler for one partner
        // does not find the object still linked to another through this relationship.
        for (ManagedObject* other : others) {
            if (back.toMany)
                other->unlinkMember(rel.inverseIndex, o);
            else if (other->links_[rel.inverseIndex].one == o)
                other->links_[rel.inverseIndex].one = nullptr;
            other->markUpdated();
        }
        // A handler may have deleted a partner that comes later in the list; that one is no longer
        // told.
        for (ManagedObject* other : others)
            if (other->isLive()) other->didChangeValueForKey(back.name);
    }
    if (o->isDeleted()) return;  // a change handler above deleted it already
    // The entry is found by the object's present value and id, so this comes before the object is
    // made inert.
    for (auto& order : keptOrders_[e.index])
        if (order) order->entries.erase(order->entryOf(*o));
    auto& objects = objects_[e.index];
    auto it = std::lower_bound(objects.begin(), objects.end(), o->id_, byID);
    // `object` may be a reference to the very element of objects_ that is erased next, after which
    // it would name another object or none. This copy keeps the deleted object alive and is what
    // goes into deleted_.
    ManagedObjectPtr keep = object;
    if (it != objects.end() && it->get() == o) objects.erase(it);
    // An object that was never saved has no row to remove, so it is not queued in deleted_; save()
    // passes over it in inserted_. The counters are settled from the old state, before kDeleted is
    // added.
    if (o->state_ & ManagedObject::kInserted) {
        --insertedLive_;
    } else {
        if (o->state_ & ManagedObject::kUpdated) --updatedLive_;
        deleted_.push_back(keep);
    }
    o->state_ |= ManagedObject::kDeleted;
    o->makeInert();
}

// True also when there was nothing to save. A failure leaves the queues and state flags untouched,
// so the changes are still pending afterwards.
bool Context::save() {
    if (!hasChanges()) return true;
    if (saving_ == Saving::Never) {
        noteSaveFailure("store: save failed: the store could not be opened at launch, so changes stay in memory");
        return false;
    }
    // NotCreated and ReadOnly both try to open the store for writing at each save until one
    // attempt succeeds.
    if (saving_ != Saving::Writable) {
        std::string reason;
        if (!reopenForWriting(reason)) {
            noteSaveFailure("store: save failed, changes stay in memory (" + reason + ")");
            return false;
        }
    }
    std::string reason;
    // Lists the to-one targets in model order with 0 for none, the layout load() walks through. A
    // link to object 12 followed by an unset one gives {12, 0}.
    auto linksOf = [](const ManagedObject& o) {
        std::vector<std::int64_t> links;
        for (std::size_t r = 0; r < o.entity_->relationships.size(); ++r)
            if (!o.entity_->relationships[r].toMany) links.push_back(o.links_[r].one ? o.links_[r].one->id_ : 0);
        return links;
    };
    // Everything goes into one transaction. The first failure clears ok, the remaining loops stop
    // at once, and the rollback leaves the store as it was before the save.
    bool ok = sqlite_->begin(reason);
    for (const auto& o : inserted_) {
        if (!ok) break;
        if (o->isDeleted()) continue;
        ok = sqlite_->write(*o->entity_, true, o->id_, o->values_, linksOf(*o), reason);
    }
    for (const auto& o : updated_) {
        if (!ok) break;
        // An updated object that was deleted later is handled by its entry in deleted_.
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
        noteSaveFailure("store: save failed, nothing was written (" + reason + ")");
        return false;
    }
    if (failing_) fnd::logLine("store: saved " + path_.string() + " again; every change kept in memory is written");
    failing_ = false;
    // Flags and queues are cleared only after the commit, as a failed save still needs them.
    for (const auto& o : inserted_) o->state_ &= static_cast<std::uint8_t>(~ManagedObject::kInserted);
    for (const auto& o : updated_) o->state_ &= static_cast<std::uint8_t>(~ManagedObject::kUpdated);
    // Once the queues are emptied the destructor can no longer reach deleted objects, so their
    // pointers to this context are cut now. The next loop does the same for those deleted before
    // their first save.
    for (const auto& o : deleted_) o->context_ = nullptr;
    for (const auto& o : inserted_)
        if (o->isDeleted()) o->context_ = nullptr;
    inserted_.clear();
    updated_.clear();
    deleted_.clear();
    insertedLive_ = updatedLive_ = 0;
    // Posted last, so an observer that inserts or saves again finds the queues empty and the
    // counters at zero.
    fnd::NotificationCenter::defaultCenter().postNotification(kContextDidSaveNotification, this);
    return true;
}

// Tries three routes, and each must give the result and order of a plain scan: the inverse set of
// a related object, then a kept order for a tested or sorted attribute, then every object of the
// entity. An unknown entity or a sort by a relationship throws.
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
    const Predicate::Matcher* test = matcher ? &*matcher : nullptr;
    const KeyPath* sort = sortKey ? &*sortKey : nullptr;
    // These tests serve only to narrow the candidates; the whole predicate is still applied to
    // whatever they leave.
    const auto direct = matcher ? matcher->directTests() : std::vector<Predicate::Matcher::DirectTest>{};

    // "relationship == object": the object's inverse set holds exactly the objects that
    // name it, in insertion order. Only a live object of this context is anyone's partner
    // here; for anything else the scan below finds the answer (nothing).
    for (const auto& t : direct) {
        if (!t.relationship || t.op != Predicate::Op::Equal || t.constant.kind != Scalar::Kind::Object) continue;
        const auto& rel = e->relationships[t.index];
        if (!rel.hasInverse) continue;
        const EntityDescription& destination = model_->entities()[rel.destinationIndex];
        // A to-one inverse holds a single pointer and no set to walk, so such a test is left to
        // the other routes.
        if (!destination.relationships[rel.inverseIndex].toMany) continue;
        const ManagedObject* owner = t.constant.object;
        if (!owner->isLive() || owner->context_ != this || owner->entity_ != &destination) continue;
        return fetchInInsertionOrder(owner->links_[rel.inverseIndex].many, request, test, sort);
    }

    // An attribute tested against a value, preferably the sort key, then an equality;
    // else the sort key's own order.
    const bool sortByAttribute = sort && sort->isDirect() && !sort->endsInRelationship();
    const Predicate::Matcher::DirectTest* bound = nullptr;
    // A test on the sort attribute ranks highest because its range needs no further sorting.
    // Sorting by b with "a == 5" and "b > 3", the second wins by 2 to 1. Equal ranks keep the
    // earlier test.
    auto rank = [&](const Predicate::Matcher::DirectTest& t) {
        return sortByAttribute && t.index == sort->lastIndex() ? 2 : t.op == Predicate::Op::Equal ? 1 : 0;
    };
    for (const auto& t : direct)
        if (!t.relationship && searchable(t.constant) && (!bound || rank(t) > rank(*bound))) bound = &t;
    if (!bound && !sortByAttribute) return fetchInInsertionOrder(objects_[e->index], request, test, sort);

    // Without a bound test, sortByAttribute must hold, or the scan above would have returned; so
    // sort is not null here.
    const std::size_t attribute = bound ? bound->index : sort->lastIndex();
    const KeptOrder& order = keptOrder(*e, attribute);
    auto [lo, hi] = bound ? order.range(bound->op, bound->constant)
                          : std::pair{order.entries.cbegin(), order.entries.cend()};

    std::vector<ManagedObjectPtr> out;
    if (sortByAttribute && sort->lastIndex() == attribute) {
        // Already in the stable sort's order; descending takes the groups of equal values
        // from the last, each still in insertion order.
        auto take = [&](const KeptOrder::Entry& entry) {
            // A return of true tells the loops to stop, which happens after the first match when
            // one object is enough.
            if (test && !test->matches(*entry.object)) return false;
            out.push_back(share(entry.object));
            return request.firstOnly;
        };
        if (request.ascending) {
            for (auto it = lo; it != hi; ++it)
                if (take(*it)) break;
            return out;
        }
        // For (value, id) entries (1,2), (5,1), (5,4), (9,3) this yields ids 3, 1, 4, 2. Simply
        // walking backwards would put 4 before 1 and break the insertion order among equal values.
        for (auto groupEnd = hi; groupEnd != lo;) {
            auto groupStart = std::prev(groupEnd);
            while (groupStart != lo && compareScalars(std::prev(groupStart)->key, groupStart->key) == 0) --groupStart;
            for (auto it = groupStart; it != groupEnd; ++it)
                if (take(*it)) return out;
            groupEnd = groupStart;
        }
        return out;
    }
    // bound is not null here: without it the attribute would be the sort key's and the branch
    // above would have returned. A range over several values comes in value order, so it is put
    // back into id order, on which both an unsorted result and the stable sort rely.
    std::vector<ManagedObject*> found;
    for (auto it = lo; it != hi; ++it)
        if (!test || test->matches(*it->object)) found.push_back(it->object);
    // One value's entries are in insertion order already.
    if (bound->op != Predicate::Op::Equal)
        std::sort(found.begin(), found.end(), [](const ManagedObject* a, const ManagedObject* b) { return a->id_ < b->id_; });
    // The predicate has already been applied, so no matcher is passed; what remains is the sort
    // and the cut to one object.
    return fetchInInsertionOrder(found, request, nullptr, sort);
}

}  // namespace store
