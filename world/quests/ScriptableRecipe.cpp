/*
 * Matches a set of items against crafting recipes and loads those recipes. FirstCraftableWith
 * walks the dictionary and asks CanCraftWith of each recipe until one accepts. Read takes the
 * fields as authored, and Validate then brings the ingredient list to its fixed length.
 */
#include "world/quests/ScriptableRecipe.hpp"

#include <algorithm>
#include <optional>

#include "framework/logging/Logs.hpp"
#include "world/content/TemplateFields.hpp"
#include "world/items/ScriptableItem.hpp"

namespace zarvo {

const ScriptableItem* ScriptableRecipe::Result() const {
    return result.empty() ? nullptr : ScriptableItem::dict().Require(result, "Recipe " + name + " result");
}

// When two recipes accept the same items, the earlier one hides the later.
const ScriptableRecipe* ScriptableRecipe::FirstCraftableWith(const std::vector<std::string>& items) {
    for (const ScriptableRecipe* recipe : dict().All())
        if (recipe->CanCraftWith(items)) return recipe;
    return nullptr;
}

bool ScriptableRecipe::CanCraftWith(const std::vector<std::string>& items) const {
    // Without this check a blank recipe would match an empty item list, since nothing would be
    // missing or left over.
    if (std::all_of(ingredients.begin(), ingredients.end(), [](const std::string& i) { return i.empty(); }))
        return false;
    // Each ingredient uses up one entry of this copy. For ingredients A, A, B, the items B, A, A
    // leave nothing and match; A, B fails at the second A; A, A, B, C leaves C and is refused.
    std::vector<std::string> left = items;
    for (const auto& ingredient : ingredients) {
        if (ingredient.empty()) continue;
        auto it = std::find(left.begin(), left.end(), ingredient);
        if (it == left.end()) return false;
        left.erase(it);
    }
    return left.empty();
}

void ScriptableRecipe::Read(TemplateFields& f) {
    f.Texts("ingredients", ingredients);
    f.Text("result", result);
}

void ScriptableRecipe::Validate() {
    if (ingredients.size() > recipeSize)
        Logs::Warn("Recipe " + name + ": ingredients after the " + std::to_string(recipeSize) + "th are left out");
    // Cuts and pads alike: of seven ingredients the last is dropped, while two are followed by
    // four empty entries, which CanCraftWith skips.
    ingredients.resize(recipeSize);
}

TemplateDictionary<ScriptableRecipe> ScriptableRecipe::LoadFrom(std::string_view folder) {
    return TemplateDictionary<ScriptableRecipe>(
        TemplateCatalog::Load(folder, TemplateCatalog::Key::Name, [](std::string_view type) {
            return type == "ScriptableRecipe" ? std::make_unique<ScriptableRecipe>() : nullptr;
        }));
}

const TemplateDictionary<ScriptableRecipe>& ScriptableRecipe::dict() {
    return TemplateDictionary<ScriptableRecipe>::Process([] { return LoadFrom(Folder); });
}

void ScriptableRecipe::SetDict(TemplateDictionary<ScriptableRecipe> dictionary) {
    TemplateDictionary<ScriptableRecipe>::SetProcess(std::move(dictionary));
}

}  // namespace zarvo
