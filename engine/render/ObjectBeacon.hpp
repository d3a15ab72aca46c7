#pragma once
// Marks an object that another component follows, so that the follower sees its
// destruction: hold a WeakHandle to the beacon, taken with ObjectBeacon::On.
#include "engine/core/GameObject.hpp"
#include "engine/render/Tracked.hpp"

namespace engine {

class ObjectBeacon : public Component, public Tracked {
public:
    static ObjectBeacon* On(GameObject* object) {
        if (!object) return nullptr;
        auto* beacon = object->GetComponent<ObjectBeacon>();
        return beacon ? beacon : &object->AddComponent<ObjectBeacon>();
    }
    // The marked object while it lives, else none.
    static GameObject* Object(const WeakHandle<ObjectBeacon>& handle) {
        ObjectBeacon* b = handle.Get();
        return b && !b->IsDestroyed() ? &b->Owner() : nullptr;
    }
};

}  // namespace engine
