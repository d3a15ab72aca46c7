#pragma once
// The base of every behaviour attached to a GameObject. The engine calls the virtual
// callbacks on the main thread:
//   Awake       once, when the object is first active (at once for an added component)
//   OnEnable    each time the component becomes enabled on an active object
//   Start       once, at the start of the first frame in which it is enabled and active
//   FixedUpdate as often as the fixed step requires, then Update, then LateUpdate, per frame
//   OnDisable   each time it stops being enabled on an active object, and before destruction
//   OnDestroy   once, when it is destroyed (at the end of the frame of the Destroy call)
//   OnApplicationQuit when the application quits, before the objects are destroyed
// An exception thrown by a callback is logged; it never leaves the frame loop.
//
// Routines started here belong to the component: they stop when it is destroyed or when its
// object becomes inactive. Delayed and repeated calls by name are stopped only by
// destruction or CancelInvoke.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/routines/Routine.hpp"

namespace engine {

class GameObject;

class Component {
public:
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    virtual ~Component();

    GameObject& Owner() const { return *owner_; }
    // The owning object's name.
    const std::string& Name() const;
    // The registered component type name, or the C++ type name.
    std::string TypeName() const;

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool IsActiveAndEnabled() const;
    // Destroy was called on it or on its object (the destruction may still be pending).
    bool IsDestroyed() const;

    template <class T>
    T* GetComponent() const;

    // Starts a routine owned by this component; refused (empty handle, warning) while its
    // object is inactive or it is destroyed.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();

    // Calls the registered parameterless method `method` of this component's type after
    // `delaySeconds` of game time (at the earliest on the next frame), and for
    // InvokeRepeating every `repeatSeconds` after that. False (and an error line) when the
    // type has no such method or the repeat interval is not positive.
    bool Invoke(std::string_view method, double delaySeconds);
    bool InvokeRepeating(std::string_view method, double delaySeconds, double repeatSeconds);
    void CancelInvoke();
    void CancelInvoke(std::string_view method);
    bool IsInvoking() const;
    bool IsInvoking(std::string_view method) const;

protected:
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationQuit() {}

private:
    // The per-frame callbacks of a type that has none of its own: the first call tells the
    // frame loop, which calls them no more (most components have one or none, and the
    // frame walks every component). Private, so that no override can call them and be
    // taken for a type without one; overriding them is open to every type.
    virtual void FixedUpdate() { lacks_ |= kLacksFixedUpdate; }
    virtual void Update() { lacks_ |= kLacksUpdate; }
    virtual void LateUpdate() { lacks_ |= kLacksLateUpdate; }
    static constexpr std::uint8_t kLacksFixedUpdate = 1, kLacksUpdate = 2, kLacksLateUpdate = 4;

    friend class GameObject;
    friend class SceneManager;
    friend class SceneManagerInternals;
    friend class SceneReader;
    friend class RoutineScheduler;
    friend class DelayedCalls;

    // Delivers Awake and OnEnable as the component's state now asks.
    void Activate();
    // Delivers OnDisable when it was enabled, and stops its routines.
    void Deactivate(bool stopRoutines);
    bool Runnable() const { return started_ && enabled_ && !destroyPending_ && ObjectRunnable(); }
    bool ObjectRunnable() const;
    void Call(void (Component::*callback)(), const char* name);

    GameObject* owner_ = nullptr;
    std::size_t liveIndex_ = 0;
    std::uint32_t routineCount_ = 0;
    std::uint32_t invokeCount_ = 0;
    bool enabled_ = true;
    bool awoken_ = false;
    bool enableDelivered_ = false;  // OnEnable sent, OnDisable not yet
    bool started_ = false;
    bool startQueued_ = false;
    bool destroyPending_ = false;
    bool destroyNotified_ = false;
    std::uint8_t lacks_ = 0;  // kLacks... bits
};

}  // namespace engine

#include "engine/core/GameObject.hpp"

template <class T>
T* engine::Component::GetComponent() const {
    return owner_->GetComponent<T>();
}
