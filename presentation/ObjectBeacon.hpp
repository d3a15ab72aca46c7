#pragma once
// Marks an object that another component follows, so that the follower sees its
// destruction: hold a WeakHandle to the beacon, taken with ObjectBeacon::On.
#include "engine/core/GameObject.hpp"
#include "engine/render/Tracked.hpp"

namespace zarvo {

class ObjectBeacon : public engine::Component, public engine::Tracked {
public:
    static ObjectBeacon* On(engine::GameObject* object) {
        if (!object) return nullptr;
        auto* beacon = object->GetComponent<ObjectBeacon>();
        return beacon ? beacon : &object->AddComponent<ObjectBeacon>();
    }
    // The marked object while it lives, else none.
    static engine::GameObject* Object(const engine::WeakHandle<ObjectBeacon>& handle) {
        ObjectBeacon* b = handle.Get();
        return b && !b->IsDestroyed() ? &b->Owner() : nullptr;
    }
};

}  // namespace zarvo
