/*
 * Carries out skills for any creature, in steps that share the caster's current target.
 * CheckTarget decides whom the skill is for and may change that target, CheckDistance tells
 * whether it is in reach and where to walk otherwise, and Apply deals the damage, buff, heal or
 * projectile. Each step finds the skill's kind by a chain of dynamic casts, so a new kind needs
 * its own branches: without them CheckTarget makes the caster its own target and Apply does
 * nothing. Visual effects and projectiles are made from templates, filled in and then spawned on
 * the network.
 */
#include "world/creatures/SkillActions.hpp"

#include <algorithm>
#include <typeinfo>

#include "engine/core/SceneReader.hpp"
#include "engine/physics2d/Collider2D.hpp"
#include "engine/physics2d/Physics2D.hpp"
#include "framework/logging/Logs.hpp"
#include "world/creatures/Entity.hpp"
#include "world/effects/BuffSkillEffect.hpp"
#include "world/effects/OneTimeTargetSkillEffect.hpp"
#include "world/effects/ProjectileSkillEffect.hpp"
#include "world/services/WorldNetwork.hpp"
#include "world/skills/AreaBuffSkill.hpp"
#include "world/skills/AreaHealSkill.hpp"
#include "world/skills/TargetAreaBuffSkill.hpp"
#include "world/skills/TargetAreaDamageSkill.hpp"
#include "world/skills/TargetBuffSkill.hpp"
#include "world/skills/TargetDamageSkill.hpp"
#include "world/skills/TargetHealSkill.hpp"
#include "world/skills/TargetProjectileSkill.hpp"

