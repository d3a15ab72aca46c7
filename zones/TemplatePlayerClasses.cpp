/*
 * Builds a class's starting character straight from the JSON of its template, without creating a
 * game object. PlayerFields finds the Player component's fields, the small readers take a value or
 * a fallback, and AddDefault fills inventory and equipment. Level is settled first because health
 * and mana are computed from it.
 */
#include "zones/TemplatePlayerClasses.hpp"

#include <algorithm>
#include <cstdint>

#include "engine/core/SceneReader.hpp"
#include "engine/resources/JsonResources.hpp"
#include "world/LevelBased.hpp"
#include "world/content/GameConfig.hpp"
#include "world/items/ScriptableItem.hpp"

namespace zarvo {
namespace {

using nlohmann::json;

// The fields of the template's "Player" component; an empty object when it has none.
json PlayerFields(const std::string& templateName) {
    const auto root = engine::JsonResources::Read(engine::SceneReader::TemplatePath(templateName));
    // The null JSON value returned here behaves like an object without fields, since find on it
    // gives end, so callers need no separate test.
    if (!root || !root->is_object() || !root->contains("components") || !(*root)["components"].is_array()) return {};
    for (const auto& component : (*root)["components"])
        if (component.is_object() && component.value("type", std::string()) == "Player")
            return component.contains("fields") && component["fields"].is_object() ? component["fields"]
                                                                                   : json::object();
    return {};
}

std::int32_t IntField(const json& fields, const char* name, std::int32_t fallback) {
    const auto it = fields.find(name);
    // Only whole JSON numbers count: 3 is taken, while 3.0 or "3" gives the fallback.
    return it != fields.end() && it->is_number_integer() ? it->get<std::int32_t>() : fallback;
}

LevelBasedInt LevelField(const json& fields, const char* name, LevelBasedInt fallback) {
    const auto it = fields.find(name);
    // The pair is taken whole or not at all: [100, 20] gives base 100 and bonus 20, while [100] or
    // [100, 2.5] gives the complete fallback.
    if (it == fields.end() || !it->is_array() || it->size() != 2 || !(*it)[0].is_number_integer() ||
        !(*it)[1].is_number_integer())
        return fallback;
    return {(*it)[0].get<std::int32_t>(), (*it)[1].get<std::int32_t>()};
}

// One new item of a default template in a slot, when the template is loaded.
void AddDefault(std::vector<CharacterItem>& slots, std::int32_t slot, const json& name) {
    // An empty name stands for an empty slot and is skipped without a log entry.
    if (!name.is_string() || name.get<std::string>().empty()) return;
    if (!ScriptableItem::dict().Require(name.get<std::string>(), "player class default item")) return;
    CharacterItem item;
    item.slot = slot;
    item.name = name.get<std::string>();
    item.amount = 1;
    slots.push_back(std::move(item));
}

}  // namespace

std::string TemplatePlayerClasses::ClassIcon(const std::string& className) {
    const json fields = PlayerFields(className);
    const auto it = fields.find("classIcon");
    return it != fields.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::optional<CharacterData> TemplatePlayerClasses::NewCharacter(const std::string& className) const {
    const GameConfig* config = GameConfig::Instance();
    if (config == nullptr) return std::nullopt;
    const auto classes = config->GetPlayerClasses();
    // Only configured classes pass, so here an unlisted name is never turned into a template path.
    if (std::find(classes.begin(), classes.end(), className) == classes.end()) return std::nullopt;
    const json fields = PlayerFields(className);
    CharacterData character;
    character.className = className;
    character.level = std::max(1, IntField(fields, "level", 1));
    character.health = LevelField(fields, "_healthMax", {100, 0}).Get(character.level);
    character.mana = LevelField(fields, "_manaMax", {100, 0}).Get(character.level);
    // A negative size becomes 0 and so gives no items.
    const std::int32_t inventorySize = std::max(0, IntField(fields, "inventorySize", 30));
    // An item's slot is its position in the list, so ["A", "", "B"] fills slots 0 and 2. Names
    // beyond the inventory size are ignored: with 30 slots, a 31st name is not read.
    if (const auto items = fields.find("defaultItems"); items != fields.end() && items->is_array())
        for (std::int32_t slot = 0; slot < inventorySize && slot < static_cast<std::int32_t>(items->size()); ++slot)
            AddDefault(character.inventory, slot, (*items)[static_cast<std::size_t>(slot)]);
    // Slots are counted over all entries, including those without a default item, so each item
    // keeps the index of its own equipment entry.
    if (const auto info = fields.find("equipmentInfo"); info != fields.end() && info->is_array())
        for (std::size_t slot = 0; slot < info->size(); ++slot)
            if ((*info)[slot].is_object() && (*info)[slot].contains("defaultItem"))
                AddDefault(character.equipment, static_cast<std::int32_t>(slot), (*info)[slot]["defaultItem"]);
    return character;
}

}  // namespace zarvo
