/*
 * Hands a worn item's sprites to the SubAnimation at the slot's location. The entries are resolved
 * to loaded sprites that replace its whole list, and SubAnimation then picks from the list by name
 * in its own LateUpdate. Install puts this behind PlayerServices.
 */
#include "presentation/views/EquipmentSprites.hpp"

#include <set>

#include "engine/core/GameObject.hpp"
#include "framework/logging/Logs.hpp"
#include "player/Player.hpp"
#include "player/PlayerServices.hpp"
#include "presentation/sprites/SubAnimation.hpp"
#include "world/Extensions.hpp"

namespace zarvo {

std::vector<engine::SpriteRef> EquipmentSprites::Resolve(const std::vector<std::string>& entries) {
    std::vector<engine::SpriteRef> sprites;
    for (const std::string& entry : entries) {
        if (entry.empty()) continue;
        const auto& loaded = engine::SpriteLibrary::Load("sprites/" + entry + ".json");
        // Order matters: when two atlases hold a sprite of the same name, SubAnimation takes the
        // earlier one.
        sprites.insert(sprites.end(), loaded.begin(), loaded.end());
    }
    return sprites;
}

void EquipmentSprites::SetEquipmentSprites(Player& player, const std::string& location,
                                           const std::vector<std::string>* sprites) {
    engine::GameObject* part = Extensions::FindRecursively(player.Owner(), location);
    auto* animation = part ? part->GetComponent<SubAnimation>() : nullptr;
    if (!animation) {
        static std::set<std::string> reported;
        if (reported.insert(player.className() + "/" + location).second)
            Logs::Warn("equipment location '" + location + "' of a " + player.className() +
                       " has no SubAnimation; worn items there are not drawn");
        return;
    }
    // A null list clears the sprites, so SubAnimation finds no match and shows nothing.
    animation->spritesToAnimate = sprites ? Resolve(*sprites) : std::vector<engine::SpriteRef>{};
}

void EquipmentSprites::Install() {
    // Static, because PlayerServices is given a bare pointer that must stay valid.
    static EquipmentSprites views;
    PlayerServices::Current().itemViews = &views;
}

}  // namespace zarvo
