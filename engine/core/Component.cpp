/*
 * Moves a component through its life cycle and ties its routines and delayed calls to it. Activate
 * and Deactivate decide from the state flags which callbacks are due, pairing each OnDisable with
 * an earlier OnEnable, and send them through Call, which guards against exceptions. Routine and
 * invoke requests are passed on to the main schedulers with this component as the owner.
 */
#include "engine/core/Component.hpp"

#include <exception>

#include "engine/base/EngineLog.hpp"
#include "engine/base/Guarded.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/SceneManager.hpp"
#include "engine/reflect/ComponentRegistry.hpp"
#include "engine/reflect/MethodInfo.hpp"
#include "engine/routines/DelayedCalls.hpp"
#include "engine/routines/RoutineScheduler.hpp"

namespace engine {

Component::~Component() {
    if (!owner_) return;
    SceneManager::Unregister(*this);
    // Normally already done by the destruction path, before the derived part was gone.
    if (routineCount_) RoutineScheduler::Main().StopAll(this);
    if (invokeCount_) DelayedCalls::Main().Cancel(*this);
}

const std::string& Component::Name() const { return owner_->Name(); }

std::string Component::TypeName() const {
    // typeid of *this names the most derived type, so the registry is searched for the concrete
    // component.
    if (const ComponentType* type = ComponentRegistry::Find(typeid(*this))) return type->name;
    return TypeDisplayName(typeid(*this));
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // The flag is already stored, so on an inactive object the change only takes effect when
    // Activate next reads it.
    if (!owner_ || !owner_->activeInHierarchy_ || IsDestroyed()) return;
    if (enabled)
        Activate();
    else
        Deactivate(false);
}

bool Component::IsActiveAndEnabled() const { return enabled_ && owner_ && owner_->activeInHierarchy_; }

bool Component::IsDestroyed() const { return destroyPending_ || (owner_ && owner_->destroyPending_); }

// Reads owner_ without a null test, unlike IsDestroyed, so it needs an attached component.
bool Component::ObjectRunnable() const { return owner_->activeInHierarchy_ && !owner_->destroyPending_; }

RoutineHandle Component::StartRoutine(Routine routine) {
    if (!owner_ || IsDestroyed() || !owner_->activeInHierarchy_) {
        EngineLog::Warn("Routine of " + TypeName() + " not started: its object '" + (owner_ ? Name() : std::string()) +
                        "' is inactive or destroyed");
        return {};
    }
    return RoutineScheduler::Main().Start(std::move(routine), this);
}

void Component::StopRoutine(RoutineHandle handle) {
    auto& scheduler = RoutineScheduler::Main();
    // A handle that belongs to another owner is ignored, so a component can stop only its own
    // routines here.
    if (scheduler.OwnerOf(handle) == this) scheduler.Stop(handle);
}

void Component::StopAllRoutines() { RoutineScheduler::Main().StopAll(this); }

bool Component::Invoke(std::string_view method, double delaySeconds) {
    return DelayedCalls::Main().Schedule(*this, method, delaySeconds, 0);
}

bool Component::InvokeRepeating(std::string_view method, double delaySeconds, double repeatSeconds) {
    // Written as a negation so that NaN is refused as well. Zero must not pass either, since
    // Invoke hands Schedule a 0 for a call that does not repeat.
    if (!(repeatSeconds > 0)) {
        EngineLog::Error("InvokeRepeating of " + TypeName() + "." + std::string(method) +
                         ": the repeat interval must be positive");
        return false;
    }
    return DelayedCalls::Main().Schedule(*this, method, delaySeconds, repeatSeconds);
}

void Component::CancelInvoke() { DelayedCalls::Main().Cancel(*this); }
void Component::CancelInvoke(std::string_view method) { DelayedCalls::Main().Cancel(*this, method); }
bool Component::IsInvoking() const { return DelayedCalls::Main().IsPending(*this); }
bool Component::IsInvoking(std::string_view method) const { return DelayedCalls::Main().IsPending(*this, method); }

void Component::Activate() {
    if (IsDestroyed()) return;
    if (!awoken_) {
        // Set before the call because Awake may come back here: disabling and enabling itself
        // inside Awake runs Activate again, which must not send a second Awake.
        awoken_ = true;
        Call(&Component::Awake, "Awake");
    }
    // Awake may have disabled it or deactivated its object.
    if (enabled_ && !enableDelivered_ && owner_->activeInHierarchy_ && !IsDestroyed()) {
        // Also set first, so that an OnEnable which disables the component finds it true and gets
        // its OnDisable.
        enableDelivered_ = true;
        if (!started_ && !startQueued_) SceneManager::QueueStart(*this);
        Call(&Component::OnEnable, "OnEnable");
    }
}

// SetEnabled passes false, so merely disabling a component leaves its routines running. Clearing
// the flag before OnDisable keeps a nested call from sending it twice.
void Component::Deactivate(bool stopRoutines) {
    if (enableDelivered_) {
        enableDelivered_ = false;
        Call(&Component::OnDisable, "OnDisable");
    }
    if (stopRoutines) RoutineScheduler::Main().StopAll(this);
}

// A pointer to a virtual method still dispatches to the override, so this one helper serves every
// callback passed to it.
void Component::Call(void (Component::*callback)(), const char* name) {
    Guarded(
        EngineLog::Error, [&] { return std::string(name) + " of " + TypeName() + " on '" + Name() + "'"; },
        [&] { (this->*callback)(); }, kThrewWording);
}

}  // namespace engine
