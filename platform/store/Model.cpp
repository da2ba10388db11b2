/*
 * Builds the store's schema, from code or from JSON model files, and proves it consistent before
 * use. Entities go in through addEntity, either directly or by way of addFromFile. After that,
 * finish turns the names in relationships into indices and locks the entity list. Other code
 * follows those indices instead of names, so it needs a finished model. The bundle loader tries
 * each file on a copy of the model, so a file that fails leaves no trace in the result.
 */
#include "platform/store/Model.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>
#include <system_error>

#include <nlohmann/json.hpp>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"

namespace store {

namespace {

const char* typeName(AttributeType type) {
    switch (type) {
        case AttributeType::Float32: return "float32";
        case AttributeType::Int32: return "int32";
        case AttributeType::Bool: return "bool";
        case AttributeType::Date: return "date";
    }
    return "?";
}

// Compares against typeName instead of keeping a second table, so reading and writing a type name
// agree. A new AttributeType must be added to this list as well as to the switch. Changing a name
// also changes schemaFingerprint.
AttributeType typeFromName(const std::string& name) {
    for (AttributeType t : {AttributeType::Float32, AttributeType::Int32, AttributeType::Bool, AttributeType::Date})
        if (name == typeName(t)) return t;
    throw std::runtime_error("unknown attribute type \"" + name + "\"");
}

// The JSON kind has to fit the attribute type: 3 is accepted for a float32, but 1.5 is refused for
// an int32 and 1 for a bool. A JSON null fits no type, so an attribute without a default must
// leave the key out.
Value defaultFromJson(AttributeType type, const nlohmann::json& j) {
    switch (type) {
        case AttributeType::Float32:
            if (j.is_number()) return j.get<float>();
            break;
        case AttributeType::Int32:
            if (j.is_number_integer()) return j.get<std::int32_t>();
            break;
        case AttributeType::Bool:
            if (j.is_boolean()) return j.get<bool>();
            break;
        case AttributeType::Date:
            if (j.is_number()) return fnd::Date(j.get<double>());
            break;
    }
    throw std::runtime_error("default value " + j.dump() + " does not fit type " + typeName(type));
}

}  // namespace

std::size_t EntityDescription::attributeIndex(std::string_view n) const {
    for (std::size_t i = 0; i < attributes.size(); ++i)
        if (attributes[i].name == n) return i;
    return npos;
}

std::size_t EntityDescription::relationshipIndex(std::string_view n) const {
    for (std::size_t i = 0; i < relationships.size(); ++i)
        if (relationships[i].name == n) return i;
    return npos;
}

// The returned reference points into entities_, so the next addEntity may move the storage and
// invalidate it. Fill one entity in before adding another.
EntityDescription& Model::addEntity(std::string name) {
    if (finished_) throw std::logic_error("store: model already finished; cannot add entity \"" + name + "\"");
    EntityDescription e;
    e.name = std::move(name);
    e.index = entities_.size();
    entities_.push_back(std::move(e));
    return entities_.back();
}

const EntityDescription* Model::entityNamed(std::string_view name) const {
    for (const auto& e : entities_)
        if (e.name == name) return &e;
    return nullptr;
}

// Works in two passes, because the second reads the index of entities that may come later in the
// list. A repeated call returns at once. After a throw the model still counts as unfinished.
void Model::finish() {
    if (finished_) return;
    auto fail = [](const std::string& what) { throw std::logic_error("store: model: " + what); };
    for (std::size_t i = 0; i < entities_.size(); ++i) {
        auto& e = entities_[i];
        e.index = i;
        if (e.name.empty()) fail("an entity has no name");
        for (std::size_t j = 0; j < i; ++j)
            if (entities_[j].name == e.name) fail("entity \"" + e.name + "\" is declared twice");
        // Attributes and relationships share one set of names. KeyPath::resolve looks at
        // attributes first, so a relationship with the same name could not be reached.
        std::vector<std::string> names;
        for (const auto& a : e.attributes) names.push_back(a.name);
        for (const auto& r : e.relationships) names.push_back(r.name);
        for (std::size_t a = 0; a < names.size(); ++a) {
            if (names[a].empty()) fail("entity \"" + e.name + "\" has a property without a name");
            for (std::size_t b = 0; b < a; ++b)
                if (names[a] == names[b]) fail("\"" + e.name + "." + names[a] + "\" is declared twice");
            if (names[a] == "pk") fail("\"" + e.name + ".pk\" is a reserved name");
        }
    }
    for (auto& e : entities_) {
        for (auto& r : e.relationships) {
            const std::string where = "\"" + e.name + "." + r.name + "\"";
            const EntityDescription* dest = entityNamed(r.destination);
            if (!dest) fail(where + " leads to unknown entity \"" + r.destination + "\"");
            r.destinationIndex = dest->index;
            r.hasInverse = !r.inverse.empty();
            // A to-one link may stand alone, but a to-many link needs its inverse, the to-one side
            // that schemaFingerprint records.
            if (!r.hasInverse) {
                if (r.toMany) fail(where + " is to-many and has no inverse");
                continue;
            }
            std::size_t inv = dest->relationshipIndex(r.inverse);
            if (inv == EntityDescription::npos) fail(where + " names an unknown inverse \"" + r.inverse + "\"");
            const auto& back = dest->relationships[inv];
            // The check runs from both ends: if A.items names B.owner as its inverse, then B.owner
            // must name "items" and lead to A. Otherwise the two sides could not be kept in step.
            if (back.inverse != r.name || back.destination != e.name)
                fail(where + " and its inverse \"" + dest->name + "." + back.name + "\" do not name each other");
            if (r.toMany && back.toMany) fail(where + " is many-to-many, which the store does not keep");
            r.inverseIndex = inv;
        }
    }
    finished_ = true;
}

// Entities and properties appear in declaration order, so reordering them changes the text too. An
// entity A with a float32 x and a to-one b to B adds "|A(x:float32,b>B,)". To-many relationships
// are left out, since the to-one inverse that finish demands already stands for the link.
std::string Model::schemaFingerprint() const {
    std::string s = "nykter-store-1";
    for (const auto& e : entities_) {
        s += "|" + e.name + "(";
        for (const auto& a : e.attributes) s += a.name + ":" + typeName(a.type) + ",";
        for (const auto& r : e.relationships)
            if (!r.toMany) s += r.name + ">" + r.destination + ",";
        s += ")";
    }
    return s;
}

// The messages are sentence endings without the file name, which mergedModelsOfBundle puts in
// front of them. Relationships are not resolved here; that is left to finish.
void Model::addFromFile(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) throw std::runtime_error("cannot be read");
    nlohmann::json j;
    try {
        j = nlohmann::json::parse(in);
    } catch (const nlohmann::json::exception& e) {
        throw std::runtime_error(std::string("is not valid JSON: ") + e.what());
    }
    try {
        // Parse everything first, so that a bad file adds nothing.
        std::vector<EntityDescription> parsed;
        for (const auto& je : j.at("entities")) {
            EntityDescription e;
            e.name = je.at("name").get<std::string>();
            for (const auto& ja : je.value("attributes", nlohmann::json::array())) {
                AttributeDescription a;
                a.name = ja.at("name").get<std::string>();
                a.type = typeFromName(ja.at("type").get<std::string>());
                if (ja.contains("default")) a.defaultValue = defaultFromJson(a.type, ja.at("default"));
                e.attributes.push_back(std::move(a));
            }
            for (const auto& jr : je.value("relationships", nlohmann::json::array())) {
                RelationshipDescription r;
                r.name = jr.at("name").get<std::string>();
                r.destination = jr.at("destination").get<std::string>();
                r.toMany = jr.value("toMany", false);
                r.inverse = jr.value("inverse", std::string());
                const std::string rule = jr.value("deleteRule", std::string("nullify"));
                if (rule != "nullify") throw std::runtime_error("unsupported delete rule \"" + rule + "\"");
                e.relationships.push_back(std::move(r));
            }
            parsed.push_back(std::move(e));
        }
        // This compares only with entities already in the model. Two equal names inside one file
        // get past it and are caught by finish.
        for (auto& e : parsed) {
            if (entityNamed(e.name)) throw std::runtime_error("entity \"" + e.name + "\" is already in the model");
        }
        for (auto& e : parsed) {
            EntityDescription& added = addEntity(e.name);
            added.attributes = std::move(e.attributes);
            added.relationships = std::move(e.relationships);
        }
    } catch (const nlohmann::json::exception& e) {
        throw std::runtime_error(std::string("has an unexpected layout: ") + e.what());
    }
}

std::shared_ptr<const Model> Model::mergedModelsOfBundle() {
    auto model = std::make_shared<Model>();
    const auto folder = fnd::Bundle::main().resourcesPath() / "model";
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        if (entry.path().extension() == ".json") files.push_back(entry.path());
    // Directory order is unspecified. Sorting keeps entity indices and the fingerprint the same
    // from run to run.
    std::sort(files.begin(), files.end());
    if (files.empty()) fnd::logLine("store: no data model files in " + folder.string());
    for (const auto& f : files) {
        // Each attempt is finished on its own, so a file may refer only to entities in itself or
        // in files sorted before it. If a.json leads to an entity of b.json, a.json is skipped.
        // Since inverses must name each other, a relationship that crosses files can only be a
        // to-one without an inverse.
        Model attempt = *model;
        try {
            attempt.addFromFile(f);
            attempt.finish();
            // Reopens the copy, as addEntity would otherwise refuse the entities of the next file.
            attempt.finished_ = false;
            *model = std::move(attempt);
        } catch (const std::exception& e) {
            fnd::logLine("store: data model file " + f.string() + " is skipped: " + e.what());
        }
    }
    model->finish();
    return model;
}

}  // namespace store
