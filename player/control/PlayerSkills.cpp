// Skill use and upgrades on the map server, the weapon test of the cast checks, and the
// owning client's skillbar with its stored entries.
#include <algorithm>

#include "engine/prefs/Prefs.hpp"
#include "framework/logging/Logs.hpp"
#include "player/Player.hpp"
#include "world/items/EquipmentItem.hpp"
#include "world/skills/ScriptableSkill.hpp"

namespace zarvo {
namespace {

// The states in which the player may use or raise a skill.
bool ActingState(const Entity& e) {
    return e.state() == Entity::kIdle || e.state() == Entity::kMoving || e.state() == Entity::kCasting;
}

bool ValidIndex(std::int32_t index, std::size_t size) { return index >= 0 && static_cast<std::size_t>(index) < size; }

}  // namespace

// A skill that is unlearned (level 0) or not ready at the current network time is refused before
// any state changes, so neither the running nor the queued skill is disturbed.
void Player::CmdUseSkill(std::int32_t skillIndex) {
    if (!ActingState(*this) || !ValidIndex(skillIndex, skills().size())) return;
    const Skill& skill = skills()[static_cast<std::size_t>(skillIndex)];
    if (skill.level <= 0 || !skill.IsReady(NetworkNow())) return;
    // Index -1 means no skill is chosen. With skill 2 casting, a request for 5 is kept in
    // nextSkill, a later request for 3 replaces it, and a repeat of 2 is ignored.
    if (currentSkill() == -1 || state() != kCasting)
        setCurrentSkill(skillIndex);
    else if (skillIndex != currentSkill())
        nextSkill = skillIndex;  // follows the running cast
}

void Player::CmdUpgradeSkill(std::int32_t skillIndex) {
    if (!ActingState(*this) || !ValidIndex(skillIndex, skills().size())) return;
    const auto index = static_cast<std::size_t>(skillIndex);
    // Works on a copy: the raised level reaches the player's list only through SkillsSet, as one
    // write of the whole entry.
    Skill skill = skills()[index];
    if (!CanUpgradeSkill(skill)) return;
    // The cost is read before the level goes up, so the amount paid is the same one
    // CanUpgradeSkill compared with the balance.
    setSkillExperience(skillExperience() - skill.upgradeRequiredSkillExperience());
    ++skill.level;
    SkillsSet(index, skill);
}

bool Player::CanUpgradeSkill(const Skill& skill) const {
    const ScriptableSkill* data = skill.data();
    // The predecessor is read from the template below, so a skill without one cannot be upgraded.
    if (!data) return false;
    return skill.level < skill.maxLevel() && level() >= skill.upgradeRequiredLevel() &&
           skillExperience() >= skill.upgradeRequiredSkillExperience() &&
           (data->predecessor.empty() || HasLearnedSkill(data->predecessor));
}

// An entry at level 0 is listed but not learned, so it doesn't satisfy a predecessor; any level
// from 1 up does.
bool Player::HasLearnedSkill(std::string_view skillName) const {
    return std::any_of(skills().begin(), skills().end(),
                       [&](const Skill& s) { return s.level > 0 && s.name() == skillName; });
}

bool Player::HasCastWeapon() const {
    return std::any_of(equipment().begin(), equipment().end(), [](const ItemSlot& slot) {
        // An emptied slot can still hold its old item with amount 0, so the amount is tested
        // before the template.
        if (slot.amount <= 0) return false;
        const auto* data = dynamic_cast<const EquipmentItem*>(slot.item.data());
        return data && data->category.starts_with("Weapon");
    });
}

// --- skillbar ------------------------------------------------------------------------------

std::string Player::SkillbarKey(std::size_t index) const { return Name() + "_skillbar_" + std::to_string(index); }

void Player::LoadSkillbar() { LoadSkillbar(engine::Prefs::Device()); }

void Player::LoadSkillbar(engine::Prefs& prefs) {
    if (!WorldNetwork::ClientOnly("System.Void Player::LoadSkillbar()")) return;
    Logs::Info("loading skillbar for " + Name());
    std::vector<std::string> learned;
    // Packs the learned names without gaps: levels 1, 0, 2 give the first and third skill, which
    // become the defaults of bar slots 0 and 1. Slots beyond the list keep their present entry.
    for (const Skill& skill : skills())
        if (skill.level > 0) learned.push_back(skill.name());
    for (std::size_t i = 0; i < skillbar.size(); ++i) {
        const std::string key = SkillbarKey(i);
        if (prefs.HasKey(key))
            skillbar[i].reference = prefs.GetString(key);  // a stored empty entry stays empty
        else if (i < learned.size())
            skillbar[i].reference = learned[i];
    }
}

void Player::SaveSkillbar() { SaveSkillbar(engine::Prefs::Device()); }

void Player::SaveSkillbar(engine::Prefs& prefs) {
    // Empty entries are written too, so that a slot the player cleared has a key and isn't filled
    // with a default on the next load.
    for (std::size_t i = 0; i < skillbar.size(); ++i) prefs.SetString(SkillbarKey(i), skillbar[i].reference);
    prefs.Save();
}

// The entry keeps the skill's name, not its index, and replaces what the slot held. The change
// lasts beyond the session only once SaveSkillbar runs.
void Player::Register_SkillsSlot_SkillbarSlot(std::int32_t skillIndex, std::int32_t skillbarIndex) {
    if (!ValidIndex(skillIndex, skills().size()) || !ValidIndex(skillbarIndex, skillbar.size())) return;
    skillbar[static_cast<std::size_t>(skillbarIndex)].reference = skills()[static_cast<std::size_t>(skillIndex)].name();
}

void Player::Clear_SkillbarSlot(std::int32_t skillbarIndex) {
    if (ValidIndex(skillbarIndex, skillbar.size())) skillbar[static_cast<std::size_t>(skillbarIndex)].reference.clear();
}

}  // namespace zarvo
