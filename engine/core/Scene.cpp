/*
 * Lists a scene's root objects and searches their trees by name, testing an object before its
 * children.
 */
#include "engine/core/Scene.hpp"

#include "engine/core/GameObject.hpp"

namespace engine {
namespace {

GameObject* FindIn(GameObject& object, std::string_view name) {
    if (object.Name() == name) return &object;
    for (std::size_t i = 0; i < object.ChildCount(); ++i)
        if (GameObject* found = FindIn(object.Child(i), name)) return found;
    return nullptr;
}

}  // namespace

Scene::Scene(std::string name) : name_(std::move(name)) {}

// Defined here because freeing the roots needs the complete GameObject type, which the header only
// declares.
Scene::~Scene() = default;

std::vector<GameObject*> Scene::RootObjects() const {
    // A separate list, so callers can detach or add roots while they walk it.
    std::vector<GameObject*> roots;
    roots.reserve(roots_.size());
    for (const auto& root : roots_) roots.push_back(root.get());
    return roots;
}

GameObject* Scene::Find(std::string_view name) const {
    for (const auto& root : roots_)
        if (GameObject* found = FindIn(*root, name)) return found;
    return nullptr;
}

}  // namespace engine
