#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/store/Value.h"

namespace store {

enum class AttributeType { Float32, Int32, Bool, Date };

// What happens to the other side when an object is deleted. Only nullify exists here: the
// other side simply forgets the deleted object.
enum class DeleteRule { Nullify };

struct AttributeDescription {
    std::string name;
    AttributeType type = AttributeType::Float32;
    Value defaultValue;  // nil: no default
};

struct RelationshipDescription {
    std::string name;
    std::string destination;  // entity name
    bool toMany = false;
    std::string inverse;      // name of the inverse relationship on the destination
    DeleteRule deleteRule = DeleteRule::Nullify;
    // Resolved by Model::finish().
    std::size_t destinationIndex = 0;
    std::size_t inverseIndex = 0;
    bool hasInverse = false;
};

struct EntityDescription {
    std::string name;
    std::vector<AttributeDescription> attributes;
    std::vector<RelationshipDescription> relationships;
    std::size_t index = 0;  // position in the model

    // Index of an attribute or relationship by name, or npos.
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);
    std::size_t attributeIndex(std::string_view name) const;
    std::size_t relationshipIndex(std::string_view name) const;
};

// The entities of the store. Declared once (a model file in the bundle, or code in tests),
// then finished: relationships are resolved and checked, and from then on the model is
// immutable and the schema of the store follows from it.
class Model {
public:
    Model() = default;

    // Adds an entity; returns it for filling in. Only before finish().
    EntityDescription& addEntity(std::string name);
    // Resolves destinations and inverses. Throws std::logic_error naming the problem
    // (unknown destination, missing or mismatched inverse, duplicate names, a to-many
    // relationship whose inverse is not to-one).
    void finish();

    const std::vector<EntityDescription>& entities() const { return entities_; }
    const EntityDescription* entityNamed(std::string_view name) const;

    // A text that changes whenever the stored layout changes (entities, attributes and
    // their types, relationships); default values play no part.
    std::string schemaFingerprint() const;

    // Reads one model file (JSON). Throws std::runtime_error with the reason.
    void addFromFile(const std::filesystem::path& file);
    // Every model file (*.json) in the bundle's "model" folder, merged in name order. A file
    // that cannot be read is skipped with one log line.
    static std::shared_ptr<const Model> mergedModelsOfBundle();

private:
    std::vector<EntityDescription> entities_;
    bool finished_ = false;
};

}  // namespace store
