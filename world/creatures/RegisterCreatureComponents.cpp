/*
 * Binds names to C++ members so that scene data can set up creatures, drops and effects, and so
 * that methods can be called by name. RegisterCreatureComponents does it all in one pass: methods
 * first, then two callbacks that let PetItem ask about pet templates, then the component types
 * with their fields. A field given as a member pointer is bound to that member, while one given as
 * a lambda runs code to convert the value or call a setter. The strings are keys, so a member can
 * be renamed freely but its string has to keep matching the data.
 */
#include "world/creatures/RegisterCreatureComponents.hpp"

#include "engine/reflect/ComponentRegistry.hpp"
#include "engine/reflect/MethodRegistry.hpp"
#include "framework/logging/Logs.hpp"
#include "world/creatures/AggroArea.hpp"
#include "world/creatures/CreatureFields.hpp"
#include "world/creatures/DirectAgent.hpp"
#include "world/creatures/FloatingText.hpp"
#include "world/creatures/Monster.hpp"
#include "world/creatures/Npc.hpp"
#include "world/creatures/Pet.hpp"
#include "world/drops/DropCoin.hpp"
#include "world/drops/DropItem.hpp"
#include "world/effects/BuffSkillEffect.hpp"
#include "world/effects/OneTimeTargetSkillEffect.hpp"
#include "world/effects/ProjectileSkillEffect.hpp"
#include "world/effects/csAnscientSword.hpp"
#include "world/items/PetItem.hpp"

