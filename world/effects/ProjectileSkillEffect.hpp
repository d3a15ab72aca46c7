#pragma once
// A projectile that flies toward the centre of its target's bounds by at most `speed`
// units per fixed physics step (kPhysicsStep) and, on the server, deals its damage on
// arrival when the target still lives, by its element; it is destroyed on arrival, after
// `timeout` seconds, or when its target or caster is gone.
#include <cstdint>

#include "engine/base/Vector2.hpp"
#include "world/effects/SkillEffect.hpp"
#include "world/skills/SkillType.hpp"

namespace zarvo {

class ProjectileSkillEffect : public SkillEffect {
public:
    float speed = 1;
    float timeout = 2;
    std::int32_t damage = 1;
    float endTime = 0;
    SkillType skillType = SkillType::Normal;
    bool animatorEnabled = true;
    engine::Vector2 animatorDirection;  // "DirectionX", "DirectionY" on clients

    // The point `maxStep` nearer to `target`, or `target` itself once it is at most that far.
    static engine::Vector2 MoveTowards(engine::Vector2 current, engine::Vector2 target, float maxStep);
    // One flight step (the fixed step runs it; the start runs the first).
    void FlightStep();
    int FlightSteps() const { return flightSteps_; }

protected:
    void Start() override;
    void FixedUpdate() override { FlightStep(); }
    void Update() override;

private:
    void Hit(Entity& caster, Entity& target) const;
    int flightSteps_ = 0;
};

}  // namespace zarvo
