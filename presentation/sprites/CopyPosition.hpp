#pragma once
// Each frame, while the target lives, the selected axes of its own position take the
// target's values.
#include "engine/render/ObjectBeacon.hpp"

namespace zarvo {

class CopyPosition : public engine::Component {
public:
    bool x = false, y = false, z = false;
    void SetTarget(engine::GameObject* target) { target_ = engine::ObjectBeacon::On(target); }

protected:
    void Update() override {
        engine::GameObject* t = engine::ObjectBeacon::Object(target_);
        if (!t) return;
        engine::Vector3 p = Owner().Position();
        const engine::Vector3 q = t->Position();
        if (x) p.x = q.x;
        if (y) p.y = q.y;
        if (z) p.z = q.z;
        Owner().SetPosition(p);
    }

private:
    engine::WeakHandle<engine::ObjectBeacon> target_;
};

}  // namespace zarvo
