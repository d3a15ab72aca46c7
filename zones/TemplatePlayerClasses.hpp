#pragma once
// The player classes as the configuration's object templates describe them: the templates of
// GameConfig::GetPlayerClasses, their "Player" component's fields "inventorySize" (30),
// "defaultItems" (item template names by inventory slot), "equipmentInfo" (entries with
// "requiredCategory" and an optional "defaultItem"), "level" (1), "_healthMax" and
// "_manaMax" (base and bonus per level, 100 and 0). A default item whose template is not
// loaded is left out (logged). Templates are read at each call; main loop only.
#include "zones/IPlayerClasses.hpp"

namespace zarvo {

class TemplatePlayerClasses final : public IPlayerClasses {
public:
    std::optional<CharacterData> NewCharacter(const std::string& className) const override;
    // The "classIcon" (a sprite name) of the class's template; "" when it has none.
    static std::string ClassIcon(const std::string& className);
};

}  // namespace zarvo
