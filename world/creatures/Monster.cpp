/*
 * Runs a monster's life on the server and its look and sound on clients. Each server update sets
 * up the agent for the current state, then one handler acts and returns the next state. A target
 * set by OnAggro leads through skill choice, chase and cast back to idle, while death rolls the
 * loot into the body and then tries to drop it. The start position taken in Awake anchors
 * wandering, the leash and the respawn. Sounds go out as client calls and end in PlayMonsterAudio,
 * and hook methods found by name prefix run at the end of the lifecycle steps.
 */
#include "world/creatures/Monster.hpp"

#include <algorithm>
#include <set>

#include "engine/core/SceneManager.hpp"
#include "engine/core/SceneReader.hpp"
#include "engine/reflect/MethodRegistry.hpp"
#include "engine/time/Time.hpp"
#include "framework/logging/Logs.hpp"
#include "world/Utils.hpp"
#include "world/content/GameConfig.hpp"
#include "world/creatures/HookNames.hpp"
#include "world/drops/DropCoin.hpp"
#include "world/drops/DropItem.hpp"
#include "world/items/EquipmentItem.hpp"
#include "world/items/PotionItem.hpp"
#include "world/services/SoundEffects.hpp"
#include "world/services/SpriteCulling.hpp"
#include "world/services/WorldRandom.hpp"
#include "world/skills/ScriptableSkill.hpp"
#include "world/tables/csLanguageTrans.hpp"
#include "world/tables/csMagicItem.hpp"

