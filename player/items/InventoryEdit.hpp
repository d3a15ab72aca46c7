#pragma once
// The Inventory rules (stacking, all-or-nothing adds and removes) applied to a creature's
// own synchronised inventory: each slot the rules write goes back at once through the
// creature's list operation, so every changed slot becomes one list change. Build one per
// operation; it copies the list when built. Main loop only.
#include "world/creatures/Entity.hpp"
#include "world/items/Inventory.hpp"

namespace zarvo {

class InventoryEdit {
public:
    explicit InventoryEdit(Entity& owner) {
        inventory_.Assign(owner.inventory());
        inventory_.SetOnChanged([this, &owner](std::size_t index) { owner.InventorySet(index, inventory_[index]); });
    }
    InventoryEdit(const InventoryEdit&) = delete;
    InventoryEdit& operator=(const InventoryEdit&) = delete;

    Inventory& operator*() { return inventory_; }
    Inventory* operator->() { return &inventory_; }

private:
    Inventory inventory_;
};

}  // namespace zarvo
