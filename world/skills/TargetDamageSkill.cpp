#include "world/skills/TargetDamageSkill.hpp"

#include "engine/core/SceneReader.hpp"
#include "framework/logging/Logs.hpp"
#include "world/creatures/Entity.hpp"
#include "world/effects/ProjectileSkillEffect.hpp"
#include "world/services/WorldNetwork.hpp"

namespace zarvo {
namespace {

bool TargetAttackable(Entity& caster) {
    Entity* target = caster.target();
    return target && caster.CanAttack(*target);
}

bool InReach(Entity& caster, float range, engine::Vector2& destination) {
    Entity* target = caster.target();
    if (!target) {
        destination = caster.Position2D();
        return false;
    }
    destination = target->ClosestPointOnBounds(caster.Position2D());
    return Entity::ClosestDistance(caster, *target) <= range;
}

}  // namespace

bool TargetDamageSkill::CheckTarget(Entity& caster) const { return TargetAttackable(caster); }

bool TargetDamageSkill::CheckDistance(Entity& caster, std::int32_t skillLevel, engine::Vector2& destination) const {
    return InReach(caster, castRange.Get(skillLevel) + kReachAllowance, destination);
}

void TargetDamageSkill::Apply(Entity& caster, std::int32_t skillLevel) const {
    Entity* target = caster.target();
    if (!target) return;
    if (name.find("Normal") != std::string::npos)
        caster.DealDamageAt(*target, caster.damage() + damage.Get(skillLevel), caster.fire_attack(),
                            caster.poison_attack(), caster.ice_attack(), caster.lightening_attack());
    else
        caster.DealDamageAt(*target, damage.Get(skillLevel), 0, 0, 0, 0);
}

bool TargetProjectileSkill::CheckTarget(Entity& caster) const { return TargetAttackable(caster); }

bool TargetProjectileSkill::CheckDistance(Entity& caster, std::int32_t skillLevel,
                                          engine::Vector2& destination) const {
    return InReach(caster, castRange.Get(skillLevel), destination);
}

void TargetProjectileSkill::Apply(Entity& caster, std::int32_t skillLevel) const {
    if (projectile.empty()) {
        Logs::Warn(name + ": missing projectile");
        return;
    }
    std::string error;
    engine::GameObject* object =
        engine::SceneReader::Instantiate(projectile, caster.effectMount().Position(), error);
    auto* effect = object ? object->GetComponent<ProjectileSkillEffect>() : nullptr;
    if (!effect) {
        if (object) engine::Destroy(*object);
        Logs::Warn(name + ": missing projectile" + (error.empty() ? "" : " (" + error + ")"));
        return;
    }
    effect->setTarget(caster.target());
    effect->setCaster(&caster);
    effect->damage = damage.Get(skillLevel);
    effect->skillType = skillType;
    WorldNetwork::Get().Spawn(*object);
}

}  // namespace zarvo
