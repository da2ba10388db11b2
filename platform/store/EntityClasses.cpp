/*
 * Keeps one process-wide registry that maps entity names to factories and C++ types to entity
 * names; registering a name or type again replaces its entry, and an unregistered type falls back
 * to its demangled class name.
 */
#include "platform/store/EntityClasses.h"

#include <cxxabi.h>

#include <cstdlib>
#include <map>
#include <unordered_map>

namespace store {

namespace {
struct Registry {
    std::map<std::string, EntityFactory, std::less<>> factories;
    std::unordered_map<std::type_index, std::string> names;
};
Registry& registry() {
    static Registry r;
    return r;
}

std::string demangledClassName(std::type_index type) {
    int status = 0;
    // The result is a malloc'd buffer that must be freed here; on failure it is null and the
    // mangled name serves instead.
    char* raw = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && raw ? raw : type.name();
    std::free(raw);
    // The class name without its namespaces.
    if (auto colon = name.rfind("::"); colon != std::string::npos) name = name.substr(colon + 2);
    return name;
}
}  // namespace

void registerEntityClass(std::string entityName, std::type_index type, EntityFactory factory) {
    auto& r = registry();
    // Has to copy the name, because the next line moves it away.
    r.names[type] = entityName;
    r.factories[std::move(entityName)] = factory;
}

EntityFactory factoryForEntity(std::string_view entityName) {
    auto& r = registry();
    auto it = r.factories.find(entityName);
    return it == r.factories.end() ? nullptr : it->second;
}

std::string entityNameForType(std::type_index type) {
    auto& r = registry();
    if (auto it = r.names.find(type); it != r.names.end()) return it->second;
    return demangledClassName(type);
}

}  // namespace store
