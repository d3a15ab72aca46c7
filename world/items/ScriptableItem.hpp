#pragma once
// The item template base: prices, stack size, flags, tooltip and icon. Every item template
// of the content (each usable kind too) is in one dictionary keyed by the stable hash of its
// name, read from "templates/items" on first use and kept for the life of the process.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "world/Placeholders.hpp"
#include "world/content/ScriptableTemplate.hpp"
#include "world/content/TemplateCatalog.hpp"

namespace zarvo {

class ScriptableItem : public ScriptableTemplate {
public:
    static constexpr std::string_view Folder = "templates/items";

    std::int32_t maxStack = 1;
    std::int64_t buyPrice = 0;
    std::int64_t sellPrice = 0;
    std::int64_t itemMallPrice = 0;
    bool sellable = false;
    bool tradable = false;
    bool destroyable = false;
    std::string toolTip;
    std::string image;

    // "{NAME}", "{DESTROYABLE}", "{SELLABLE}", "{TRADABLE}" ("Yes"/"No"), "{BUYPRICE}",
    // "{SELLPRICE}"; each kind adds its own placeholders.
    virtual std::string ToolTip() const;

    // The translation keys whose word in a name makes an item of a kind.
    static constexpr std::string_view EnhancementStoneWord = "KANGHWA";
    static constexpr std::string_view TeleportScrollWord = "TELEPORT_SCROLL";
    static constexpr std::string_view HealingPotionWord = "HEALING_POTION";
    static constexpr std::string_view ManaPotionWord = "MANA_POTION";
    // Whether the name contains the translation of `key` (a key without one matches nothing).
    bool NameHasWord(std::string_view key) const;

    void Read(TemplateFields& fields) override;
    // A sell price above the buy price is lowered to it, with a warning.
    void Validate() override;

    // The process's dictionary, loaded on first use. A failed load is logged and leaves it
    // empty (every lookup none); WorldContent's start-up check reports it.
    static const TemplateDictionary<ScriptableItem>& dict();
    // Replaces the process's dictionary (tools and tests).
    static void SetDict(TemplateDictionary<ScriptableItem> dictionary);
    // A fresh template of the kind named in a file's "type": "ScriptableItem",
    // "EquipmentItem", "PotionItem", "PetItem", "MonsterScrollItem", "TransfortScrollItem".
    static std::unique_ptr<ScriptableTemplate> Make(std::string_view type);
    static TemplateDictionary<ScriptableItem> LoadFrom(std::string_view folder);
};

}  // namespace zarvo
