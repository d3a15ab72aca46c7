/*
 * Flies a projectile in fixed steps and settles its hit. Start sets the deadline and runs the
 * first step, and FixedUpdate runs the later ones. Every process computes the movement, but
 * arrival, damage and timeout are decided on the server; Update only turns the animation on
 * clients.
 */
#include "world/effects/ProjectileSkillEffect.hpp"

#include "world/creatures/Entity.hpp"
#include "world/services/SoundEffects.hpp"
#include "world/services/WorldNetwork.hpp"

namespace zarvo {

engine::Vector2 ProjectileSkillEffect::MoveTowards(engine::Vector2 current, engine::Vector2 target, float maxStep) {
    const engine::Vector2 toGo = target - current;
    const float distance = toGo.Magnitude();
    // Returning the target itself prevents overshooting. From 0 to 10 with a step of 4 the
    // positions are 4, 8 and 10, as the last 2 units fit in one step.
    if (distance <= maxStep || distance == 0) return target;
    return current + toGo * (maxStep / distance);
}

void ProjectileSkillEffect::Start() {
    if (WorldNetwork::IsClient() && Name().find("Fireball") != std::string::npos)
        SoundEffects::instance().PlayEffect("Fireball2");
    if (!WorldNetwork::IsClient()) animatorEnabled = false;
    // Needed before the first FlightStep, which already compares the clock with it.
    endTime = Now() + timeout;
    FlightStep();
}

void ProjectileSkillEffect::FlightStep() {
    if (IsDestroyed()) return;
    Entity* t = target();
    Entity* c = caster();
    if (!t || !c) {
        ServerDestroy();
        return;
    }
    ++flightSteps_;
    const engine::Vector2 center = t->Bounds().Center();
    const engine::Vector2 next = MoveTowards(Owner().Position().XY(), center, speed);
    Owner().SetPosition({next.x, next.y, 0});
    if (!WorldNetwork::IsServer()) return;
    // The distance is squared, so 1e-10 means within 0.00001 units. Arrival is tested before the
    // deadline, so a projectile that arrives on an overdue step still hits.
    if ((next - center).SqrMagnitude() < 1e-10f) {
        if (t->health() > 0) Hit(*c, *t);
        ServerDestroy();
    } else if (Now() > endTime) {
        ServerDestroy();
    }
}

// The arguments after the target are plain, fire, poison, ice and lightning damage. Normal adds
// the caster's own value to each; an element fills only its own place, so a Fire projectile of 10
// with a fire_attack of 5 passes 0, 15, 0, 0, 0.
void ProjectileSkillEffect::Hit(Entity& c, Entity& t) const {
    switch (skillType) {
        case SkillType::Normal:
            c.DealDamageAt(t, c.damage() + damage, c.fire_attack(), c.poison_attack(), c.ice_attack(),
                           c.lightening_attack());
            break;
        case SkillType::Fire:
            c.DealDamageAt(t, 0, damage + c.fire_attack(), 0, 0, 0);
            break;
        case SkillType::Poison:
            c.DealDamageAt(t, 0, 0, damage + c.poison_attack(), 0, 0);
            break;
        case SkillType::Ice:
            c.DealDamageAt(t, 0, 0, 0, damage + c.ice_attack(), 0);
            break;
        case SkillType::Lightning:
            c.DealDamageAt(t, 0, 0, 0, 0, damage + c.lightening_attack());
            break;
    }
}

void ProjectileSkillEffect::Update() {
    if (!WorldNetwork::IsClient()) return;
    Entity* t = target();
    if (animatorEnabled && t) animatorDirection = t->Bounds().Center() - Owner().Position().XY();
}

}  // namespace zarvo
