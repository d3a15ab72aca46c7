#pragma once
// The scene-set values the creatures use: the element effect templates by SkillType
// (entries 1 to 4) and the ground object templates of dropped items (enhancement stone,
// material, equipment). The scene-set configuration fills them when it wakes; a map
// scene without one may carry this component instead.
#include <string>
#include <vector>

#include "engine/core/Component.hpp"

namespace zarvo {

class CreatureSettings : public engine::Component {
public:
    std::vector<std::string> explosionEffect;  // by SkillType; entry 0 unused
    std::vector<std::string> dropItems;        // KANGHWA_SPRITE, MATERIAL_SPRITE, EQUIPMENT_SPRITE

    // The ground object template of a dropped item kind; empty when there is none.
    static std::string DropItemTemplate(int index);
    static void SetDropItems(std::vector<std::string> templates);

protected:
    void Awake() override;
};

}  // namespace zarvo
