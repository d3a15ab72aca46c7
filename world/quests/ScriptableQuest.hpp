#pragma once
// A quest template: what to kill and gather, the reward, and the quest to complete first.
// All of them are in one dictionary keyed by the stable hash of the name, read from
// "templates/quests" on first use. Other templates are named: `predecessor` a quest,
// `rewardItem` and `gatherItem` item templates, `killTarget` a monster object template.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "world/content/ScriptableTemplate.hpp"
#include "world/content/TemplateCatalog.hpp"

namespace zarvo {

class ScriptableItem;

class ScriptableQuest : public ScriptableTemplate {
public:
    static constexpr std::string_view Folder = "templates/quests";

    std::string toolTip;
    std::int32_t requiredLevel = 0;
    std::string predecessor;
    std::int64_t rewardGold = 0;
    std::int64_t rewardExperience = 0;
    std::string rewardItem;
    std::string killTarget;
    std::int32_t killAmount = 0;
    std::string gatherItem;
    std::int32_t gatherAmount = 0;

    // The named templates; none when the name is empty or names nothing loaded (logged).
    const ScriptableQuest* Predecessor() const;
    const ScriptableItem* RewardItem() const;
    const ScriptableItem* GatherItem() const;

    void Read(TemplateFields& fields) override;

    static const TemplateDictionary<ScriptableQuest>& dict();
    static void SetDict(TemplateDictionary<ScriptableQuest> dictionary);
    static TemplateDictionary<ScriptableQuest> LoadFrom(std::string_view folder);
};

}  // namespace zarvo
