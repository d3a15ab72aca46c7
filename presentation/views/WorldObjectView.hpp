#pragma once
// The drawing of one world object on a client: after each frame's updates it writes what
// the object's world component decided on its sprite animator, its sprite and its labels.
//   creature    the kind's animation parameters (monster and player: "IsMoving",
//               "Direction", "IsDead", "IsAttacking", the player's "AttackSpeed"; pet:
//               "MOVING", "CASTING", "DEAD", one bool per learned skill, "LookX",
//               "LookY"), the hit colour on the sprite (alpha kept) and the freeze (the
//               animator stops while the creature's animation is off)
//   NPC         the quest mark ("!", "?" or nothing) on the child label "QuestOverlay"
//   drop        the drop's text on the child label "txtOveray"
//   effect      the animator switched with the effect; a projectile's "DirectionX" and
//               "DirectionY"
// On a process that is not a client it only switches the object's animator off, so servers
// never step sprite animations. It finds its parts at its first frame.
#include "engine/core/Component.hpp"

namespace engine {
class Animator;
class SpriteRenderer;
class TextRenderer;
}  // namespace engine

namespace zarvo {

class Entity;
class GroundDrop;
class SkillEffect;

class WorldObjectView : public engine::Component {
public:
    // Writes the object's state once (LateUpdate runs it each frame).
    void Refresh();

protected:
    void Start() override;
    void LateUpdate() override { Refresh(); }

private:
    void ShowCreature(Entity& entity);
    void ShowEffect(SkillEffect& effect);

    engine::Animator* animator_ = nullptr;
    engine::SpriteRenderer* sprite_ = nullptr;
    engine::TextRenderer* label_ = nullptr;  // the quest mark or the drop's text
    Entity* entity_ = nullptr;
    GroundDrop* drop_ = nullptr;
    SkillEffect* effect_ = nullptr;
    bool found_ = false;
};

}  // namespace zarvo
