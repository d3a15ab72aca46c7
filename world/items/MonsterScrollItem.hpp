#pragma once
// A monster scroll: spawns its monsters around the user and is used up. Each entry places
// `amount` monsters of its template at the user's position plus a point drawn uniformly
// from the disc of radius distanceMultiplier, on the map plane (x + p.x, y + p.y).
#include <cstdint>
#include <string>
#include <vector>

#include "world/items/UsableItem.hpp"

namespace zarvo {

class MonsterScrollItem : public UsableItem {
public:
    struct SpawnInfo {
        std::string monster;  // an object template; empty entries are skipped
        std::int32_t amount = 0;
        float distanceMultiplier = 0;
    };
    std::vector<SpawnInfo> spawns;

    void Read(TemplateFields& fields) override;

protected:
    void Use(IItemUser& user, std::int32_t inventoryIndex) const override;
};

}  // namespace zarvo
