/*
 * Holds the process-wide table of component types, reachable by name or by C++ type. Add creates
 * an entry or resets an existing one and returns it for the builder to fill with fields. Both Find
 * overloads return pointers into the same storage, or null for an unknown key.
 */
#include "engine/reflect/ComponentRegistry.hpp"

#include <deque>
#include <map>
#include <stdexcept>
#include <unordered_map>

namespace engine {
namespace {

// Both maps point into types, and entries are not erased, so the pointers stay good while the
// registry lives.
struct Registry {
    std::deque<ComponentType> types;  // stable addresses
    std::map<std::string, ComponentType*, std::less<>> byName;
    std::unordered_map<std::type_index, ComponentType*> byType;
};

Registry& TheRegistry() {
    // Built at first use, so registrations from static initializers work in whatever order they
    // run.
    static Registry registry;
    return registry;
}

}  // namespace

const char* FieldKindName(FieldKind kind) {
    switch (kind) {
        case FieldKind::Bool:
            return "bool";
        case FieldKind::Int:
            return "int";
        case FieldKind::Int64:
            return "int64";
        case FieldKind::Float:
            return "float";
        case FieldKind::Double:
            return "double";
        case FieldKind::String:
            return "string";
        case FieldKind::Vector2:
            return "vector2";
        case FieldKind::Vector3:
            return "vector3";
        case FieldKind::Object:
            return "object reference";
        case FieldKind::Component:
            return "component reference";
    }
    return "?";
}

// The result points into the fields vector, so adding or clearing fields can invalidate it.
const FieldInfo* ComponentType::FindField(std::string_view fieldName) const {
    for (const auto& f : fields)
        if (f.name == fieldName) return &f;
    return nullptr;
}

const ComponentType* ComponentRegistry::Find(std::string_view name) {
    auto& r = TheRegistry();
    auto it = r.byName.find(name);
    return it == r.byName.end() ? nullptr : it->second;
}

const ComponentType* ComponentRegistry::Find(std::type_index type) {
    auto& r = TheRegistry();
    auto it = r.byType.find(type);
    return it == r.byType.end() ? nullptr : it->second;
}

ComponentType& ComponentRegistry::Add(std::string name, std::type_index type,
                                      std::function<std::unique_ptr<Component>()> create) {
    auto& r = TheRegistry();
    if (auto it = r.byName.find(name); it != r.byName.end()) {
        ComponentType& existing = *it->second;
        if (existing.type != type)
            throw std::logic_error("component type name '" + name + "' is already registered for another type");
        existing.create = std::move(create);
        // The builder adds the fields afresh, so any the new registration omits are gone. The
        // entry keeps its address, and earlier Find results see the new contents.
        existing.fields.clear();
        return existing;
    }
    // One type cannot have two names, as byType holds a single entry for it.
    if (r.byType.count(type))
        throw std::logic_error("component type '" + name + "' is already registered under the name '" +
                               r.byType.at(type)->name + "'");
    // name is copied here because the map insertion below still needs it.
    ComponentType& added = r.types.emplace_back(ComponentType{name, type, std::move(create), {}});
    r.byName.emplace(std::move(name), &added);
    r.byType.emplace(type, &added);
    return added;
}

}  // namespace engine
