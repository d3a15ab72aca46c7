/*
 * Copies the state of a world object onto its animator, sprite and label once per frame. Start
 * caches the components, and Refresh acts on those it found: a creature, an effect or a drop.
 * State flows one way, from the world component to the drawing. Off clients, Refresh goes no
 * further than switching off the animator.
 */
#include "presentation/views/WorldObjectView.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/render/Animator.hpp"
#include "engine/render/SpriteRenderer.hpp"
#include "engine/render/TextRenderer.hpp"
#include "player/Player.hpp"
#include "world/creatures/Monster.hpp"
#include "world/creatures/Npc.hpp"
#include "world/creatures/Pet.hpp"
#include "world/drops/GroundDrop.hpp"
#include "world/effects/BuffSkillEffect.hpp"
#include "world/effects/ProjectileSkillEffect.hpp"
#include "world/services/WorldNetwork.hpp"

namespace zarvo {
namespace {

// Null when the child or its text renderer is missing, so label_ is tested before each write.
engine::TextRenderer* ChildLabel(engine::GameObject& owner, std::string_view name) {
    engine::GameObject* child = owner.Find(name);
    return child ? child->GetComponent<engine::TextRenderer>() : nullptr;
}

// The walking creatures' parameters (monsters and players name them alike).
template <class Animation>
void ShowWalker(engine::Animator& a, const Animation& animation) {
    a.SetBool("IsMoving", animation.IsMoving);
    a.SetInteger("Direction", animation.Direction);
    a.SetBool("IsDead", animation.IsDead);
    a.SetBool("IsAttacking", animation.IsAttacking);
}

}  // namespace

void WorldObjectView::Start() {
    animator_ = Owner().GetComponent<engine::Animator>();
    sprite_ = Owner().GetComponent<engine::SpriteRenderer>();
    entity_ = Owner().GetComponent<Entity>();
    drop_ = Owner().GetComponent<GroundDrop>();
    effect_ = Owner().GetComponent<SkillEffect>();
    // Casting a null entity_ gives null, so an object without an entity skips this.
    if (dynamic_cast<Npc*>(entity_)) label_ = ChildLabel(Owner(), "QuestOverlay");
    if (drop_) label_ = ChildLabel(Owner(), "txtOveray");
    found_ = true;
}

void WorldObjectView::Refresh() {
    // Refresh is public and can be called before Start has run; found_ keeps later calls from
    // searching again.
    if (!found_) Start();
    if (!WorldNetwork::IsClient()) {
        if (animator_ && animator_->Enabled()) animator_->SetEnabled(false);
        return;
    }
    // The pointers were cached at the start, so a component destroyed since then has to be ruled
    // out before use.
    if (entity_ && !entity_->IsDestroyed()) ShowCreature(*entity_);
    if (effect_ && !effect_->IsDestroyed()) ShowEffect(*effect_);
    if (drop_ && label_) label_->text = drop_->txtOveray;
}

void WorldObjectView::ShowCreature(Entity& entity) {
    // Colour and quest mark come before the return for a missing animator, so a creature without
    // one still gets them.
    if (sprite_) {
        const Color& c = entity.bodyColor();
        sprite_->color = {c.r, c.g, c.b, sprite_->color.a};
    }
    if (auto* npc = dynamic_cast<Npc*>(&entity); npc && label_) label_->text = npc->questOverlay;
    if (!animator_) return;
    // SetEnabled is called only on a change; the parameters below are written even while the
    // animator is off.
    if (animator_->Enabled() != entity.animatorEnabled()) animator_->SetEnabled(entity.animatorEnabled());
    engine::Animator& a = *animator_;
    // The first matching kind decides, and a creature of no listed kind gets no parameters.
    if (const auto* monster = dynamic_cast<const Monster*>(&entity)) {
        ShowWalker(a, monster->animation);
    } else if (const auto* player = dynamic_cast<const Player*>(&entity)) {
        ShowWalker(a, player->animation);
        a.SetFloat("AttackSpeed", player->animation.AttackSpeed);
    } else if (const auto* pet = dynamic_cast<const Pet*>(&entity)) {
        a.SetBool("MOVING", pet->animation.MOVING);
        a.SetBool("CASTING", pet->animation.CASTING);
        a.SetBool("DEAD", pet->animation.DEAD);
        for (const auto& [skill, casting] : pet->animation.skills) a.SetBool(skill, casting);
        a.SetFloat("LookX", pet->animation.LookX);
        a.SetFloat("LookY", pet->animation.LookY);
    }
}

void WorldObjectView::ShowEffect(SkillEffect& effect) {
    if (!animator_) return;
    // An effect that is neither a buff nor a projectile keeps its animator on.
    bool on = true;
    if (const auto* buff = dynamic_cast<const BuffSkillEffect*>(&effect)) on = buff->animatorEnabled;
    if (const auto* projectile = dynamic_cast<const ProjectileSkillEffect*>(&effect)) {
        on = projectile->animatorEnabled;
        animator_->SetFloat("DirectionX", projectile->animatorDirection.x);
        animator_->SetFloat("DirectionY", projectile->animatorDirection.y);
    }
    if (animator_->Enabled() != on) animator_->SetEnabled(on);
}

}  // namespace zarvo
