// The player's server state machine over "IDLE", "MOVING", "CASTING", "TRADING" and
// "DEAD", and the commands that queue its events (respawn, cancel, navigation).
//
// Each state tests its events in a fixed order and acts on the first that holds; the
// events that read cmdEvents remove what they find, so an event a state did not reach
// stays queued, and each state's fall-through tests (and so discards) its listed rest.
#include <cmath>
#include <cstdint>

#include "engine/core/SceneManager.hpp"
#include "framework/logging/Logs.hpp"
#include "player/Player.hpp"
#include "player/PlayerServices.hpp"
#include "world/Extensions.hpp"
#include "world/content/GameConfig.hpp"
#include "world/services/WorldRandom.hpp"
#include "world/skills/ScriptableSkill.hpp"

namespace zarvo {
namespace {

constexpr std::string_view kRespawnEvent = "Respawn";
constexpr std::string_view kCancelActionEvent = "CancelAction";
constexpr std::string_view kNavigateDestinationEvent = "NavigateDestination";
constexpr std::string_view kNavigateVelocityEvent = "NavigateVelocity";

bool ValidIndex(std::int32_t index, std::size_t size) { return index >= 0 && static_cast<std::size_t>(index) < size; }

// Removes `name` from the queue; true when it was there.
bool Take(std::set<std::string>& events, std::string_view name) { return events.erase(std::string(name)) != 0; }

// Tests each event only to discard it.
template <class... Tests>
void Discard(Tests&&... tests) {
    ((void)tests(), ...);
}

}  // namespace

// ---- commands ---------------------------------------------------------------------------

void Player::CmdRespawn() {
    Logs::Info("Add Respawn event!!");
    cmdEvents.emplace(kRespawnEvent);
}

void Player::CmdCancelAction() { cmdEvents.emplace(kCancelActionEvent); }

void Player::CmdNavigateDestination(engine::Vector2 position, float stoppingDistance) {
    if (!std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(stoppingDistance)) {
        Logs::Warn("CmdNavigateDestination of " + Owner().Name() + " refused: not a position");
        return;
    }
    navigatePosition = position;
    navigateStop = stoppingDistance;
    cmdEvents.emplace(kNavigateDestinationEvent);
}

void Player::CmdNavigateVelocity(engine::Vector2 velocity) {
    // A component that is no finite number (an infinite one would scale to no number) is
    // no velocity; a length above 1 must not speed the player up.
    if (!std::isfinite(velocity.x) || !std::isfinite(velocity.y)) {
        Logs::Warn("CmdNavigateVelocity of " + Owner().Name() + " refused: not a velocity");
        return;
    }
    const float length = velocity.Magnitude();
    if (length > 1.0f) velocity = velocity * (1.0f / length);
    navigateVelocity = velocity;
    cmdEvents.emplace(kNavigateVelocityEvent);
}

// ---- events -----------------------------------------------------------------------------

bool Player::EventDied() const { return health() == 0; }
bool Player::EventTargetDisappeared() const { return target() == nullptr; }
bool Player::EventTargetDied() const { return target() != nullptr && target()->health() == 0; }
bool Player::EventSkillRequest() const { return ValidIndex(currentSkill(), skills().size()); }
bool Player::EventSkillFinished() const {
    return EventSkillRequest() &&
           skills()[static_cast<std::size_t>(currentSkill())].CastTimeRemaining(NetworkNow()) == 0;
}
bool Player::EventMoveEnd() {
    const bool pending = velocityPending;
    velocityPending = false;
    return state() == kMoving && !pending && !IsMoving();
}
bool Player::EventTradeStarted() const {
    const Player* partner = FindPlayerFromTradeInvitation();
    return partner && partner->tradeRequestFrom() == Owner().Name();
}
// Also done when the partner is gone, no longer names this player or left its trade, so
// no trade outlives one side of it.
bool Player::EventTradeDone() const {
    if (state() != kTrading) return false;
    if (tradeRequestFrom().empty()) return true;
    const Player* partner = FindPlayerFromTradeInvitation();
    return !partner || partner->tradeRequestFrom() != Owner().Name() || partner->state() != kTrading;
}
bool Player::EventRespawn() { return Take(cmdEvents, kRespawnEvent); }
bool Player::EventCancelAction() { return Take(cmdEvents, kCancelActionEvent); }
bool Player::EventNavigateDestination() { return Take(cmdEvents, kNavigateDestinationEvent); }
bool Player::EventNavigateVelocity() { return Take(cmdEvents, kNavigateVelocityEvent); }

Player* Player::FindPlayerFromTradeInvitation() const {
    if (!WorldNetwork::ServerOnly("Player Player::FindPlayerFromTradeInvitation()")) return nullptr;
    if (tradeRequestFrom().empty()) return nullptr;
    return FindOnline(tradeRequestFrom());
}

void Player::UseNextTargetIfAny() {
    if (Entity* next = nextTarget()) {
        setTarget(next);
        setNextTarget(nullptr);
    }
}

void Player::EndTrade() {
    setTradeOfferGold(0);
    for (std::size_t i = 0; i < tradeOfferItems().size(); ++i) TradeOfferItemsSet(i, -1);
    setTradeStatus(TradeStatus::Free);
    setTradeRequestFrom("");
    tradeState = {};
}

// ---- shared steps -------------------------------------------------------------------------

void Player::ClearSkills() {
    nextSkill = -1;
    setCurrentSkill(-1);
}

std::string Player::Die() {
    OnDeath();
    ClearSkills();
    return std::string(kDead);
}

// A queued destination (tested first) or velocity: the skills are cleared and the agent
// takes it. True when one was queued.
bool Player::TakeNavigation() {
    if (EventNavigateDestination()) {
        ClearSkills();
        if (agent()) {
            agent()->setStoppingDistance(navigateStop);
            agent()->SetDestination(navigatePosition);
        }
        return true;
    }
    if (EventNavigateVelocity()) {
        ClearSkills();
        if (agent()) {
            agent()->ResetPath();
            agent()->setVelocity(navigateVelocity * agent()->speed());
        }
        velocityPending = true;
        return true;
    }
    return false;
}

std::string Player::StartTrade(bool resetPath) {
    ClearSkills();
    if (resetPath && agent()) agent()->ResetPath();
    setTarget(FindPlayerFromTradeInvitation());
    return std::string(kTrading);
}

// The skill request of IDLE (moving false) and MOVING (moving true).
std::string Player::RequestSkill(bool moving) {
    const auto index = static_cast<std::size_t>(currentSkill());
    Skill skill = skills()[index];
    setNextTarget(target());
    const std::string here(moving ? kMoving : kIdle);
    if (!CastCheckSelf(skill, true) || !CastCheckTarget(skill)) {
        ClearSkills();
        return here;
    }
    engine::Vector2 destination;
    if (CastCheckDistance(skill, destination)) {
        if (moving && agent()) agent()->ResetPath();
        skill.StartCast(NetworkNow());
        SkillsSet(index, skill);
        return std::string(kCasting);
    }
    // Out of range: walk into it; the request stays and is tested again.
    if (agent()) {
        agent()->setStoppingDistance(skill.castRange());
        agent()->SetDestination(destination);
    }
    return std::string(kMoving);
}

// ---- states -------------------------------------------------------------------------------

std::string Player::UpdateServer() {
    const std::string& s = state();
    if (s == kIdle) return UpdateServer_IDLE();
    if (s == kMoving) return UpdateServer_MOVING();
    if (s == kCasting) return UpdateServer_CASTING();
    if (s == kTrading) return UpdateServer_TRADING();
    if (s == kDead) return UpdateServer_DEAD();
    Logs::Error("invalid state:" + s);
    return std::string(kIdle);
}

std::string Player::UpdateServer_IDLE() {
    if (EventDied()) return Die();
    if (EventCancelAction()) {
        setTarget(nullptr);
        return std::string(kIdle);
    }
    if (EventTradeStarted()) return StartTrade(false);
    if (TakeNavigation()) return std::string(kMoving);
    if (EventSkillRequest()) return RequestSkill(false);
    Discard([&] { return EventSkillFinished(); }, [&] { return EventMoveEnd(); }, [&] { return EventTradeDone(); },
            [&] { return EventRespawn(); }, [&] { return EventTargetDied(); },
            [&] { return EventTargetDisappeared(); });
    return std::string(kIdle);
}

std::string Player::UpdateServer_MOVING() {
    if (navigateVelocity != engine::Vector2{} && agent()) agent()->setVelocity(navigateVelocity * agent()->speed());
    if (EventDied()) return Die();
    if (EventMoveEnd()) return std::string(kIdle);
    if (EventCancelAction()) {
        ClearSkills();
        if (agent()) agent()->ResetPath();
        return std::string(kIdle);
    }
    if (EventTradeStarted()) return StartTrade(true);
    if (TakeNavigation()) return std::string(kMoving);
    if (EventSkillRequest()) return RequestSkill(true);
    Discard([&] { return EventSkillFinished(); }, [&] { return EventTradeDone(); }, [&] { return EventRespawn(); },
            [&] { return EventTargetDied(); }, [&] { return EventTargetDisappeared(); });
    return std::string(kMoving);
}

std::string Player::UpdateServer_CASTING() {
    // Every outcome but staying and trading takes a queued next target; a death does not,
    // so a dead player keeps no target.
    if (EventDied()) return Die();
    auto leave = [this](std::string_view next) {
        UseNextTargetIfAny();
        return std::string(next);
    };
    if (TakeNavigation()) return leave(kMoving);
    if (EventCancelAction()) {
        ClearSkills();
        return leave(kIdle);
    }
    if (EventTradeStarted()) {
        setNextTarget(nullptr);
        return StartTrade(true);
    }
    const bool cancels =
        EventSkillRequest() && skills()[static_cast<std::size_t>(currentSkill())].cancelCastIfTargetDied();
    if ((EventTargetDisappeared() && cancels) || (EventTargetDied() && cancels)) {
        ClearSkills();
        return leave(kIdle);
    }
    if (EventSkillFinished()) {
        Skill skill = skills()[static_cast<std::size_t>(currentSkill())];
        Logs::Debug("bonus skill level: " + std::to_string(bonus_skillLevel));
        std::int32_t bonus = 0;
        if (skill.name().find("Normal") != std::string::npos) {
            (void)attackSpeed();  // refreshes bonus_skillLevel
            bonus = bonus_skillLevel;
        }
        skill.bonus_skillLevel = bonus;
        CastSkill(skill);
        if (nextSkill == -1) {
            const ScriptableSkill* data = skill.data();
            setCurrentSkill(data && data->followupDefaultAttack ? 0 : -1);
        } else {
            setCurrentSkill(nextSkill);
            nextSkill = -1;
        }
        return leave(kIdle);
    }
    Discard([&] { return EventMoveEnd(); }, [&] { return EventTradeDone(); }, [&] { return EventRespawn(); },
            [&] { return EventSkillRequest(); });
    return std::string(kCasting);
}

std::string Player::UpdateServer_TRADING() {
    if (health() == 0) {
        OnDeath();
        ClearSkills();
        EndTrade();
        return std::string(kDead);
    }
    if (EventCancelAction() || EventTargetDisappeared() || EventTargetDied() || EventTradeDone()) {
        EndTrade();
        return std::string(kIdle);
    }
    Discard([&] { return EventMoveEnd(); }, [&] { return EventSkillFinished(); }, [&] { return EventRespawn(); },
            [&] { return EventTradeStarted(); }, [&] { return EventNavigateDestination(); },
            [&] { return EventNavigateVelocity(); }, [&] { return EventSkillRequest(); });
    return std::string(kTrading);
}

std::string Player::UpdateServer_DEAD() {
    if (movementState.respawn == MovementState::Respawn::Revived) {
        movementState.respawn = MovementState::Respawn::None;
        return std::string(kIdle);
    }
    if (EventRespawn()) {
        Respawn();
        switch (movementState.respawn) {
            case MovementState::Respawn::Waiting:
                return std::string(kDead);
            case MovementState::Respawn::Revived:  // answered at once
                movementState.respawn = MovementState::Respawn::None;
                return std::string(kIdle);
            case MovementState::Respawn::None:
                return std::string(health() > 0 ? kIdle : kDead);
        }
    }
    Discard([&] { return EventMoveEnd(); }, [&] { return EventSkillFinished(); }, [&] { return EventDied(); },
            [&] { return EventCancelAction(); }, [&] { return EventTradeStarted(); }, [&] { return EventTradeDone(); },
            [&] { return EventTargetDisappeared(); }, [&] { return EventTargetDied(); },
            [&] { return EventNavigateDestination(); }, [&] { return EventNavigateVelocity(); },
            [&] { return EventSkillRequest(); });
    return std::string(kDead);
}

// ---- respawn ------------------------------------------------------------------------------

namespace {

void WarpTo(Entity& e, engine::Vector3 position) {
    const engine::Vector2 to{position.x, position.y};
    if (!e.agent() || !e.agent()->Warp(to)) e.Owner().SetPosition({to.x, to.y, e.Owner().Position().z});
}

}  // namespace

// In the start scene: revived at one of its start positions. Elsewhere: revived only when
// the master grants the travel to the start scene (the room then disconnects the player,
// whose save carries the start scene); on a refusal revived at this map's nearest start
// position. A travel already pending for this account is neither asked again nor waited on.
void Player::Respawn() {
    if (movementState.respawn == MovementState::Respawn::Waiting) return;
    const GameConfig* config = GameConfig::Instance();
    const std::string startScene = config ? config->startScene : std::string();
    const engine::Vector3 configured = config ? config->startPosition : engine::Vector3{};
    const IStartPositions* positions = PlayerServices::Current().startPositions;

    if (engine::SceneManager::ActiveSceneName() == startScene) {
        const std::vector<engine::Vector3> starts =
            positions ? positions->StartPositions() : std::vector<engine::Vector3>{};
        engine::Vector3 at = configured;
        if (starts.empty())
            Logs::Error("No start position in the start scene " + startScene + "; respawning at the configured one");
        else
            at = starts[static_cast<std::size_t>(WorldRandom::Get().Range(0, static_cast<int>(starts.size())))];
        WarpTo(*this, at);
        Logs::Debug("EventRespawn> call Revive");
        Revive(0.5f);
        Logs::Debug("EventRespawn> call WarpEffect");
        SendTargetWarpEffect();
        return;
    }

    IMapRoom* room = PlayerServices::Current().mapRoom;
    auto reviveHere = [this, positions, configured] {
        const engine::Vector3 here = Owner().Position();
        WarpTo(*this, positions ? Extensions::GetNearestStartPosition(*positions, here, configured) : configured);
        Revive(0.5f);
    };
    if (!room) {
        Logs::Error("Respawn of " + Owner().Name() + " outside the start scene without a map room; revived here");
        reviveHere();
        return;
    }
    movementState.respawn = MovementState::Respawn::Waiting;
    const std::uint64_t self = Owner().InstanceId();
    const IMapRoom::Travel travel =
        room->TeleportCharacterToAnotherMap(*this, startScene, configured, [self, reviveHere](bool granted) {
            auto* player = dynamic_cast<Player*>(FindByInstanceId(self));
            if (!player || player->IsDestroyed()) return;  // gone before the answer
            if (granted)
                player->Revive(0.5f);
            else
                reviveHere();
            player->movementState.respawn = MovementState::Respawn::Revived;
        });
    if (travel == IMapRoom::Travel::Pending) {
        // Another travel of this account is on its way: this respawn did nothing.
        movementState.respawn = MovementState::Respawn::None;
        Logs::Warn("Respawn of " + Owner().Name() + " refused: a travel of its account is pending");
    }
}

}  // namespace zarvo
