#pragma once
// The targeted skills the creatures cast: a hit at the caster's target, and a projectile
// that flies to it. A target is valid when the caster has one and can attack it; it is in
// reach when the closest distance between the two bodies is at most the cast range (plus
// 0.5 for the direct hit). A skill whose name contains "Normal" is the basic attack: it
// adds the caster's damage and element attacks.
#include <string>

#include "world/records/ScriptableSkill.hpp"

namespace zarvo {

class TargetDamageSkill : public ScriptableSkill {
public:
    static constexpr float kReachAllowance = 0.5f;
    LevelBasedInt damage{1, 0};

    bool CheckTarget(Entity& caster) const override;
    bool CheckDistance(Entity& caster, std::int32_t skillLevel, engine::Vector2& destination) const override;
    void Apply(Entity& caster, std::int32_t skillLevel) const override;
};

class TargetProjectileSkill : public ScriptableSkill {
public:
    LevelBasedInt damage{1, 0};
    std::string projectile;  // projectile effect object template

    bool CheckTarget(Entity& caster) const override;
    bool CheckDistance(Entity& caster, std::int32_t skillLevel, engine::Vector2& destination) const override;
    // Without a projectile template it logs "<name>: missing projectile"; the caster still pays.
    void Apply(Entity& caster, std::int32_t skillLevel) const override;
};

}  // namespace zarvo
