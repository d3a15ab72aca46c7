#pragma once
// Loads the skill templates (content/templates/skills/*.json) and the item templates
// (content/templates/items/*.json) the creatures use into their dictionaries, once per
// process. A skill names its kind ("TargetDamageSkill", "TargetProjectileSkill",
// "BuffSkill"); level tables are {"baseValue": b, "bonusPerLevel": p}. A file that cannot
// be read, an unknown kind or a key of the wrong type fails the load naming the file; two
// names with one stable hash fail it naming both.
#include <string>

namespace zarvo {

class CreatureTemplates {
public:
    static bool LoadAll(std::string* error = nullptr);
    static bool Loaded();

    CreatureTemplates() = delete;
};

}  // namespace zarvo
