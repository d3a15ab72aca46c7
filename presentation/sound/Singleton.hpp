#pragma once
// A component base with a cached look-up of its own object, and the generic component
// singleton built on it. T names itself with a static `kTypeName`, the name of the scene
// object that Create finds or makes for it.
#include <string>

#include "engine/core/SceneManager.hpp"

namespace zarvo::Vexa {

class VexaBehaviour : public engine::Component {
public:
    // The component's own object (cached on first use).
    engine::GameObject& CachedGameObject() {
        if (!cachedObject_) cachedObject_ = &Owner();
        return *cachedObject_;
    }

private:
    engine::GameObject* cachedObject_ = nullptr;
};

template <class T>
class Singleton : public VexaBehaviour {
public:
    bool isReleased = false;

    static T* Instance() {
        if (!instance_) Create();
        return instance_;
    }
    static bool CheckInstance() { return instance_ != nullptr; }
    // Finds the object named after T, or makes one, and takes (or adds) its T component.
    static void Create() {
        if (instance_) return;
        engine::GameObject* object = engine::SceneManager::FindObject(T::kTypeName);
        if (!object) object = &engine::GameObject::Create(T::kTypeName);
        T* component = object->GetComponent<T>();
        if (!component) {
            component = &object->AddComponent<T>();
            if (!object->Parent()) engine::SceneManager::DontDestroyOnLoad(*object);
        }
        instance_ = component;
        baseObject_ = object;
    }
    virtual void ReleaseInstance() {
        isReleased = true;
        if (baseObject_)
            engine::Destroy(*baseObject_);
        else if (instance_)
            engine::Destroy(*instance_);
        instance_ = nullptr;
        baseObject_ = nullptr;
    }
    template <class U>
    U& RegistComponent() {
        U* found = GetComponent<U>();
        return found ? *found : Owner().template AddComponent<U>();
    }

protected:
    virtual void AfterCreated() {}
    // The creation step: a second instance removes itself (its whole object when the
    // object holds nothing else); the first becomes the instance and survives loads.
    void Awake() override {
        if (instance_ && instance_ != this) {
            if (Owner().ComponentCount() == 1)
                engine::Destroy(Owner());
            else
                engine::Destroy(*this);
            return;
        }
        instance_ = static_cast<T*>(this);
        if (!Owner().Parent()) engine::SceneManager::DontDestroyOnLoad(Owner());
        AfterCreated();
    }
    void OnDestroy() override {
        if (instance_ == this && !isReleased) ReleaseInstance();
    }

    static inline T* instance_ = nullptr;
    static inline engine::GameObject* baseObject_ = nullptr;
};

}  // namespace zarvo::Vexa
