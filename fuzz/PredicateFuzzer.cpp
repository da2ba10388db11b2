// The predicate parser and the fetches built on it. Input: a format string (the first
// line), then bytes that choose the entity, the sort, a small store's objects and values,
// the arguments, and changes made between fetches. Property: every fetch answers exactly
// what testing every object in insertion order and sorting stably would, or both refuse
// the request as a programming error; a format the parser refuses is refused the same way
// every time.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "fuzz/FuzzEnvironment.h"
#include "platform/store/Context.h"
#include "platform/store/ManagedObject.h"
#include "platform/store/Model.h"
#include "platform/store/Predicate.h"

namespace {

using store::ManagedObjectPtr;
using store::Value;

// The function-local static builds the model on the first call and keeps it for the whole process.
// Each input's context therefore shares one model, and references taken through model(), such as
// the entities below, stay valid between calls.
std::shared_ptr<const store::Model> sharedModel() {
    static const auto m = store::Model::mergedModelsOfBundle();
    return m;
}
const store::Model& model() { return *sharedModel(); }

// Values that tell orders apart: none, equal ones, signed zeros, NaN, extremes.
Value attributeValue(store::AttributeType type, fuzz::Bytes& in) {
    const std::uint8_t pick = in.byte();
    // One pick in eight gives no value and uses up a single byte; the rest read at least one more.
    if (pick % 8 == 0) return std::monostate{};
    const std::uint8_t small = in.byte();
    switch (type) {
        case store::AttributeType::Bool: return (small & 1) != 0;
        case store::AttributeType::Int32:
            if (pick % 8 == 1) return std::numeric_limits<std::int32_t>::min();
            // The range is -3 to 3, kept narrow so that equal values are common and the order
            // among ties gets tested: small = 9 gives 9 % 7 - 3 = -1.
            return static_cast<std::int32_t>(small % 7) - 3;
        case store::AttributeType::Float32: {
            static const float special[] = {0.0f, -0.0f, std::numeric_limits<float>::quiet_NaN(),
                                            std::numeric_limits<float>::infinity(), 1e-40f, 0.6f, 40.0f};
            if (pick % 8 == 1) return special[small % 7];
            // The low 32 bits of the word are taken as a float as they stand, so other NaN
            // patterns, subnormals and infinities turn up too.
            if (pick % 8 == 2) return std::bit_cast<float>(static_cast<std::uint32_t>(in.word()));
            return static_cast<float>(small % 5) * 0.5f;
        }
        case store::AttributeType::Date:
            if (pick % 8 == 1) return fnd::Date(std::bit_cast<double>(in.word()));
            // Whole hours from 0 to 5, so dates repeat: small = 8 gives 2 * 3600 = 7200 seconds.
            return fnd::Date(static_cast<double>(small % 6) * 3600.0);
    }
    return std::monostate{};
}

// The kind is drawn without regard to what the format compares the argument with, so mismatched
// types are common. It also yields 64-bit integers and doubles, which attributeValue never stores.
Value argumentValue(fuzz::Bytes& in, const std::vector<ManagedObjectPtr>& objects) {
    const std::uint8_t kind = in.byte() % 9;
    const std::uint8_t small = in.byte();
    switch (kind) {
        case 0: return std::monostate{};
        case 1: return (small & 1) != 0;
        case 2: return static_cast<std::int32_t>(small % 7) - 3;
        case 3: return static_cast<std::int64_t>(in.word());
        case 4: return static_cast<float>(small % 5) * 0.5f;
        case 5: return std::bit_cast<double>(in.word());
        case 6: return fnd::Date(static_cast<double>(small % 6) * 3600.0);
        case 7:
            // Guards the modulo below against an empty list.
            if (objects.empty()) return ManagedObjectPtr();
            return objects[small % objects.size()];
        // A null object pointer, which is a different alternative of Value from the monostate of
        // kind 0.
        default: return ManagedObjectPtr();
    }
}

// What testing every object would answer; nullopt where the request is refused.
std::optional<std::vector<ManagedObjectPtr>> byTestingEvery(store::Context& context, const store::FetchRequest& r) {
    try {
        const store::EntityDescription* e = context.model().entityNamed(r.entity);
        if (!e) return std::nullopt;
        std::optional<store::Predicate::Matcher> matcher;
        // Binding comes before any object is looked at, so a request that cannot be bound is
        // refused even when the entity has no objects. An empty format leaves the matcher unset,
        // and every object passes.
        if (!r.format.empty()) matcher = store::Predicate::withFormat(r.format)->bind(context.model(), *e, r.arguments);
        std::optional<store::KeyPath> sort;
        if (!r.sortKey.empty()) {
            sort = store::KeyPath::resolve(context.model(), *e, r.sortKey);
            // A path that ends at an object gives nothing to order by, so this counts as a refusal
            // although nothing was thrown.
            if (sort->kind() == store::Scalar::Kind::Object) return std::nullopt;
        }
        std::vector<ManagedObjectPtr> out;
        for (const auto& o : context.registeredObjects(*e))
            if (!matcher || matcher->matches(*o)) out.push_back(o);
        if (sort) {
            std::stable_sort(out.begin(), out.end(), [&](const ManagedObjectPtr& a, const ManagedObjectPtr& b) {
                const int c = store::compareScalars(sort->evaluate(*a), sort->evaluate(*b));
                // Descending turns the comparison round instead of reversing the result, so ties
                // keep insertion order both ways. With a=2, b=1, c=2 it gives a, c, b, where
                // reversing the ascending b, a, c would give c, a, b.
                return r.ascending ? c < 0 : c > 0;
            });
        }
        // The cut must follow the sort, or the first inserted object would win instead of the
        // first in order.
        if (r.firstOnly && out.size() > 1) out.resize(1);
        return out;
    } catch (const std::logic_error&) {
        return std::nullopt;
    }
}

// Maps std::logic_error to nullopt just as byTestingEvery does, so the two answers compare
// directly. Any other exception passes through and ends the run.
std::optional<std::vector<ManagedObjectPtr>> byFetching(store::Context& context, const store::FetchRequest& r) {
    try {
        return context.executeFetchRequest(r);
    } catch (const std::logic_error&) {
        return std::nullopt;
    }
}

std::string describe(const std::optional<std::vector<ManagedObjectPtr>>& objects) {
    if (!objects) return "refused";
    std::string s = "[";
    for (const auto& o : *objects) s += std::to_string(o->objectID()) + " ";
    return s + "]";
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUpOnce();
    // Builds the model before the first input, so its cost does not fall on that input.
    model();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Bytes in(data, size);
    const std::string format(in.line());

    // A refused format is refused on every try, cached or not.
    bool parses = true;
    try {
        store::Predicate::withFormat(format);
    } catch (const std::logic_error&) {
        parses = false;
    }
    try {
        store::Predicate::withFormat(format);
        if (!parses) fuzz::fail("a format was refused once and then taken: \"" + format + "\"");
    } catch (const std::logic_error&) {
        if (parses) fuzz::fail("a format was taken once and then refused: \"" + format + "\"");
    }

    const auto& entities = model().entities();
    const store::EntityDescription& entity = entities[in.byte() % entities.size()];
    // The empty key means no sort. The fixed paths resolve for some entities at most, and
    // relationship names are added so that refused sort keys are tried as well.
    std::vector<std::string> sortKeys = {"", "nothing", "user.creationDate", "session.startDate", "user.weight"};
    for (const auto& a : entity.attributes) sortKeys.push_back(a.name);
    for (const auto& r : entity.relationships) sortKeys.push_back(r.name);
    const std::string sortKey = sortKeys[in.byte() % sortKeys.size()];
    // Bit 0 sets ascending, bit 1 firstOnly, and bits 2 and 3 the argument count: flags = 13 sorts
    // ascending, returns all matches and passes one argument too many.
    const std::uint8_t flags = in.byte();

    auto context = store::Context::inMemory(sharedModel());
    std::vector<ManagedObjectPtr> objects;
    const int count = 4 + in.byte() % 28;
    for (int i = 0; i < count; ++i) {
        const auto& e = entities[in.byte() % entities.size()];
        auto o = context->insertNewObject(e.name);
        for (const auto& a : e.attributes) o->setValueForKey(a.name, attributeValue(a.type, in));
        objects.push_back(o);
    }
    auto link = [&](const ManagedObjectPtr& o) {
        for (const auto& r : o->entity()->relationships) {
            // To-many relationships are skipped before a byte is read; only the to-one side is set
            // here.
            if (r.toMany || in.byte() % 3 == 0) continue;
            std::vector<ManagedObjectPtr> targets;
            for (const auto& t : objects)
                if (t->isLive() && t->entity()->index == r.destinationIndex) targets.push_back(t);
            // With no live target of the right entity, the old link stays and no byte is used.
            if (!targets.empty()) o->setValueForKey(r.name, targets[in.byte() % targets.size()]);
        }
    };
    // Linking waits until all objects exist, so a link can also point to one inserted later.
    for (const auto& o : objects) link(o);

    store::FetchRequest request;
    request.entity = entity.name;
    request.format = format;
    request.sortKey = sortKey;
    request.ascending = (flags & 1) != 0;
    request.firstOnly = (flags & 2) != 0;
    std::vector<Value> args;
    // withFormat throws for a refused format and nothing here would catch it, so the count is
    // asked for only when the format parsed.
    const int argumentCount = parses ? static_cast<int>(store::Predicate::withFormat(format)->argumentCount()) : 0;
    // Now and then one argument too many or too few, which the fetch must refuse.
    const int given = argumentCount + ((flags & 12) == 12 ? 1 : 0) - ((flags & 12) == 8 && argumentCount ? 1 : 0);
    for (int i = 0; i < given; ++i) args.push_back(argumentValue(in, objects));
    request.arguments = args;

    // The request stays the same while the store changes, so a result that missed a change shows
    // up as a difference. Its object arguments may have been deleted by a later round.
    for (int round = 0; round < 4; ++round) {
        const auto expected = byTestingEvery(*context, request);
        const auto fetched = byFetching(*context, request);
        // The first test catches one side refusing alone; the second wants the same objects in the
        // same order. Two refusals agree.
        if (!expected != !fetched || (expected && *expected != *fetched))
            fuzz::fail("\"" + format + "\" on " + entity.name + " sorted by \"" + sortKey + "\": fetched " +
                       describe(fetched) + ", testing every object gives " + describe(expected));
        // Empty to-many sets, as the session rebuild asks for them.
        for (std::size_t r = 0; r < entity.relationships.size(); ++r) {
            const auto& rel = entity.relationships[r];
            if (!rel.toMany) continue;
            std::vector<ManagedObjectPtr> empty;
            for (const auto& o : context->registeredObjects(entity))
                if (o->objectsForKey(rel.name).empty()) empty.push_back(o);
            if (context->objectsWithEmptyRelationship(entity.name, rel.name) != empty)
                fuzz::fail("the objects of " + entity.name + " with no " + rel.name + " differ from testing every one");
        }
        if (in.empty()) break;
        // Changes between fetches: new values, new links, deletes and inserts.
        for (int changes = in.byte() % 6; changes > 0; --changes) {
            // A reference, so that the insert below can replace the slot. A deleted object keeps
            // its slot until then and may be picked again, hence the isLive checks.
            auto& o = objects[in.byte() % objects.size()];
            switch (in.byte() % 4) {
                case 0:
                    if (o->isLive())
                        for (const auto& a : o->entity()->attributes) o->setValueForKey(a.name, attributeValue(a.type, in));
                    break;
                case 1:
                    if (o->isLive()) link(o);
                    break;
                case 2: context->deleteObject(o); break;
                default: o = context->insertNewObject(entities[in.byte() % entities.size()].name); break;
            }
        }
    }
    return 0;
}
