/*
 * Supplies the tests and steps from which a fighting creature's state handlers are built. A fight
 * runs as a loop over the shared fields currentSkill, lastSkill and the target: ChooseSkill fills
 * currentSkill, WalkToTarget closes the distance, StartCastOrDrop begins the cast and FinishCast
 * applies it and clears the choice. A currentSkill of -1 means that nothing is chosen, and methods
 * that index the skill list without a check need a valid choice first.
 */
#include "world/creatures/Fighter.hpp"

#include "framework/logging/Logs.hpp"

namespace zarvo {
namespace {

bool ValidIndex(std::int32_t index, std::size_t size) { return index >= 0 && static_cast<std::size_t>(index) < size; }

}  // namespace

// With 3 skills and lastSkill 1 the order tried is 2, 0, 1, so the last skill comes round again
// only when the others fail. An empty list skips the loop and so the remainder by zero.
std::int32_t Fighter::NextSkill() const {
    const auto count = static_cast<std::int32_t>(skills().size());
    for (std::int32_t i = 0; i < count; ++i) {
        const std::int32_t index = (lastSkill + 1 + i) % count;
        if (index >= 0 && CastCheckSelf(skills()[static_cast<std::size_t>(index)], true)) return index;
    }
    return -1;
}

float Fighter::CurrentCastRange() const {
    return ValidIndex(currentSkill(), skills().size()) ? skills()[static_cast<std::size_t>(currentSkill())].castRange()
                                                       : 0.0f;
}

bool Fighter::EventTargetDied() const { return target() && target()->health() == 0; }

bool Fighter::EventTargetTooFarToAttack() {
    engine::Vector2 destination;
    return target() && ValidIndex(currentSkill(), skills().size()) &&
           !CastCheckDistance(skills()[static_cast<std::size_t>(currentSkill())], destination);
}

bool Fighter::EventAggro() const { return target() && target()->health() > 0; }
bool Fighter::EventSkillRequest() const { return ValidIndex(currentSkill(), skills().size()); }

bool Fighter::EventSkillFinished() const {
    return EventSkillRequest() &&
           skills()[static_cast<std::size_t>(currentSkill())].CastTimeRemaining(NetworkNow()) == 0;
}

bool Fighter::EventMoveEnd() const { return state() == kMoving && !IsMoving(); }

std::string Fighter::Die() {
    OnDeath();
    setCurrentSkill(-1);
    return std::string(kDead);
}

std::string Fighter::DropTarget(std::string_view next) {
    setTarget(nullptr);
    setCurrentSkill(-1);
    return std::string(next);
}

void Fighter::StopWalking() {
    if (agent()) agent()->ResetPath();
}

std::string Fighter::Halt(std::string next) {
    StopWalking();
    return next;
}

void Fighter::WalkToTarget() {
    if (CreatureAgent* a = agent(); a && target()) {
        // Stopping at 0.8 of the range leaves a margin: a range of 5 halts the walk 4 away from
        // the point.
        a->setStoppingDistance(CurrentCastRange() * 0.8f);
        a->SetDestination(target()->ClosestPointOnBounds(Position2D()));
    }
}

void Fighter::WalkTo(engine::Vector2 destination) {
    if (CreatureAgent* a = agent()) {
        a->setStoppingDistance(0);
        a->SetDestination(destination);
    }
}

void Fighter::ChooseSkill() {
    if (!skills().empty())
        setCurrentSkill(NextSkill());
    else
        Logs::Error(Name() + " has no skills to attack with.");
}

// The caller must have tested EventSkillRequest, as the index is used unchecked. The started cast
// lives in a local copy until SkillsSet writes it back.
std::string Fighter::StartCastOrDrop() {
    const auto index = static_cast<std::size_t>(currentSkill());
    Skill skill = skills()[index];
    if (CastCheckSelf(skill, true) && CastCheckTarget(skill)) {
        skill.StartCast(LocalTime());
        SkillsSet(index, skill);
        return std::string(kCasting);
    }
    return DropTarget(kIdle);
}

bool Fighter::CastCancelled() const {
    return EventTargetDisappeared() ||
           (EventTargetDied() && skills()[static_cast<std::size_t>(currentSkill())].cancelCastIfTargetDied());
}

std::string Fighter::FinishCast() {
    CastSkill(skills()[static_cast<std::size_t>(currentSkill())]);
    OnCastApplied();
    if (target() && target()->health() == 0) setTarget(nullptr);
    // The rotation must remember the index before the next line clears it.
    lastSkill = currentSkill();
    setCurrentSkill(-1);
    return std::string(kIdle);
}

}  // namespace zarvo
