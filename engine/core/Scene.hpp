#pragma once
// A loaded scene: its name and its root objects. Objects of a scene awake when the scene
// is activated (at once for a plain load, at activation for an asynchronous one).
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class GameObject;

class Scene {
public:
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    ~Scene();

    const std::string& Name() const { return name_; }
    bool IsActivated() const { return activated_; }
    std::size_t RootCount() const { return roots_.size(); }
    GameObject& Root(std::size_t index) const { return *roots_.at(index); }
    std::vector<GameObject*> RootObjects() const;
    // The first object named `name`, depth-first in root order, inactive ones included.
    GameObject* Find(std::string_view name) const;

private:
    friend class GameObject;
    friend class SceneManager;
    friend class SceneManagerInternals;
    friend class SceneReader;

    explicit Scene(std::string name);

    std::string name_;
    std::vector<std::unique_ptr<GameObject>> roots_;
    bool activated_ = false;
    bool unloading_ = false;
};

}  // namespace engine