namespace zarvo {
namespace {

// Compares the actual runtime classes, so a pet and a monster differ although both are entities,
// and a derived class does not match its base.
bool SameClass(const Entity& a, const Entity& b) { return typeid(a) == typeid(b); }
bool Alive(const Entity* e) { return e && e->health() > 0; }

// Applies a target correction's choice to the caster's target; true when one is left alive.
bool Settle(Entity& caster, TargetChoice choice) {
    // A choice other than Self or None keeps the present target, which still has to be alive for
    // the result to be true.
    if (choice == TargetChoice::Self) caster.setTarget(&caster);
    if (choice == TargetChoice::None) caster.setTarget(nullptr);
    return Alive(caster.target());
}

bool CorrectBuffTarget(const BuffTargetFlags& flags, Entity& caster) {
    Entity* t = caster.target();
    // Guards the dereferences in the next line: with no target, or with the caster itself, all
    // three flags are false and t is not read.
    const bool other = t && t != &caster;
    return Settle(caster, flags.Correct(other, other && SameClass(*t, caster), other && caster.CanAttack(*t)));
}

// Failure only logs a warning, so the buff or heal that asked for the effect still stands.
template <class Effect, class Setup>
void Spawn(const std::string& templateName, Entity& caster, Entity& spawnTarget, Setup&& setup) {
    // An empty name means the skill has no effect to show, so it passes without a warning.
    if (templateName.empty()) return;
    std::string error;
    engine::GameObject* object = engine::SceneReader::Instantiate(templateName, spawnTarget.Owner().Position(), error);
    auto* effect = object ? object->GetComponent<Effect>() : nullptr;
    if (!effect) {
        if (object) engine::Destroy(*object);
        Logs::Warn("Effect '" + templateName + "' cannot be spawned" + (error.empty() ? "" : ": " + error));
        return;
    }
    effect->setCaster(&caster);
    effect->setTarget(&spawnTarget);
    // The setup runs before the network spawn, so values such as the buff name are already there
    // when the object is announced.
    setup(*effect);
    WorldNetwork::Get().Spawn(*object);
}

void GiveBuff(const BuffSkill& skill, Entity& caster, Entity& creature, std::int32_t level) {
    creature.AddOrRefreshBuff(zarvo::Buff(skill, level, Entity::NetworkNow()));
    SkillActions::SpawnEffect(skill, caster, creature);
}

void Heal(const HealSkill& skill, Entity& caster, Entity& creature, std::int32_t level) {
    // Added in 64 bits because signed 32-bit overflow is undefined: 2,000,000,000 plus
    // 1,000,000,000 does not fit into 32 bits.
    creature.setHealth(Truncate32(static_cast<std::int64_t>(creature.health()) + skill.healsHealth.Get(level)));
    creature.setMana(Truncate32(static_cast<std::int64_t>(creature.mana()) + skill.healsMana.Get(level)));
    SkillActions::SpawnEffect(skill, caster, creature);
}

void LaunchProjectile(const TargetProjectileSkill& skill, Entity& caster, std::int32_t level) {
    // Unlike a missing effect this is logged, since without its projectile the skill does nothing
    // at all.
    if (skill.projectile.empty()) {
        Logs::Warn(skill.name + ": missing projectile");
        return;
    }
    std::string error;
    engine::GameObject* object =
        engine::SceneReader::Instantiate(skill.projectile, caster.effectMount().Position(), error);
    auto* effect = object ? object->GetComponent<ProjectileSkillEffect>() : nullptr;
    if (!effect) {
        if (object) engine::Destroy(*object);
        Logs::Warn(skill.name + ": missing projectile" + (error.empty() ? "" : " (" + error + ")"));
        return;
    }
    effect->setTarget(caster.target());
    effect->setCaster(&caster);
    // Fixed at launch from the skill's own table; the caster's damage is not added here.
    effect->damage = skill.damage.Get(level);
    effect->skillType = skill.skillType;
    WorldNetwork::Get().Spawn(*object);
}

}  // namespace

// The result lists each creature once, in the order its first collider was found.
std::vector<Entity*> SkillActions::CreaturesInCircle(engine::Vector2 center, float radius) {
    std::vector<Entity*> found;
    for (engine::Collider2D* collider : engine::Physics2D::OverlapCircleAll(center, radius)) {
        // The collider may sit on a child object, and one creature may have several. Without the
        // duplicate test an area skill would hit such a creature more than once.
        Entity* e = collider->Owner().GetComponentInParent<Entity>();
        if (e && std::find(found.begin(), found.end(), e) == found.end()) found.push_back(e);
    }
    return found;
}

void SkillActions::SpawnEffect(const BuffSkill& skill, Entity& caster, Entity& spawnTarget) {
    Spawn<BuffSkillEffect>(skill.effect, caster, spawnTarget, [&](BuffSkillEffect& e) { e.setBuffName(skill.name); });
}

void SkillActions::SpawnEffect(const HealSkill& skill, Entity& caster, Entity& spawnTarget) {
    Spawn<OneTimeTargetSkillEffect>(skill.effect, caster, spawnTarget, [](OneTimeTargetSkillEffect&) {});
}

// Not a pure query: except for direct damage and projectile skills, it may replace or clear the
// caster's target.
bool SkillActions::CheckTarget(const ScriptableSkill& skill, Entity& caster) {
    if (dynamic_cast<const TargetDamageSkill*>(&skill) || dynamic_cast<const TargetProjectileSkill*>(&skill)) {
        Entity* t = caster.target();
        return t && caster.CanAttack(*t);
    }
    if (auto* s = dynamic_cast<const TargetBuffSkill*>(&skill)) return CorrectBuffTarget(s->targets, caster);
    if (auto* s = dynamic_cast<const TargetAreaBuffSkill*>(&skill)) return CorrectBuffTarget(s->targets, caster);
    if (auto* s = dynamic_cast<const TargetAreaDamageSkill*>(&skill)) return CorrectBuffTarget(s->targets, caster);
    if (auto* s = dynamic_cast<const TargetHealSkill*>(&skill)) {
        Entity* t = caster.target();
        const bool other = t && t != &caster;
        return Settle(caster, s->Correct(other, other && SameClass(*t, caster)));
    }
    // Area kinds: the caster is its own target.
    caster.setTarget(&caster);
    return true;
}

// The destination is set on every path, also when the result is false, so the caller can walk
// there.
bool SkillActions::CheckDistance(const ScriptableSkill& skill, Entity& caster, std::int32_t level,
                                 engine::Vector2& destination) {
    // These kinds work around the caster and need no target, so they are in reach at once.
    if (dynamic_cast<const AreaBuffSkill*>(&skill) || dynamic_cast<const AreaHealSkill*>(&skill)) {
        destination = caster.Position2D();
        return true;
    }
    Entity* t = caster.target();
    if (!t) {
        destination = caster.Position2D();
        return false;
    }
    // The nearest point on the target's bounds, so a large creature is approached at its edge and
    // not its centre.
    destination = t->ClosestPointOnBounds(caster.Position2D());
    return skill.InReach(Entity::ClosestDistance(caster, *t), level);
}

void SkillActions::Apply(const ScriptableSkill& skill, Entity& caster, std::int32_t level) {
    // Read afresh, as the target may have gone since the checks; the branches that dereference it
    // test it first.
    Entity* t = caster.target();
    if (auto* s = dynamic_cast<const TargetDamageSkill*>(&skill)) {
        if (!t) return;
        // Only the basic attack adds the caster's own damage and elemental attacks. With a caster
        // damage of 20 and a skill value of 5 it deals 25 plus the elements, any other skill of
        // this kind 5.
        if (s->IsBasicAttack())
            caster.DealDamageAt(*t, caster.damage() + s->damage.Get(level), caster.fire_attack(),
                                caster.poison_attack(), caster.ice_attack(), caster.lightening_attack());
        else
            caster.DealDamageAt(*t, s->damage.Get(level), 0, 0, 0, 0);
    } else if (auto* s = dynamic_cast<const TargetProjectileSkill*>(&skill)) {
        LaunchProjectile(*s, caster, level);
    } else if (auto* s = dynamic_cast<const AreaBuffSkill*>(&skill)) {
        // The cast range serves as the radius. The caster matches its own class, so it can receive
        // its own buff.
        for (Entity* e : CreaturesInCircle(caster.Position2D(), s->castRange.Get(level)))
            if (SameClass(*e, caster) && Alive(e)) GiveBuff(*s, caster, *e, level);
    } else if (auto* s = dynamic_cast<const AreaHealSkill*>(&skill)) {
        for (Entity* e : CreaturesInCircle(caster.Position2D(), s->castRange.Get(level)))
            if (SameClass(*e, caster) && Alive(e)) Heal(*s, caster, *e, level);
    } else if (auto* s = dynamic_cast<const TargetBuffSkill*>(&skill)) {
        if (Alive(t)) GiveBuff(*s, caster, *t, level);
    } else if (auto* s = dynamic_cast<const TargetHealSkill*>(&skill)) {
        if (Alive(t)) Heal(*s, caster, *t, level);
    } else if (auto* s = dynamic_cast<const TargetAreaBuffSkill*>(&skill)) {
        if (!t) return;
        // The circle lies around the target, and the class compared is the target's, not the
        // caster's. The caster is skipped unless canBuffSelf is set.
        for (Entity* e : CreaturesInCircle(t->Position2D(), s->castRange.Get(level)))
            if (SameClass(*e, *t) && Alive(e) && (e != &caster || s->targets.canBuffSelf))
                GiveBuff(*s, caster, *e, level);
    } else if (auto* s = dynamic_cast<const TargetAreaDamageSkill*>(&skill)) {
        if (!t) return;
        Entity& target = *t;
        // Never the caster, and only what the caster can attack.
        for (Entity* e : CreaturesInCircle(target.Position2D(), s->castRange.Get(level)))
            if (e != &caster && SameClass(*e, target) && Alive(e) && caster.CanAttack(*e))
                caster.DealDamageAt(*e, caster.damage() + s->buffsDamage.Get(level), 0, 0, 0, 0);
        // One effect on the main target, however many creatures were hit.
        SpawnEffect(*s, caster, target);
    }
}

}  // namespace zarvo
