#pragma once
// A crafting recipe: exactly recipeSize ingredient item templates (each may be empty) and a
// result. Recipes are keyed by their name, not by hash, read from "templates/recipes" on
// first use; a shorter ingredient list is padded with empty entries and a longer one cut
// when it is read. Ingredients and result are item template names.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "world/content/ScriptableTemplate.hpp"
#include "world/content/TemplateCatalog.hpp"

namespace zarvo {

class ScriptableItem;

class ScriptableRecipe : public ScriptableTemplate {
public:
    static constexpr std::string_view Folder = "templates/recipes";
    static constexpr std::size_t recipeSize = 6;

    std::vector<std::string> ingredients = std::vector<std::string>(recipeSize);
    std::string result;

    const ScriptableItem* Result() const;
    // Whether `items` (item template names, in any order) are exactly the set ingredients as
    // a multiset: each as often as it is listed, nothing left over. A recipe without any
    // ingredient accepts nothing.
    bool CanCraftWith(const std::vector<std::string>& items) const;
    // The first recipe in load order that `items` make; none when no recipe does. Client
    // and server pick by the same rule, so both see the same recipe.
    static const ScriptableRecipe* FirstCraftableWith(const std::vector<std::string>& items);

    void Read(TemplateFields& fields) override;
    void Validate() override;

    static const TemplateDictionary<ScriptableRecipe>& dict();
    static void SetDict(TemplateDictionary<ScriptableRecipe> dictionary);
    static TemplateDictionary<ScriptableRecipe> LoadFrom(std::string_view folder);
};

}  // namespace zarvo
