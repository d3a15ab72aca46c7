/*
 * Spawns each listed monster group around the user, then uses up one scroll.
 */
#include "world/items/MonsterScrollItem.hpp"

#include "engine/random/Random.hpp"
#include "world/content/TemplateFields.hpp"
#include "world/items/IItemUser.hpp"

namespace zarvo {

void MonsterScrollItem::Use(IItemUser& user, std::int32_t inventoryIndex) const {
    engine::Random& random = user.RandomSource();
    for (const SpawnInfo& spawn : spawns) {
        if (spawn.monster.empty()) continue;
        for (std::int32_t i = 0; i < spawn.amount; ++i) {
            // A new offset is drawn for each monster, so a group scatters; with a multiplier of 2
            // they land within 2 units in x and y, at the user's z.
            const engine::Vector2 p = random.InsideUnitCircle() * spawn.distanceMultiplier;
            user.SpawnMonster(spawn.monster, user.Position() + engine::Vector3(p.x, p.y, 0));
        }
    }
    // Runs once per use, however many monsters were spawned, even none.
    UseUpOne(user, inventoryIndex);
}

void MonsterScrollItem::Read(TemplateFields& f) {
    UsableItem::Read(f);
    f.Records("spawns", [&](TemplateFields& e) {
        SpawnInfo spawn;
        e.Text("monster", spawn.monster);
        e.Int("amount", spawn.amount);
        e.Float("distanceMultiplier", spawn.distanceMultiplier);
        spawns.push_back(std::move(spawn));
    });
}

}  // namespace zarvo