namespace zarvo {
namespace {

// Logs a missing template once per name for the process.
void LogMissingOnce(const std::string& what, const std::string& name) {
    static std::set<std::string> logged;
    // insert reports true only for a new key, so a template missing from every kill does not flood
    // the log.
    if (logged.insert(what + "/" + name).second) Logs::Error(what + " '" + name + "' is missing; skipped");
}

// Whether the name contains the translation of `key`; an empty translation matches nothing.
bool NameHasTranslation(const std::string& name, std::string_view key) {
    auto* table = engine::SceneManager::FindObjectOfType<csLanguageTrans>(true);
    const std::string word = table ? table->GetTransLang(key) : std::string();
    // The empty test is needed because find of an empty word succeeds at position 0 and would
    // match every name.
    return !word.empty() && name.find(word) != std::string::npos;
}

}  // namespace

float Monster::golddrop() const { return std::clamp(Entity::golddrop() + goldDropChance, 0.0f, 1.0f); }

void Monster::DealDamageAt(Entity& target, std::int32_t amount, std::int32_t fire, std::int32_t poison,
                           std::int32_t ice, std::int32_t lightning) {
    if (!WorldNetwork::ServerOnly("System.Void Monster::DealDamageAt(Entity,System.Int32,System.Int32,System.Int32,"
                                  "System.Int32,System.Int32)"))
        return;
    Entity::DealDamageAt(target, amount, fire, poison, ice, lightning);
}

// A valid newcomer replaces the current target even in the middle of a fight. The hooks run only
// after the entity was accepted, so they can rely on a living player or pet.
void Monster::OnAggro(Entity* entity) {
    if (!WorldNetwork::ServerOnly("System.Void Monster::OnAggro(Entity)")) return;
    if (!entity || !CanAttack(*entity)) return;
    setTarget(entity);
    Utils::InvokeMany<Monster>(this, hooks::kOnAggro, entity);
}

bool Monster::CanAttack(const Entity& entity) const {
    if (bFreezed || health() <= 0 || entity.health() <= 0 || &entity == this) return false;
    return entity.Kind() == EntityKind::Player || entity.Kind() == EntityKind::Pet;
}

bool Monster::HasLoot() const {
    if (gold() > 0) return true;
    return std::any_of(inventory().begin(), inventory().end(), [](const ItemSlot& s) { return s.amount > 0; });
}

void Monster::SendRpcAudioEffect(std::string_view audioName) {
    engine::NetworkWriter args;
    args.WriteText(audioName);
    WorldNetwork::SendClientCall(Owner(), kRpcAudioEffect, args.TakeBytes());
}

void Monster::PlayMonsterAudio(std::string_view audioName) {
    if (!WorldNetwork::ClientOnly("System.Void Monster::PlayMonsterAudio(System.String)")) return;
    // Visibility is asked for the same object that OnFirstFrame registers with the culling, so
    // monsters out of view stay silent.
    if (SpriteCulling::instance().IsVisible(Owner())) SoundEffects::instance().PlayEffect(audioName);
}

// --- events ----------------------------------------------------------------------------

bool Monster::EventTargetTooFarToFollow() const {
    const Entity* t = target();
    // The leash is measured from the start position, not from where the monster stands, to the
    // point of the target's body nearest the monster. With start (0, 0), followDistance 5 and that
    // point at (4, 4), the length is about 5.66 and the target is given up.
    return t && (startPosition - t->ClosestPointOnBounds(Position2D())).Magnitude() > followDistance;
}

bool Monster::EventMoveRandomly() const {
    // Scaling by the frame time keeps the rate of wandering about the same at any frame rate: 0.1
    // with a frame of 0.02 gives a bound of 0.002 for this frame.
    return WorldRandom::Get().Value() <= moveProbability * static_cast<float>(engine::Time::DeltaTime());
}

bool Monster::EventDeathTimeElapsed() const { return state() == kDead && LocalTime() >= deathTimeEnd; }

bool Monster::EventRespawnTimeElapsed() const { return state() == kDead && respawn && LocalTime() >= respawnTimeEnd; }

// --- server state machine ------------------------------------------------------------------

void Monster::SetUpAgent() {
    CreatureAgent* a = agent();
    if (!a) return;
    if (state() == kIdle || state() == kMoving) {
        a->SetAgentEnabled(true);
        a->SetObstacleAvoidance(state() == kIdle ? ObstacleAvoidance::None : ObstacleAvoidance::LowQuality);
    } else if (state() == kDead) {
        a->SetAgentEnabled(false);
        a->SetObstacleAvoidance(ObstacleAvoidance::None);
    } else if (state() == kCasting) {
        a->SetObstacleAvoidance(ObstacleAvoidance::None);
    }
}

std::string Monster::UpdateServer() {
    if (!WorldNetwork::ServerOnly("System.String Monster::UpdateServer()")) return state();
    SetUpAgent();
    if (state() == kIdle) return UpdateServer_IDLE();
    if (state() == kMoving) return UpdateServer_MOVING();
    if (state() == kCasting) return UpdateServer_CASTING();
    if (state() == kDead) return UpdateServer_DEAD();
    Logs::Error("invalid state:" + state());
    return std::string(kIdle);
}

void Monster::WalkBackHome() {
    setTarget(nullptr);
    // Without target and skill the following MOVING updates neither chase nor choose a skill, so
    // the walk home goes on until it ends or a new target is taken.
    setCurrentSkill(-1);
    WalkTo(startPosition);
}

bool Monster::Chase() {
    // The leash comes before the reach test, otherwise a target that keeps running could draw the
    // monster away without limit. The reach test holds only with a chosen skill, so a fresh target
    // causes no walk yet.
    if (EventTargetTooFarToFollow()) {
        WalkBackHome();
        return true;
    }
    if (EventTargetTooFarToAttack()) {
        WalkToTarget();
        return true;
    }
    return false;
}

// A fresh target takes two updates: the first finds no skill, picks one under EventAggro and stays
// IDLE, the second walks or casts with it. If no skill passes its check the choice is -1 and is
// tried again next time. Wandering is reached only without a living target.
std::string Monster::UpdateServer_IDLE() {
    if (EventDied()) return Die();
    if (EventTargetDied()) return DropTarget(kIdle);
    if (Chase()) return std::string(kMoving);
    if (target() && EventSkillRequest()) return StartCastOrDrop();
    if (EventAggro()) {
        ChooseSkill();
        return std::string(kIdle);
    }
    if (EventMoveRandomly()) {
        WalkTo(startPosition + WorldRandom::Get().InsideUnitCircle() * moveDistance);
        return std::string(kMoving);
    }
    return std::string(kIdle);
}

std::string Monster::UpdateServer_MOVING() {
    // Die runs first as the argument, so the death and its loot are done before the path is reset.
    if (EventDied()) return Halt(Die());
    if (EventMoveEnd()) return std::string(kIdle);
    if (EventTargetDied()) return Halt(DropTarget(kIdle));
    if (Chase()) return std::string(kMoving);
    // Reached with a living target inside the leash that is either in reach or has no skill chosen
    // for it. The monster stops and leaves the cast or a further chase to the IDLE handler.
    if (EventAggro()) {
        ChooseSkill();
        return Halt(std::string(kIdle));
    }
    return std::string(kMoving);
}

std::string Monster::UpdateServer_CASTING() {
    // Death and cancellation are tested before the finished cast, so a skill whose time runs out
    // in the same update as the monster's death is not applied.
    if (EventDied()) return Die();
    if (CastCancelled()) return DropTarget(kIdle);
    if (EventSkillFinished()) return FinishCast();
    return std::string(kCasting);
}

std::string Monster::UpdateServer_DEAD() {
    // This test must come first, since the death time has passed too once the respawn time has.
    // With the defaults, a death at 100 hides the body from 130 and brings the monster back at
    // 140.
    if (EventRespawnTimeElapsed()) {
        // Loot still on the body is discarded here, so that it does not add to the roll of the
        // next death.
        InventoryClear();
        Show();
        // When there is no agent or the warp is refused, the object is placed directly and keeps
        // its depth z.
        if (!agent() || !agent()->Warp(startPosition))
            Owner().SetPosition({startPosition.x, startPosition.y, Owner().Position().z});
        Revive(1.0f);
        return std::string(kIdle);
    }
    if (EventDeathTimeElapsed()) {
        if (respawn)
            Hide();
        else
            WorldNetwork::Get().Unspawn(Owner());
        return std::string(kDead);
    }
    return std::string(kDead);
}

// --- death and loot ------------------------------------------------------------------------

void Monster::OnDeath() {
    if (!WorldNetwork::ServerOnly("System.Void Monster::OnDeath()")) return;
    Entity::OnDeath();
    deathTimeEnd = LocalTime() + deathTime;
    // Counted from the end of the death time, so respawnTime is the extra wait after the body
    // goes.
    respawnTimeEnd = deathTimeEnd + respawnTime;
    RollLoot();
    // The roll has to come before this test, which looks at the gold and slots it filled. The
    // hooks below run last and see only what did not fall.
    if (HasLoot()) DropLoot();
    SendRpcAudioEffect("monster_dead");
    Utils::InvokeMany<Monster>(this, hooks::kOnDeath);
}

void Monster::RollLoot() {
    engine::Random& random = WorldRandom::Get();
    setGold(random.Range(lootGoldMin, lootGoldMax));  // lootGoldMin when the bounds meet or cross
    for (const ItemDropChance& chance : dropChances) {
        // With a probability of 0.25 a roll of 0.2 adds the item and a roll of 0.3 skips it. Each
        // entry rolls on its own, so one death can yield several items or none.
        if (random.Value() > chance.probability) continue;
        const ScriptableItem* data = ScriptableItem::dict().Find(std::string_view(chance.item));
        if (!data) {
            LogMissingOnce("Drop item template", chance.item);
            continue;
        }
        Item item(*data);
        if (auto* equipment = dynamic_cast<const EquipmentItem*>(data); equipment && equipment->hasMagic) {
            item.magic_id = csMagicItem::AddMagicItem(data->name, random);
            item.GetMagicValue();
        }
        InventoryAdd(ItemSlot(item, 1));
    }
}

// Moves the loot from the body to the ground, gold first and then slot by slot. Whatever fails its
// roll or lacks a usable template stays on the body, because gold and slots are cleared only after
// their object was spawned.
void Monster::DropLoot() {
    engine::Random& random = WorldRandom::Get();
    const engine::Vector3 here = Owner().Position();
    if (gold() > 0 && random.Value() <= golddrop()) {
        const engine::Vector2 c = random.InsideUnitCircle() * 0.5f;
        std::string error;
        engine::GameObject* object =
            templateDropCoin.empty()
                ? nullptr
                : engine::SceneReader::Instantiate(templateDropCoin, here + engine::Vector3{c.x, c.y, 0}, error);
        auto* coin = object ? object->GetComponent<DropCoin>() : nullptr;
        if (!coin) {
            // An object made from a template without the coin component is destroyed, so no
            // useless copy stays in the scene.
            if (object) engine::Destroy(*object);
            LogMissingOnce("Coin drop template", templateDropCoin + (error.empty() ? "" : " (" + error + ")"));
        } else {
            coin->setGold(gold());
            Logs::Info("gold =" + std::to_string(gold()));
            WorldNetwork::Get().Spawn(*object);
            SendRpcAudioEffect("DropCoin");
            setGold(0);  // the gold left the body with the coin
        }
    }

    // The filled slots are listed first, which gives the count for the log. Emptying a slot writes
    // an empty one in its place, so the listed indices stay valid.
    std::vector<std::size_t> slots;
    for (std::size_t i = 0; i < inventory().size(); ++i)
        if (inventory()[i].amount > 0) slots.push_back(i);
    Logs::Info("loots count =" + std::to_string(slots.size()));
    for (std::size_t index : slots) {
        const ItemSlot slot = inventory()[index];
        const std::string name = slot.item.name();
        const ScriptableItem* data = slot.item.data();
        const bool potion = dynamic_cast<const PotionItem*>(data) != nullptr;
        std::string templateName;
        if (potion) {
            templateName = NameHasTranslation(name, "MANA_POTION") ? templateManaPotion : templateHealingPotion;
        } else {
            // An item without data counts as equipment, and the name decides only for the rest. A
            // sprite with no entry in the configuration leaves the template name empty, and the
            // item is then logged and kept.
            const int sprite = !data || dynamic_cast<const EquipmentItem*>(data) ? DropItem::EQUIPMENT_SPRITE
                               : NameHasTranslation(name, "KANGHWA")             ? DropItem::KANGHWA_SPRITE
                                                                                 : DropItem::MATERIAL_SPRITE;
            const GameConfig* config = GameConfig::Instance();
            if (config && static_cast<std::size_t>(sprite) < config->dropItems.size())
                templateName = config->dropItems[static_cast<std::size_t>(sprite)];
        }
        // Items scatter along x only, by at most 0.5, and lie at the monster's own height y.
        const engine::Vector3 at{here.x + random.InsideUnitSphere().x * 0.5f, here.y, here.z};
        std::string error;
        engine::GameObject* object =
            templateName.empty() ? nullptr : engine::SceneReader::Instantiate(templateName, at, error);
        auto* drop = object ? object->GetComponent<DropItem>() : nullptr;
        if (!drop) {
            if (object) engine::Destroy(*object);
            LogMissingOnce("Item drop template for '" + name + "'", templateName);
            continue;
        }
        drop->items = potion ? slot : ItemSlot(slot.item, 1);
        drop->setItemName(name);
        SendRpcAudioEffect(potion ? "potion" : "matterial_drop");
        WorldNetwork::Get().Spawn(*object);
        InventorySet(index, ItemSlot{});  // the slot lies on the ground now
    }
}

// --- lifecycle and presentation ------------------------------------------------------------

void Monster::Awake() {
    Entity::Awake();
    // Taken before anything moves the monster here; the leash, wandering, the walk home and the
    // respawn all measure from it.
    startPosition = Position2D();
    Utils::InvokeMany<Monster>(this, hooks::kAwake);
}

void Monster::OnStartServer() {
    Entity::OnStartServer();
    setHealth(healthMax());
    setMana(manaMax());
    setGolddrop(0);
    for (const std::string& name : skillTemplates) {
        // A missing skill template is left out, so the positions in the skill list can differ from
        // those in skillTemplates.
        if (const ScriptableSkill* data = ScriptableSkill::dict().Find(std::string_view(name)))
            SkillsAdd(Skill(*data, LocalTime()));
        else
            LogMissingOnce("Skill template of '" + Name() + "'", name);
    }
    Utils::InvokeMany<Monster>(this, hooks::kOnStartServer);
}

void Monster::OnFirstFrame() {
    Entity::OnFirstFrame();
    SpriteCulling::instance().RegisterObject(Owner());
    Utils::InvokeMany<Monster>(this, hooks::kStart);
}

void Monster::UpdateClient() {
    if (!WorldNetwork::ClientOnly("System.Void Monster::UpdateClient()")) return;
    SetUpAgent();
    Utils::InvokeMany<Monster>(this, hooks::kUpdateClient);
}

void Monster::LateUpdate() {
    if (!IsWorthUpdating()) return;
    // Only the presentation is limited to clients; the hooks below run on a server too.
    if (WorldNetwork::IsClient()) UpdateClientPresentation();
    Utils::InvokeMany<Monster>(this, hooks::kLateUpdate);
}

// Directions are 1 for up the y axis, 2 for negative x, 3 for down y and 4 for positive x. A tie
// goes to the x axis, so (1, -1) gives 4. Zero velocity matches no branch, and a standing monster
// keeps facing the way it last walked.
void Monster::SetDirectionFromVelocity(engine::Vector2 v) {
    const float ax = std::abs(v.x), ay = std::abs(v.y);
    if (v.x > 0 && ay <= ax)
        animation.Direction = 4;
    else if (v.x < 0 && ay <= ax)
        animation.Direction = 2;
    else if (v.y < 0 && ay > ax)
        animation.Direction = 3;
    else if (v.y > 0 && ay > ax)
        animation.Direction = 1;
}

void Monster::UpdateClientPresentation() {
    const engine::Vector2 velocity = agent() ? agent()->velocity() : engine::Vector2{};
    animation.IsMoving = velocity != engine::Vector2{};
    SetDirectionFromVelocity(velocity);
    animation.IsDead = state() == kDead;
    if (state() == kCasting) {
        // While casting, the side of the target overrides the direction of the walk. From (0, 0) a
        // target at (3, 1) lies further off in x and gives 4; here a tie goes to the y axis.
        if (const Entity* t = target()) {
            const engine::Vector2 own = Position2D(), other = t->Position2D();
            const engine::Vector2 d = own - other;
            if (std::abs(d.x) > std::abs(d.y))
                animation.Direction = own.x >= other.x ? 2 : 4;
            else
                animation.Direction = own.y >= other.y ? 3 : 1;
        }
        if (!animation.IsAttacking) {
            animation.IsAttacking = true;
            animation.IsMoving = false;
        }
    }
    animation.IsAttacking = state() == kCasting;
    for (const Skill& skill : skills())
        if (skill.CastTimeRemaining(NetworkNow()) <= 0) animation.IsAttacking = false;
}

void Monster::OnAggro_Example(Entity*) { WorldNetwork::ServerOnly("System.Void Monster::OnAggro_Example(Entity)"); }

void Monster::RegisterMethods() {
    engine::MethodRegistry::Register<Monster>().Inherit<Entity>().Method("OnAggro_Example", &Monster::OnAggro_Example);
}

}  // namespace zarvo
