#pragma once
// A teleport scroll: using it uses one up; the journey itself is the player's map teleport.
#include "world/items/UsableItem.hpp"

namespace zarvo {

class TransfortScrollItem : public UsableItem {
protected:
    void Use(IItemUser& user, std::int32_t inventoryIndex) const override { UseUpOne(user, inventoryIndex); }
};

}  // namespace zarvo
