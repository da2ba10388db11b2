#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <typeindex>

#include "platform/store/ManagedObject.h"

namespace store {

// Which C++ class makes the objects of an entity. The entity's name is the class's name, so
// objects are created and fetched by class. A class must be registered before the store is
// opened, so that objects read from the file are made as that class; an entity without a
// class gets plain ManagedObjects.
using EntityFactory = std::shared_ptr<ManagedObject> (*)();

void registerEntityClass(std::string entityName, std::type_index type, EntityFactory factory);
// The registered factory, or nullptr.
EntityFactory factoryForEntity(std::string_view entityName);
// The entity name registered for a class, or its unqualified C++ class name.
std::string entityNameForType(std::type_index type);

template <class T>
bool registerEntityClass(std::string entityName = {}) {
    if (entityName.empty()) entityName = entityNameForType(typeid(T));
    registerEntityClass(std::move(entityName), typeid(T),
                        []() -> std::shared_ptr<ManagedObject> { return std::make_shared<T>(); });
    return true;
}

template <class T>
std::string entityNameOf() {
    return entityNameForType(typeid(T));
}

}  // namespace store
