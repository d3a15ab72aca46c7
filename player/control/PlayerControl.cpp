// The client step of every player object and the local player's controls: clicks and
// taps on the world, the joystick and the movement keys, the target key and Escape, the
// automatic targeting of the attack button and the skillbar, the marker, the labels, the
// animation parameters and the music. Input becomes commands; the client never moves its
// player or changes its target itself.
#include <algorithm>
#include <cmath>

#include "engine/core/SceneManager.hpp"
#include "engine/core/SceneReader.hpp"
#include "engine/input/Input.hpp"
#include "engine/physics2d/Collider2D.hpp"
#include "engine/physics2d/Physics2D.hpp"
#include "engine/render/Animator.hpp"
#include "engine/render/Camera.hpp"
#include "engine/widgets/EventSystem.hpp"
#include "engine/widgets/InputField.hpp"
#include "framework/logging/Logs.hpp"
#include "player/Player.hpp"
#include "player/PlayerHookNames.hpp"
#include "player/PlayerServices.hpp"
#include "world/Extensions.hpp"
#include "world/Utils.hpp"
#include "world/creatures/FloatingText.hpp"
#include "world/creatures/HookNames.hpp"
#include "world/creatures/Monster.hpp"
#include "world/navigation/NavMeshAgent2D.hpp"
#include "world/services/FollowCamera.hpp"
#include "world/services/SoundEffects.hpp"
#include "world/services/WorldNetwork.hpp"
#include "world/tables/csLanguageTrans.hpp"

