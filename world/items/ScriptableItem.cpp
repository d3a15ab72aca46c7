/*
 * Builds the process's item templates from content and holds what the item kinds share. On first
 * use dict runs LoadFrom, which hands Make to the catalog so that a type name becomes an object of
 * the right class. Read takes the common fields, and Validate corrects the prices. UsableItem
 * extends Read and ToolTip by calling the versions here first.
 */
#include "world/items/ScriptableItem.hpp"

#include <optional>

#include "framework/logging/Logs.hpp"
#include "world/content/TemplateFields.hpp"
#include "world/items/EquipmentItem.hpp"
#include "world/items/MonsterScrollItem.hpp"
#include "world/items/PetItem.hpp"
#include "world/items/PotionItem.hpp"
#include "world/items/TransfortScrollItem.hpp"
#include "world/tables/csLanguageTrans.hpp"

namespace zarvo {

std::string ScriptableItem::ToolTip() const {
    // Works on a copy, so the template keeps its placeholders. The name goes in first, so a later
    // placeholder spelled inside it is replaced too.
    std::string tip = toolTip;
    ReplaceAll(tip, "{NAME}", name);
    ReplaceAll(tip, "{DESTROYABLE}", destroyable ? "Yes" : "No");
    ReplaceAll(tip, "{SELLABLE}", sellable ? "Yes" : "No");
    ReplaceAll(tip, "{TRADABLE}", tradable ? "Yes" : "No");
    ReplaceAll(tip, "{BUYPRICE}", std::to_string(buyPrice));
    ReplaceAll(tip, "{SELLPRICE}", std::to_string(sellPrice));
    return tip;
}

void ScriptableItem::Read(TemplateFields& f) {
    f.Int("maxStack", maxStack);
    f.Long("buyPrice", buyPrice);
    f.Long("sellPrice", sellPrice);
    f.Long("itemMallPrice", itemMallPrice);
    f.Bool("sellable", sellable);
    f.Bool("tradable", tradable);
    f.Bool("destroyable", destroyable);
    f.Text("toolTip", toolTip);
    f.Text("image", image);
    // A stack size of 0 or less is reported as a content error; the value is not corrected here.
    if (maxStack < 1) f.Error("maxStack must be at least 1");
}

bool ScriptableItem::NameHasWord(std::string_view key) const {
    return csLanguageTrans::Shared().NameContains(name, key);
}

void ScriptableItem::Validate() {
    if (sellPrice > buyPrice) {
        // Logged before the assignment so that the line shows the old price: with buyPrice 10, a
        // sellPrice of 15 becomes 10.
        Logs::Warn("Item template " + name + ": sellPrice " + std::to_string(sellPrice) + " lowered to buyPrice " +
                   std::to_string(buyPrice));
        sellPrice = buyPrice;
    }
}

// Types match exactly, case included. A new kind needs a line here, or its type gives null;
// UsableItem has none because it is abstract.
std::unique_ptr<ScriptableTemplate> ScriptableItem::Make(std::string_view type) {
    if (type == "ScriptableItem") return std::make_unique<ScriptableItem>();
    if (type == "EquipmentItem") return std::make_unique<EquipmentItem>();
    if (type == "PotionItem") return std::make_unique<PotionItem>();
    if (type == "PetItem") return std::make_unique<PetItem>();
    if (type == "MonsterScrollItem") return std::make_unique<MonsterScrollItem>();
    if (type == "TransfortScrollItem") return std::make_unique<TransfortScrollItem>();
    return nullptr;
}

TemplateDictionary<ScriptableItem> ScriptableItem::LoadFrom(std::string_view folder) {
    return TemplateDictionary<ScriptableItem>(TemplateCatalog::Load(folder, TemplateCatalog::Key::Hash, Make));
}

const TemplateDictionary<ScriptableItem>& ScriptableItem::dict() {
    return TemplateDictionary<ScriptableItem>::Process([] { return LoadFrom(Folder); });
}

void ScriptableItem::SetDict(TemplateDictionary<ScriptableItem> dictionary) {
    TemplateDictionary<ScriptableItem>::SetProcess(std::move(dictionary));
}

}  // namespace zarvo