namespace zarvo {
namespace {

using creature_fields::Table;
using engine::ComponentRegistry;

// Adds the field that coins and items share through GroundDrop. The builder comes by reference, so
// the caller can go on adding fields of its own.
template <class T>
void Drop(ComponentRegistry::Builder<T>& b) {
    b.Field("txtOveray", &GroundDrop::txtOveray);
}

}  // namespace

void RegisterCreatureComponents() {
    // Entity goes first, since Pet's registration inherits from Entity's.
    Entity::RegisterMethods();
    Monster::RegisterMethods();
    Npc::RegisterMethods();
    Pet::RegisterMethods();
    // Lets an item learn the maximum health of a pet that is not summoned, from the template's
    // level table. A template that cannot be read gives 0.
    PetItem::SetMaxHealthLookup([](const std::string& petTemplate, std::int32_t level) {
        const Pet::TemplateInfo* info = Pet::FindTemplate(petTemplate);
        return info ? info->healthTable.Get(level) : 0;
    });
    // Uses the same cache as the lookup above: a template that passes is read once, while a
    // failing one is read and logged again at each check.
    PetItem::SetPetTemplateCheck([](const std::string& name) { return Pet::FindTemplate(name) != nullptr; });
    GroundDrop::RegisterMethods();
    // The two drop kinds add no methods of their own here and only inherit those of GroundDrop,
    // which is why its registration comes just before.
    engine::MethodRegistry::Register<DropCoin>().Inherit<GroundDrop>();
    engine::MethodRegistry::Register<DropItem>().Inherit<GroundDrop>();

    Creature<Monster>("Monster")
        .Field("moveProbability", &Monster::moveProbability)
        .Field("moveDistance", &Monster::moveDistance)
        .Field("followDistance", &Monster::followDistance)
        .Field("rewardExperience", &Monster::rewardExperience)
        .Field("rewardSkillExperience", &Monster::rewardSkillExperience)
        .Field("lootGoldMin", &Monster::lootGoldMin)
        .Field("lootGoldMax", &Monster::lootGoldMax)
        .Field("goldDropChance", &Monster::goldDropChance)
        .Field<std::vector<std::string>>("dropChanceItems",
                                         [](Monster& m, std::vector<std::string> items) {
                                             // The drop table arrives as two parallel lists, and
                                             // this one sets its length. The probabilities
                                             // therefore have to be applied after the items;
                                             // applied to an empty table they would all be
                                             // ignored.
                                             m.dropChances.resize(items.size());
                                             for (std::size_t i = 0; i < items.size(); ++i)
                                                 m.dropChances[i].item = items[i];
                                         })
        .Field<std::vector<float>>("dropChanceProbabilities",
                                   [](Monster& m, std::vector<float> p) {
                                       // A mismatch is reported but not fatal.
                                       if (p.size() != m.dropChances.size())
                                           Logs::Warn("dropChanceProbabilities of " + m.Name() +
                                                      " does not match dropChanceItems; extra entries ignored");
                                       // Stops at the shorter list. With three items and two
                                       // probabilities the third item keeps the probability it
                                       // had; with two items and three probabilities the last
                                       // value is dropped.
                                       for (std::size_t i = 0; i < p.size() && i < m.dropChances.size(); ++i)
                                           m.dropChances[i].probability = p[i];
                                   })
        .Field("templateDropCoin", &Monster::templateDropCoin)
        .Field("templateHealingPotion", &Monster::templateHealingPotion)
        .Field("templateManaPotion", &Monster::templateManaPotion)
        .Field("deathTime", &Monster::deathTime)
        .Field("respawn", &Monster::respawn)
        .Field("respawnTime", &Monster::respawnTime);

    // Held in a variable because the Table call needs the builder before the chain of plain fields
    // goes on.
    auto pet = Creature<Pet>("Pet");
    // The experience maximum is a table by level, not a single number, so it goes through Table
    // with its value type.
    Table<Pet, LevelBasedLong, std::int64_t, Pet>(pet, "_experienceMax", &Pet::_experienceMax);
    // The two flags at the end of this chain use setters because the members are private and their
    // changes are tracked through syncMask. The label pointer has no field here; Pet::Awake finds
    // it by the child's name.
    pet.Field("maxLevel", &Pet::maxLevel)
        .Field("returnDistance", &Pet::returnDistance)
        .Field("followDistance", &Pet::followDistance)
        .Field("teleportDistance", &Pet::teleportDistance)
        .Field("deathTime", &Pet::deathTime)
        .Field("revivePrice", &Pet::revivePrice)
        .Field<bool>("defendOwner", [](Pet& p, bool v) { p.setDefendOwner(v); })
        .Field<bool>("autoAttack", [](Pet& p, bool v) { p.setAutoAttack(v); });

    Creature<Npc>("Npc")
        .Field("welcome", &Npc::welcome)
        .Field("saleItems", &Npc::saleItems)
        .Field("quests", &Npc::quests)
        .Field("teleportTo", &Npc::teleportTo)
        .Field("teleport_scene", &Npc::teleport_scene)
        .Field("teleport_position", &Npc::teleport_position)
        .Field("offersGuildManagement", &Npc::offersGuildManagement)
        .Field("offersPetRevive", &Npc::offersPetRevive);

    // The colour comes as three components, and its lambda adds an alpha of 1, so labels start
    // fully opaque.
    ComponentRegistry::Register<FloatingText>("FloatingText")
        .Field("text", &FloatingText::text)
        .Field("fontSize", &FloatingText::fontSize)
        .Field("outline", &FloatingText::outline)
        .Field<engine::Vector3>("color", [](FloatingText& t, engine::Vector3 v) { t.color = {v.x, v.y, v.z, 1}; })
        .Field("sortingLayer", &FloatingText::sortingLayerName)
        .Field("sortingOrder", &FloatingText::sortingOrder);
    ComponentRegistry::Register<AggroArea>("AggroArea").Field("owner", &AggroArea::owner);
    ComponentRegistry::Register<DirectAgent>("DirectAgent")
        .Field("speed", &DirectAgent::speed_)
        .Field("stoppingDistance", &DirectAgent::stoppingDistance_);

    // Kept in a variable so that Drop can add the shared field before the coin's own.
    auto coin = ComponentRegistry::Register<DropCoin>("DropCoin");
    Drop(coin);
    // Goes through setGold instead of writing a member.
    coin.Field<std::int64_t>("gold", [](DropCoin& c, std::int64_t g) { c.setGold(g); });
    auto item = ComponentRegistry::Register<DropItem>("DropItem");
    Drop(item);
    item.Field("alpha", &DropItem::alpha);

    ComponentRegistry::Register<BuffSkillEffect>("BuffSkillEffect")
        .Field("FollowTarget", &BuffSkillEffect::FollowTarget)
        .Field("time", &BuffSkillEffect::time);
    // Registered separately from BuffSkillEffect although the fields have the same names, because
    // each component name creates its own type.
    ComponentRegistry::Register<EnemyAreaBuffSkillEffect>("EnemyAreaBuffSkillEffect")
        .Field("FollowTarget", &EnemyAreaBuffSkillEffect::FollowTarget)
        .Field("time", &EnemyAreaBuffSkillEffect::time);
    ComponentRegistry::Register<OneTimeTargetSkillEffect>("OneTimeTargetSkillEffect")
        .Field("time", &OneTimeTargetSkillEffect::time);
    ComponentRegistry::Register<ProjectileSkillEffect>("ProjectileSkillEffect")
        .Field("speed", &ProjectileSkillEffect::speed)
        .Field("timeout", &ProjectileSkillEffect::timeout);
    ComponentRegistry::Register<csAnscientSword>("csAnscientSword").Field("fire_boom", &csAnscientSword::fire_boom);
    // Makes SwordDropped callable by its name; the component registration above covers only
    // fields.
    engine::MethodRegistry::Register<csAnscientSword>().Method("SwordDropped", &csAnscientSword::SwordDropped);
}

}  // namespace zarvo
