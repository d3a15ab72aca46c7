#pragma once
// An item template that can be used from the inventory. TryUse is the one entry point: it
// checks the user's state, the slot index, that the slot holds this template and a positive
// amount, and CanUse, before the kind's Use runs on the server. OnUsed runs on each client
// that learns of the use; every kind leaves it empty.
#include <cstdint>

#include "world/items/ScriptableItem.hpp"

namespace zarvo {

class IItemUser;

class UsableItem : public ScriptableItem {
public:
    std::int32_t minLevel = 0;

    // The user's level is at least minLevel.
    virtual bool CanUse(IItemUser& user, std::int32_t inventoryIndex) const;
    // True when the item was used.
    bool TryUse(IItemUser& user, std::int32_t inventoryIndex) const;
    virtual void OnUsed(IItemUser&) const {}

    std::string ToolTip() const override;  // adds "{MINLEVEL}"
    void Read(TemplateFields& fields) override;

protected:
    virtual void Use(IItemUser& user, std::int32_t inventoryIndex) const = 0;
    // Lowers the slot's amount by one and writes it back.
    static void UseUpOne(IItemUser& user, std::int32_t inventoryIndex);
};

}  // namespace zarvo
