#pragma once
// Skill templates: authored records keyed by the stable hash of their name. The kinds
// (damage, projectile, buff...) decide what a cast does through the three virtual
// operations; the creature model asks them during casts.
//
// The dictionary holds every template of the process; a name whose hash is already taken
// by another template is refused with an error naming both. Main loop only.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/base/Vector2.hpp"
#include "world/records/LevelBased.hpp"

namespace zarvo {

class Entity;

enum class SkillType : std::int32_t { Normal = 0, Fire = 1, Ice = 2, Lightning = 3, Poison = 4 };

class ScriptableSkill {
public:
    virtual ~ScriptableSkill() = default;

    std::string name;
    bool followupDefaultAttack = false;
    bool learnDefault = false;
    bool cancelCastIfTargetDied = false;
    bool requiresWeapon = false;
    std::int32_t maxLevel = 1;
    LevelBasedInt manaCosts;
    LevelBasedFloat castTime;
    LevelBasedFloat cooldown;
    LevelBasedFloat castRange;
    SkillType skillType = SkillType::Normal;

    // Whether the caster's (possibly corrected) target may receive the skill.
    virtual bool CheckTarget(Entity& caster) const = 0;
    // Whether the target is in reach; `destination` is the point to walk to.
    virtual bool CheckDistance(Entity& caster, std::int32_t skillLevel, engine::Vector2& destination) const = 0;
    virtual void Apply(Entity& caster, std::int32_t skillLevel) const = 0;

    // The stable hash of the name.
    std::int32_t Hash() const;

    // The template of that hash, or none.
    static const ScriptableSkill* Find(std::int32_t hash);
    static const ScriptableSkill* FindByName(std::string_view name);
    // Adds a template; false (and an error line naming both) when its hash is taken.
    static bool Register(std::unique_ptr<ScriptableSkill> skill, std::string* error = nullptr);
    static void ClearAll();
};

}  // namespace zarvo
