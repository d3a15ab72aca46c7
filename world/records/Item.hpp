#pragma once
// The item and item-slot records as the creature model uses them (loot and the ground
// drops): the template by hash, the magic id (-1 for none) and an amount per slot. Item
// templates carry the kind that decides which ground object shows them.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace zarvo {

enum class ItemKind { Plain, Equipment, Potion };

struct ScriptableItem {
    std::string name;
    ItemKind kind = ItemKind::Plain;
    bool hasMagic = false;
    std::int32_t maxStack = 1;

    std::int32_t Hash() const;

    static const ScriptableItem* Find(std::int32_t hash);
    static const ScriptableItem* FindByName(std::string_view name);
    // False (and an error line naming both) when the hash is taken by another template.
    static bool Register(std::unique_ptr<ScriptableItem> item, std::string* error = nullptr);
    static void ClearAll();
};

struct Item {
    std::int32_t hash = 0;
    std::int32_t magic_id = -1;

    Item() = default;
    explicit Item(const ScriptableItem& data) : hash(data.Hash()) {}

    const ScriptableItem* data() const { return ScriptableItem::Find(hash); }
    std::string name() const { return data() ? data()->name : std::string(); }

    bool operator==(const Item&) const = default;
};

struct ItemSlot {
    Item item;
    std::int32_t amount = 0;

    bool operator==(const ItemSlot&) const = default;
};

}  // namespace zarvo
