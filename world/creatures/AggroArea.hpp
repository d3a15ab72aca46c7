#pragma once
// A trigger area next to a creature that reports to its owner every creature whose
// collider enters it, and again on every physics step while it stays: the creature of the
// collider's object or of its nearest ancestor that has one. Without an owner set, the
// creature of the area's nearest ancestor is the owner.
#include "engine/core/Component.hpp"
#include "engine/physics2d/ITriggerListener2D.hpp"

namespace zarvo {

class Entity;

class AggroArea : public engine::Component, public engine::ITriggerListener2D {
public:
    // The layers of the creature templates: aggro areas never touch each other or monster
    // bodies (monsters never target monsters), and monster bodies never touch each other,
    // so the physics step only pairs what can matter. Applied when an aggro area wakes.
    static constexpr int kAggroLayer = 8;
    static constexpr int kMonsterLayer = 9;
    static void ApplyLayerMatrix();

    Entity* owner = nullptr;

    void OnTriggerEnter2D(engine::Collider2D& other) override { Report(other); }
    void OnTriggerStay2D(engine::Collider2D& other) override { Report(other); }

protected:
    void Awake() override;

private:
    void Report(engine::Collider2D& other);
};

}  // namespace zarvo
