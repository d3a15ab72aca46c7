/*
 * Fills quest templates from their named fields and gives access to the dictionary that holds
 * them. LoadFrom only builds and returns a dictionary; dict passes it as the loader for the
 * process's one, and SetDict installs a ready one instead. Links to other templates are stored as
 * names and resolved on each call, so they follow the dictionary in force.
 */
#include "world/quests/ScriptableQuest.hpp"

#include <optional>

#include "world/content/TemplateFields.hpp"
#include "world/items/ScriptableItem.hpp"

namespace zarvo {

// The empty check comes first, so that a quest without a predecessor is not reported as a broken
// link. The text passed to Require says which quest holds the name.
const ScriptableQuest* ScriptableQuest::Predecessor() const {
    return predecessor.empty() ? nullptr : dict().Require(predecessor, "Quest " + name + " predecessor");
}
const ScriptableItem* ScriptableQuest::RewardItem() const {
    return rewardItem.empty() ? nullptr : ScriptableItem::dict().Require(rewardItem, "Quest " + name + " reward");
}
const ScriptableItem* ScriptableQuest::GatherItem() const {
    return gatherItem.empty() ? nullptr : ScriptableItem::dict().Require(gatherItem, "Quest " + name + " gather item");
}

// The quoted keys are the spelling used in the template data, so renaming one here loses that
// field from existing data.
void ScriptableQuest::Read(TemplateFields& f) {
    f.Text("toolTip", toolTip);
    f.Int("requiredLevel", requiredLevel);
    f.Text("predecessor", predecessor);
    f.Long("rewardGold", rewardGold);
    f.Long("rewardExperience", rewardExperience);
    f.Text("rewardItem", rewardItem);
    f.Text("killTarget", killTarget);
    f.Int("killAmount", killAmount);
    f.Text("gatherItem", gatherItem);
    f.Int("gatherAmount", gatherAmount);
}

// Keyed by hash because Quest::data looks templates up by the hash it stores.
TemplateDictionary<ScriptableQuest> ScriptableQuest::LoadFrom(std::string_view folder) {
    return TemplateDictionary<ScriptableQuest>(
        TemplateCatalog::Load(folder, TemplateCatalog::Key::Hash, [](std::string_view type) {
            // Another type name yields a null pointer instead of a quest.
            return type == "ScriptableQuest" ? std::make_unique<ScriptableQuest>() : nullptr;
        }));
}

const TemplateDictionary<ScriptableQuest>& ScriptableQuest::dict() {
    return TemplateDictionary<ScriptableQuest>::Process([] { return LoadFrom(Folder); });
}

void ScriptableQuest::SetDict(TemplateDictionary<ScriptableQuest> dictionary) {
    TemplateDictionary<ScriptableQuest>::SetProcess(std::move(dictionary));
}

}  // namespace zarvo
