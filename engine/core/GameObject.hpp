#pragma once
// An object of a scene: name, tag, layer, active flag, a transform relative to its parent
// (position, rotation and scale), children and components. Objects are owned by their scene (roots)
// or by their parent; create them with Create and remove them with Destroy, which takes
// effect at the end of the frame.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/base/Quaternion.hpp"
#include "engine/base/Vector3.hpp"

namespace engine {

class Component;
class Scene;

class GameObject {
public:
    // A new active object under `parent`, or a root of the active scene.
    static GameObject& Create(std::string name, GameObject* parent = nullptr);

    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;
    ~GameObject();

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& Tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }
    int Layer() const { return layer_; }
    void SetLayer(int layer);  // 0 to 31; other values are refused with a warning
    std::uint64_t InstanceId() const { return instanceId_; }
    Scene* GetScene() const { return scene_; }

    bool ActiveSelf() const { return activeSelf_; }
    bool ActiveInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);
    // Destroy was called on it or an ancestor (the destruction may still be pending).
    bool IsDestroyed() const { return destroyPending_; }

    // Hierarchy. SetParent keeps the world position and rotation (the scale stays local); it refuses (false, warning) a
    // parent inside the object's own subtree and objects whose destruction is pending.
    GameObject* Parent() const { return parent_; }
    bool SetParent(GameObject* parent);
    GameObject& Root();
    std::size_t ChildCount() const { return children_.size(); }
    GameObject& Child(std::size_t index) const { return *children_.at(index); }
    // Moves it to the last place among its siblings (a root: among its scene's roots), so
    // that it is drawn above them.
    void SetAsLastSibling();
    // The descendant at a relative path of child names ("Panel/Button"), or none.
    GameObject* Find(std::string_view path) const;

    // The transform: a point p of the object is at parent(position + rotation * (scale ⊙ p)),
    // applied up the chain of parents. Objects that nobody turned or scaled cost only the
    // sum of the positions. The world rotation is the product of the rotations; the world
    // (lossy) scale the product of the scales, exact while no turned parent scales unevenly.
    // Sprites draw under the rotation and scale; colliders and navigation use the position.
    Vector3 LocalPosition() const { return localPosition_; }
    void SetLocalPosition(Vector3 position) {
        localPosition_ = position;
        ++transformChanges_;
    }
    Vector3 Position() const;
    void SetPosition(Vector3 position);
    Quaternion LocalRotation() const { return localRotation_; }
    void SetLocalRotation(Quaternion rotation) {
        localRotation_ = rotation;
        ++transformChanges_;
    }
    Quaternion Rotation() const;
    void SetRotation(Quaternion rotation);
    Vector3 LocalScale() const { return localScale_; }
    void SetLocalScale(Vector3 scale) {
        localScale_ = scale;
        ++transformChanges_;
    }
    // Counts the changes of any object's transform, and of any object's layer, in the
    // process: a reader that saw the same count before knows that no object moved (or
    // changed its layer) since, and may keep what it derived from them.
    static std::uint64_t TransformChanges() { return transformChanges_; }
    static std::uint64_t LayerChanges() { return layerChanges_; }
    Vector3 LossyScale() const;
    // A point of the object's own space in the world, and back (a zero scale axis maps to 0).
    Vector3 TransformPoint(Vector3 local) const;
    Vector3 InverseTransformPoint(Vector3 world) const;
    // The object's own axes in the world (unit length).
    Vector3 Right() const { return Rotation() * Vector3{1, 0, 0}; }
    Vector3 Up() const { return Rotation() * Vector3{0, 1, 0}; }
    Vector3 Forward() const { return Rotation() * Vector3{0, 0, 1}; }
    // Turns the object by `degrees` about the world `axis` through the world `point`: its
    // position swings round the point and its rotation turns with it.
    void RotateAround(Vector3 point, Vector3 axis, float degrees);

    // Adds a component; it is awoken and enabled at once when the object is active.
    template <class T, class... A>
    T& AddComponent(A&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto component = std::make_unique<T>(std::forward<A>(args)...);
        T& added = *component;
        Attach(std::move(component));
        return added;
    }
    // The first component of type T (or derived from it) whose destruction is not pending.
    // The answer is kept per type until the component list changes or the component found
    // is destroyed, so the frame's repeated look-ups cost no casts.
    template <class T>
    T* GetComponent() const {
        const std::type_info* type = &typeid(T);
        for (const Found& f : found_)
            if (f.type == type && (!f.component || !Pending(*f.component))) return static_cast<T*>(f.typed);
        Found f{type, nullptr, nullptr};
        for (const auto& c : components_)
            if (auto* typed = dynamic_cast<T*>(c.get()); typed && !Pending(*c)) {
                f = {type, c.get(), typed};
                break;
            }
        Remember(f);
        return static_cast<T*>(f.typed);
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> found;
        for (const auto& c : components_)
            if (auto* typed = dynamic_cast<T*>(c.get()); typed && !Pending(*c)) found.push_back(typed);
        return found;
    }
    // Itself first, then its descendants depth-first.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return nullptr;
        if (auto* found = GetComponent<T>()) return found;
        for (const auto& child : children_)
            if (auto* found = child->GetComponentInChildren<T>(includeInactive)) return found;
        return nullptr;
    }
    // Itself first, then its ancestors.
    template <class T>
    T* GetComponentInParent() const {
        for (const GameObject* o = this; o; o = o->parent_)
            if (auto* found = o->GetComponent<T>()) return found;
        return nullptr;
    }
    std::size_t ComponentCount() const { return components_.size(); }
    // Counts the changes of this object's component list (added or removed components).
    std::uint64_t ComponentChanges() const { return componentChanges_; }
    Component& ComponentAt(std::size_t index) const { return *components_.at(index); }

private:
    friend class Component;
    friend class Scene;
    friend class SceneManager;
    friend class SceneManagerInternals;
    friend class SceneReader;

    using Owned = std::vector<std::unique_ptr<GameObject>>;

    explicit GameObject(std::string name);
    static std::unique_ptr<GameObject> Make(std::string name);
    static bool Pending(const Component& component);

    void Attach(std::unique_ptr<Component> component);
    // A look-up's answer: the component (none when there is none) as Component and as T.
    struct Found {
        const std::type_info* type;
        Component* component;
        void* typed;
    };
    void Remember(const Found& found) const;
    void Forget() {
        found_.clear();
        ++componentChanges_;
    }
    // The list that owns this object: its parent's children or its scene's roots.
    Owned& OwnerList() const;
    std::unique_ptr<GameObject> Detach();
    void SetSceneRecursive(Scene* scene);
    void MarkDestroyPending();
    // Recomputes the active-in-hierarchy state of this subtree and delivers the callbacks.
    void RefreshActive();

    static inline std::uint64_t transformChanges_ = 0;
    static inline std::uint64_t layerChanges_ = 0;

    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool destroyPending_ = false;
    std::uint64_t instanceId_ = 0;
    Vector3 localPosition_;
    Quaternion localRotation_;
    Vector3 localScale_{1, 1, 1};
    GameObject* parent_ = nullptr;
    Scene* scene_ = nullptr;
    Owned children_;
    std::vector<std::unique_ptr<Component>> components_;
    mutable std::vector<Found> found_;
    std::uint64_t componentChanges_ = 0;
};

// Destroys the object with its children and components, or one component, at the end of
// the current frame (OnDisable and OnDestroy are delivered then).
void Destroy(GameObject& object);
void Destroy(Component& component);

}  // namespace engine

// Component's templates need GameObject; GameObject's need Component.
#include "engine/core/Component.hpp"