namespace zarvo {
namespace {

using engine::Input;
using engine::Key;
using engine::Vector2;

// Sends one command through the installed table; without one it logs and sends nothing.
template <class F>
void Send(const char* name, F&& send) {
    if (IPlayerCommands* commands = PlayerServices::Current().commands)
        send(*commands);
    else
        Logs::Warn(std::string(name) + " not sent: no player commands installed");
}

ObjectHandle HandleOf(const Entity& entity) { return {WorldNetwork::Get().NetId(entity.Owner())}; }

// Whether a text field has the keyboard focus: the client UI's answer, else any focused
// input field of the scene.
bool AnyInputActive() {
    if (const IPlayerUi* ui = PlayerServices::Current().ui) return ui->AnyInputActive();
    for (const engine::InputField* field : engine::SceneManager::FindObjectsOfType<engine::InputField>())
        if (field->IsFocused()) return true;
    return false;
}

// The pointer, or any current touch, lies over a widget of the interface.
bool CursorOverUserInterface() {
    if (engine::EventSystem::IsPointerOverGameObject()) return true;
    for (int i = 0; i < Input::TouchCount(); ++i)
        if (engine::EventSystem::Raycast(Input::GetTouch(i).position)) return true;
    return false;
}

int DirectionFromVelocity(Vector2 v, int current) {
    const float ax = std::abs(v.x), ay = std::abs(v.y);
    if (v.x > 0 && ay <= ax) return 4;
    if (v.x < 0 && ay <= ax) return 2;
    if (v.y < 0 && ay > ax) return 3;
    if (v.y > 0 && ay > ax) return 1;
    return current;
}

}  // namespace

// ---- the per-frame client step ------------------------------------------------------------

void Player::UpdateClient() {
    const std::string& s = state();
    if (s == kIdle || s == kMoving) {
        if (agent()) agent()->SetAgentEnabled(true);
        if (isLocalPlayer()) HandleLocalInput();
    } else if (s == kCasting) {
        if (isLocalPlayer()) HandleLocalInput();
    } else if (s == kDead) {
        if (agent()) agent()->SetAgentEnabled(false);
    } else if (s != kTrading) {
        Logs::Error("invalid state:" + s);
    }
    UpdateLabels();
    Utils::InvokeMany<Player>(this, hooks::kUpdateClient);
}

void Player::HandleLocalInput() {
    SelectionHandling();
    DirectionHandling();
    // The wheel with a mouse, a pinch with two touches: one notch is one step, a pinch
    // one step per kPinchPixelsPerStep pixels apart.
    if (!CursorOverUserInterface()) {
        const float scroll = Input::ScrollDelta().y;
        const float steps = Input::TouchCount() == 2 ? Input::PinchDelta() / kPinchPixelsPerStep
                            : Input::TouchCount() == 0 ? (scroll > 0 ? 1.0f : scroll < 0 ? -1.0f : 0.0f)
                                                       : 0.0f;
        if (steps != 0) FollowCamera::instance().Zoom(steps);
    }
    // The target key and Escape are hot keys too: typing in a field never triggers them.
    if (AnyInputActive()) return;
    if (Input::GetKeyDown(targetNearestKey)) TargetNearest();
    if (Input::GetKeyDown(Key::Escape)) Send("CmdCancelAction", [&](IPlayerCommands& c) { c.CmdCancelAction(*this); });
}

void Player::UpdateLabels() {
    const Player* local = Player::FindLocal();
    if (FloatingText* name = nameOverlay(); name && local) {
        if (IsMurderer())
            name->color = nameOverlayMurdererColor;
        else if (IsOffender())
            name->color = nameOverlayOffenderColor;
        else if (local->party.members && local->party.GetMemberIndex(Owner().Name()) >= 0)
            name->color = nameOverlayPartyColor;
        else if (local == this)
            name->color = nameOverlayMyColor;
        else
            name->color = nameOverlayDefaultColor;
    }
    if (pkOverlay && local) {
        pkOverlay->color = IsMurderer() ? engine::Color{1, 0, 0, 1} : engine::Color{1, 0.92f, 0.016f, 1};
        pkOverlay->text = pk() != 0 ? pkOverlayPrefix + std::to_string(pk()) + pkOverlaySuffix : std::string();
    }
    if (guildOverlay)
        guildOverlay->text = guildName().empty() ? std::string() : guildOverlayPrefix + guildName() + guildOverlaySuffix;
}

// ---- the after-frame animation step ---------------------------------------------------------

void Player::UpdateAnimation() {
    const Vector2 velocity = agent() ? agent()->velocity() : Vector2{};
    animation.IsMoving = velocity.Magnitude() > 0;
    animation.Direction = DirectionFromVelocity(velocity, animation.Direction);
    animation.IsDead = state() == kDead;
    // The basic attack, once learned, is the first skill: the one the attack button, a
    // click on a target and every follow-up attack cast, and whose cast time is the attack
    // speed. (The content names it "Normal" and the weapon's word, never "Normal Attack".)
    if (skills().empty() || skills()[0].level <= 0) return;
    const Skill& attack = skills()[0];
    if (const Entity* t = target()) {
        const Vector2 own = Position2D(), other = t->Position2D();
        if (std::abs(own.x - other.x) > std::abs(own.y - other.y))
            animation.Direction = own.x >= other.x ? 2 : 4;
        else
            animation.Direction = own.y >= other.y ? 3 : 1;
    }
    animation.AttackSpeed = 1 / attackSpeed();
    animation.IsAttacking = attack.CastTimeRemaining(NetworkNow()) > 0;
}

// ---- clicks and taps on the world -----------------------------------------------------------

void Player::SelectionHandling() {
    if (!Input::GetMouseButtonDown(0) || Input::TouchCount() >= 2 || CursorOverUserInterface()) return;
    const engine::Camera* camera = engine::Camera::Main();
    if (!camera) return;
    const engine::Vector3 point = camera->ScreenToWorldPoint(Input::MousePosition());
    // A ray from in front of the world plane along the view, through the pointer.
    const engine::Vector3 origin{point.x, point.y, camera->Owner().Position().z};
    const engine::Vector3 direction{0, 0, point.z - origin.z >= 0 ? 1.0f : -1.0f};
    const engine::RaycastHit2D hit = localPlayerClickThrough
                                         ? Utils::Raycast2DWithout(origin, direction, Owner())
                                         : engine::Physics2D::GetRayIntersection(origin, direction);
    Entity* entity = hit ? hit.collider->Owner().GetComponent<Entity>() : nullptr;
    if (!entity) {
        Send("CmdClearTarget", [&](IPlayerCommands& c) { c.CmdClearTarget(*this); });
        Vector2 destination = point.XY();
        if (const auto* nav = dynamic_cast<const NavMeshAgent2D*>(agent()))
            destination = Extensions::NearestValidDestination(*nav, destination);
        SetIndicatorViaPosition(destination);
        Send("CmdNavigateDestination",
             [&](IPlayerCommands& c) { c.CmdNavigateDestination(*this, destination, 0); });
        return;
    }
    SetIndicatorViaParent(entity->Owner());
    if (entity != target() || entity == this || entity == activePet()) {
        if (entity->Kind() == EntityKind::Npc) Logs::Info("Npc Clicked!!!");
        Send("CmdSetTarget", [&](IPlayerCommands& c) { c.CmdSetTarget(*this, HandleOf(*entity)); });
        return;
    }
    const Vector2 closest = entity->ClosestPointOnBounds(Position2D());
    const auto walkTo = [&](float stop) {
        Send("CmdNavigateDestination", [&](IPlayerCommands& c) { c.CmdNavigateDestination(*this, closest, stop); });
    };
    if (CanAttack(*entity)) {
        if (!skills().empty() && skills()[0].IsReady(NetworkNow()))
            Send("CmdUseSkill", [&](IPlayerCommands& c) { c.CmdUseSkill(*this, 0); });
        else
            walkTo(skills().empty() ? 0 : skills()[0].castRange());
    } else if (entity->Kind() == EntityKind::Npc && entity->health() > 0) {
        Logs::Info("Npc Clicked 2 !!!");
        if (Entity::ClosestDistance(*this, *entity) <= interactionRange) {
            if (IPlayerUi* ui = PlayerServices::Current().ui) ui->ShowNpcDialogue();
        } else {
            walkTo(interactionRange);
        }
    } else if (entity->Kind() == EntityKind::Monster && entity->health() == 0) {
        const bool lootInReach = static_cast<const Monster*>(entity)->HasLoot() &&
                                 Entity::ClosestDistance(*this, *entity) <= interactionRange;
        if (!lootInReach) walkTo(interactionRange);
    }
    Utils::InvokeMany<Player>(this, hooks::kOnSelect, entity);
}

// ---- the joystick and the movement keys -----------------------------------------------------

void Player::DirectionHandling() {
    if (AnyInputActive()) return;
    Vector2 direction = Input::JoystickAxis();
    if (direction == Vector2{})
        direction = {Input::GetAxisRaw("Horizontal"), Input::GetAxisRaw("Vertical")};
    if (const float length = direction.Magnitude(); length > 1) direction = {direction.x / length, direction.y / length};
    if (direction != Vector2{} && indicator && !indicator->Parent()) {
        engine::Destroy(*indicator);
        indicator = nullptr;
    }
    if (direction == lastDirection) return;
    Send("CmdClearTarget", [&](IPlayerCommands& c) { c.CmdClearTarget(*this); });
    Send("CmdNavigateVelocity", [&](IPlayerCommands& c) { c.CmdNavigateVelocity(*this, direction); });
    lastDirection = direction;
}

// ---- targeting ------------------------------------------------------------------------------

std::vector<Monster*> Player::LivingMonstersByDistance() const {
    std::vector<Monster*> found;
    for (Monster* m : engine::SceneManager::FindObjectsOfType<Monster>())
        if (m->Owner().Tag() == "Monster" && m->health() > 0) found.push_back(m);
    const Vector2 own = Position2D();
    std::stable_sort(found.begin(), found.end(), [own](const Monster* a, const Monster* b) {
        return (a->Position2D() - own).Magnitude() < (b->Position2D() - own).Magnitude();
    });
    return found;
}

void Player::TargetNearest() {
    const std::vector<Monster*> monsters = LivingMonstersByDistance();
    if (monsters.empty()) return;
    SetIndicatorViaParent(monsters.front()->Owner());
    Send("CmdSetTarget", [&](IPlayerCommands& c) { c.CmdSetTarget(*this, HandleOf(*monsters.front())); });
}

namespace {

// Marks the monster, targets it and uses the skill, when it stands within `reach`.
bool TargetAndUse(Player& p, const std::vector<Monster*>& monsters, float reach, std::int32_t skillIndex) {
    if (monsters.empty()) return false;
    Monster& nearest = *monsters.front();
    if ((nearest.Position2D() - p.Position2D()).Magnitude() > reach) return false;
    p.SetIndicatorViaParent(nearest.Owner());
    Send("CmdSetTarget", [&](IPlayerCommands& c) { c.CmdSetTarget(p, HandleOf(nearest)); });
    Send("CmdUseSkill", [&](IPlayerCommands& c) { c.CmdUseSkill(p, skillIndex); });
    return true;
}

}  // namespace

void Player::AutoTarget() {
    if (IsInVillage() || !agent() || agent()->speed() == 0) return;
    TargetAndUse(*this, LivingMonstersByDistance(), className() == "Archer" ? kAutoTargetReachArcher : kAutoTargetReach,
                 0);
}

void Player::TargetNearest(std::int32_t skillIndex) {
    if (const Entity* t = target(); t && (t->state() == kIdle || t->state() == kMoving || t->state() == kCasting)) {
        if ((t->Position2D() - Position2D()).Magnitude() <= kSkillbarReach)
            Send("CmdUseSkill", [&](IPlayerCommands& c) { c.CmdUseSkill(*this, skillIndex); });
        return;
    }
    if (skillIndex == 0) {
        AutoTarget();
        return;
    }
    TargetAndUse(*this, LivingMonstersByDistance(), kSkillbarReach, skillIndex);
}

void Player::TestAttack() {
    const std::vector<Monster*> monsters = LivingMonstersByDistance();
    if (health() <= kTestPotionHealth)
        Send("CmdUseInventoryHealthPotion", [&](IPlayerCommands& c) { c.CmdUseInventoryHealthPotion(*this); });
    TargetAndUse(*this, monsters, std::numeric_limits<float>::infinity(), 0);
}

// ---- the marker -----------------------------------------------------------------------------

// On the marker: when it is destroyed (also with the target it sits on, which may leave
// the player's view), the player, while it lives, forgets it.
class MarkerLink final : public engine::Component {
public:
    MarkerLink(Player& player) : player_(&player), alive_(player.markerWatch_) {}

protected:
    void OnDestroy() override {
        if (!alive_.expired() && player_->indicator == &Owner()) player_->indicator = nullptr;
    }

private:
    Player* player_;
    std::weak_ptr<char> alive_;
};

namespace {

// The marker, made from the template when there is none.
engine::GameObject* Marker(Player& p) {
    if (p.indicator && !p.indicator->IsDestroyed()) return p.indicator;
    p.indicator = nullptr;
    if (p.indicatorTemplate.empty()) return nullptr;
    std::string error;
    p.indicator = engine::SceneReader::Instantiate(p.indicatorTemplate, p.Owner().Position(), error);
    if (!p.indicator) {
        Logs::Warn(error);
        return nullptr;
    }
    p.indicator->AddComponent<MarkerLink>(p);
    return p.indicator;
}

}  // namespace

void Player::SetIndicatorViaParent(engine::GameObject& parent) {
    engine::GameObject* marker = Marker(*this);
    if (!marker) return;
    marker->SetParent(&parent);
    marker->SetPosition(parent.Position());
}

void Player::SetIndicatorViaPosition(Vector2 point) {
    engine::GameObject* marker = Marker(*this);
    if (!marker) return;
    marker->SetParent(nullptr);
    marker->SetPosition({point.x, point.y, 0});
}

// ---- music, sounds and animation events -------------------------------------------------------

bool Player::IsInVillage() const {
    // An unnamed area is never the village, so a missing translation never blocks fighting.
    const std::string area = FollowCamera::instance().AreaName();
    return !area.empty() && area == csLanguageTrans::Shared().GetTransLang("VILLIGE");
}

void Player::PlayBGM() {
    if (IsInVillage())
        SoundEffects::instance().PlayVillage();
    else
        SoundEffects::instance().PlayBattle1();
}

void Player::AttackSound() {
    const std::string& category = equipmentInfo[0].requiredCategory;
    if (category == "Weapon")
        SoundEffects::instance().PlayEffect("sword");
    else if (category == "Bow")
        SoundEffects::instance().PlayEffect("Shot");
}

void Player::Attack(const std::string& parameter, const std::string&) {
    auto* animator = Owner().GetComponent<engine::Animator>();
    if (!animator || animator->GetBool(parameter)) return;
    animator->SetBool(parameter, true);
    animator->SetBool("IsMoving", false);
}

Player* Player::FindLocal() {
    for (const auto& [name, player] : onlinePlayers())
        if (player && !player->IsDestroyed() && player->isLocalPlayer()) return player;
    return nullptr;
}

}  // namespace zarvo
