/*
 * Keeps the tree of objects: ownership, active state and place in the world. An object sits in one
 * owning list, its parent's children or its scene's roots, and SetParent moves it between such
 * lists. RefreshActive carries a change of active state down the subtree and delivers the
 * components' callbacks, so code that changes a parent, a scene or the object's own flag calls it
 * afterwards. World transforms are not stored but computed by walking the parent chain.
 */
#include "engine/core/GameObject.hpp"

#include <algorithm>

#include "engine/base/EngineLog.hpp"
#include "engine/core/Component.hpp"
#include "engine/core/Scene.hpp"
#include "engine/core/SceneManager.hpp"

namespace engine {

GameObject::GameObject(std::string name) : name_(std::move(name)), instanceId_(SceneManager::NextInstanceId()) {}

GameObject::~GameObject() {
    // Components go first: their destructors may still look at this object.
    components_.clear();
    children_.clear();
}

std::unique_ptr<GameObject> GameObject::Make(std::string name) {
    return std::unique_ptr<GameObject>(new GameObject(std::move(name)));
}

GameObject& GameObject::Create(std::string name, GameObject* parent) {
    auto owned = Make(std::move(name));
    GameObject& object = *owned;
    if (parent) {
        object.parent_ = parent;
        object.scene_ = parent->scene_;
        // A child made under an object that is already going is marked too, so SetParent refuses
        // to move it out and it is freed with its parent.
        object.destroyPending_ = parent->destroyPending_;
        parent->children_.push_back(std::move(owned));
    } else {
        Scene& scene = SceneManager::ActiveScene();
        object.scene_ = &scene;
        scene.roots_.push_back(std::move(owned));
    }
    object.RefreshActive();
    return object;
}

bool GameObject::Pending(const Component& component) { return component.IsDestroyed(); }

// Keeps one entry per type: an entry whose component is pending destruction is overwritten here.
// An answer of none is stored as well, which spares repeated failed look-ups.
void GameObject::Remember(const Found& found) const {
    for (Found& f : found_)
        if (f.type == found.type) {
            f = found;
            return;
        }
    found_.push_back(found);
}

void GameObject::SetLayer(int layer) {
    if (layer < 0 || layer > 31) {
        EngineLog::Warn("Layer " + std::to_string(layer) + " for '" + name_ + "' refused: layers are 0 to 31");
        return;
    }
    layer_ = layer;
    ++layerChanges_;
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    RefreshActive();
}

void GameObject::RefreshActive() {
    // A root takes its scene's activated flag where a child takes its parent's state, so the
    // objects of a scene that is still being built stay inactive.
    const bool active = activeSelf_ && (parent_ ? parent_->activeInHierarchy_ : scene_ && scene_->activated_);
    if (active == activeInHierarchy_) return;
    activeInHierarchy_ = active;
    // By index: callbacks may add components or children. A callback that flips the state
    // again has delivered that change itself, so this pass stops.
    for (std::size_t i = 0; i < components_.size(); ++i) {
        if (active)
            components_[i]->Activate();
        else
            components_[i]->Deactivate(true);
        if (activeInHierarchy_ != active) return;
    }
    for (std::size_t i = 0; i < children_.size(); ++i) {
        children_[i]->RefreshActive();
        if (activeInHierarchy_ != active) return;
    }
}

void GameObject::Attach(std::unique_ptr<Component> component) {
    Component& added = *component;
    added.owner_ = this;
    components_.push_back(std::move(component));
    // Must come before Activate: a cached answer of none would hide the new component from
    // look-ups made while it wakes.
    Forget();
    SceneManager::Register(added);
    if (activeInHierarchy_) added.Activate();
}

GameObject::Owned& GameObject::OwnerList() const { return parent_ ? parent_->children_ : scene_->roots_; }

std::unique_ptr<GameObject> GameObject::Detach() {
    // parent_ and scene_ choose the list, so callers change them only after this call. The
    // returned pointer owns the whole subtree, and dropping it frees the subtree.
    Owned& list = OwnerList();
    auto it = std::find_if(list.begin(), list.end(), [this](const auto& o) { return o.get() == this; });
    std::unique_ptr<GameObject> self = std::move(*it);
    list.erase(it);
    return self;
}

void GameObject::SetSceneRecursive(Scene* scene) {
    scene_ = scene;
    for (auto& child : children_) child->SetSceneRecursive(scene);
}

void GameObject::MarkDestroyPending() {
    destroyPending_ = true;
    for (auto& child : children_) child->MarkDestroyPending();
}

bool GameObject::SetParent(GameObject* parent) {
    if (parent == parent_) return true;
    if (destroyPending_ || (parent && parent->destroyPending_)) {
        EngineLog::Warn("SetParent of '" + name_ + "' refused: a destruction is pending");
        return false;
    }
    // Starts at the new parent itself, so an object is also refused as its own parent. A cycle
    // would make the upward walks endless.
    for (const GameObject* p = parent; p; p = p->parent_) {
        if (p == this) {
            EngineLog::Warn("SetParent of '" + name_ + "' refused: the new parent is inside its own subtree");
            return false;
        }
    }
    // Read while the old parents still apply, then written back under the new one. An object at
    // (5, 0, 0) put under an unturned, unscaled parent at (3, 0, 0) gets the local position (2, 0,
    // 0).
    const Vector3 world = Position();
    const Quaternion turned = Rotation();
    Scene* scene = parent ? parent->scene_ : scene_;
    auto self = Detach();
    parent_ = parent;
    (parent ? parent->children_ : scene->roots_).push_back(std::move(self));
    SetSceneRecursive(scene);
    SetPosition(world);
    SetRotation(turned);
    RefreshActive();
    return true;
}

void GameObject::SetAsLastSibling() {
    Owned& list = OwnerList();
    auto it = std::find_if(list.begin(), list.end(), [this](const auto& o) { return o.get() == this; });
    if (it != list.end()) std::rotate(it, it + 1, list.end());
}

GameObject& GameObject::Root() {
    GameObject* o = this;
    while (o->parent_) o = o->parent_;
    return *o;
}

GameObject* GameObject::Find(std::string_view path) const {
    if (path.empty()) return nullptr;
    const GameObject* current = this;
    while (!path.empty()) {
        // For "Panel/Button" the first round looks for "Panel" and leaves "Button"; the second
        // leaves nothing and ends the loop. The first child with a matching name is final: a later
        // sibling of the same name is not tried.
        auto slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        const GameObject* next = nullptr;
        for (const auto& child : current->children_) {
            if (child->name_ == part) {
                next = child.get();
                break;
            }
        }
        if (!next) return nullptr;
        current = next;
    }
    return const_cast<GameObject*>(current);
}

namespace {

// A parent step of the transform: p in the child's parent space to p one level up.
Vector3 Up1(Vector3 p, Vector3 position, Quaternion rotation, Vector3 scale) {
    return position + rotation * Vector3::Scale(scale, p);
}

float Divide(float v, float by) { return by == 0 ? 0.0f : v / by; }

}  // namespace

Vector3 GameObject::Position() const { return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_; }

void GameObject::SetPosition(Vector3 position) {
    localPosition_ = parent_ ? parent_->InverseTransformPoint(position) : position;
    ++transformChanges_;
}

Vector3 GameObject::TransformPoint(Vector3 local) const {
    Vector3 p = local;
    for (const GameObject* o = this; o; o = o->parent_) {
        if (o->localRotation_.IsIdentity() && o->localScale_ == Vector3{1, 1, 1})
            p += o->localPosition_;
        else
            p = Up1(p, o->localPosition_, o->localRotation_, o->localScale_);
    }
    return p;
}

Vector3 GameObject::InverseTransformPoint(Vector3 world) const {
    // Undoes the outermost parent first, then this object's own steps in reverse: position,
    // rotation, scale. For a root at x = 10 with scale 2, the world x of 12 gives (12 - 10) / 2 =
    // 1.
    Vector3 p = parent_ ? parent_->InverseTransformPoint(world) : world;
    p = localRotation_.Inverse() * (p - localPosition_);
    return {Divide(p.x, localScale_.x), Divide(p.y, localScale_.y), Divide(p.z, localScale_.z)};
}

Quaternion GameObject::Rotation() const {
    Quaternion q = localRotation_;
    for (const GameObject* o = parent_; o; o = o->parent_)
        if (!o->localRotation_.IsIdentity()) q = o->localRotation_ * q;
    return q;
}

void GameObject::SetRotation(Quaternion rotation) {
    // Rotation() puts the parent's rotation on the left of the product, so its inverse has to
    // stand on the left to cancel it.
    localRotation_ = parent_ ? parent_->Rotation().Inverse() * rotation : rotation;
    ++transformChanges_;
}

Vector3 GameObject::LossyScale() const {
    Vector3 s = localScale_;
    for (const GameObject* o = parent_; o; o = o->parent_) s = Vector3::Scale(s, o->localScale_);
    return s;
}

void GameObject::RotateAround(Vector3 point, Vector3 axis, float degrees) {
    const Quaternion turn = Quaternion::AngleAxis(degrees, axis);
    // Turns the offset from the point and adds it back. At (3, 0, 0), 180 degrees about z through
    // (1, 0, 0) turn the offset (2, 0, 0) into (-2, 0, 0), which gives (-1, 0, 0).
    SetPosition(point + turn * (Position() - point));
    SetRotation(turn * Rotation());
}

void Destroy(GameObject& object) { SceneManager::QueueDestroy(object); }
void Destroy(Component& component) { SceneManager::QueueDestroy(component); }

}  // namespace engine
