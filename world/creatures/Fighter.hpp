#pragma once
// A creature that takes its own targets and fights them with its skills in turn: the
// monster and the pet. It holds the events and steps their state machines share; each kind
// keeps its own handlers and the rules that differ (leash, wandering, owner, loot).
//
// Events are tests without side effects; steps act and, where a handler returns with them,
// give the next state. Server only, main loop only.
#include <cstdint>
#include <string>
#include <string_view>

#include "world/creatures/Entity.hpp"

namespace zarvo {

class Fighter : public Entity {
public:
    std::int32_t lastSkill = -1;  // the last skill cast, for the rotation

    // The first skill after the last one cast, in turn, that passes the caster check; -1
    // when none does.
    std::int32_t NextSkill() const;
    // The cast range of the skill in `currentSkill`, 0 without one.
    float CurrentCastRange() const;

    bool EventDied() const { return health() == 0; }
    bool EventTargetDied() const;
    bool EventTargetDisappeared() const { return target() == nullptr; }
    // A target that the current skill does not reach from here.
    bool EventTargetTooFarToAttack();
    bool EventAggro() const;
    bool EventSkillRequest() const;
    bool EventSkillFinished() const;
    bool EventMoveEnd() const;

protected:
    // Runs the death, drops the skill: "DEAD".
    std::string Die();
    // Drops the target and the skill: `next`.
    std::string DropTarget(std::string_view next);
    void StopWalking();
    // Stops walking: `next`.
    std::string Halt(std::string next);
    // Walks into 0.8 of the skill's range of the point of the target's body nearest here.
    void WalkToTarget();
    // Walks to `destination` and stops there.
    void WalkTo(engine::Vector2 destination);
    // Takes the next skill in turn, or logs that there is none.
    void ChooseSkill();
    // The skill request: starts the cast when the checks pass ("CASTING"), else drops the
    // target ("IDLE").
    std::string StartCastOrDrop();
    // While casting: the target vanished, or died and the skill cancels then.
    bool CastCancelled() const;
    // The finished cast: applies the skill, forgets a dead target, rotates: "IDLE".
    std::string FinishCast();
    // Runs right after a finished cast applied its skill.
    virtual void OnCastApplied() {}
};

}  // namespace zarvo
