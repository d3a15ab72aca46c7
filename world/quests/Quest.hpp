#pragma once
// A quest a player has accepted: its template (by the stable hash of the name), the kills
// counted so far and whether the reward was handed out. A hash that names no loaded quest
// reads as "no template" (logged once): empty texts and zero amounts.
#include <cstdint>
#include <string>

namespace zarvo {

class ScriptableQuest;

struct Quest {
    std::int32_t hash = 0;
    std::int32_t killed = 0;
    bool completed = false;

    Quest() = default;
    Quest(std::int32_t hash_, std::int32_t killed_, bool completed_)
        : hash(hash_), killed(killed_), completed(completed_) {}
    explicit Quest(const ScriptableQuest& data);

    const ScriptableQuest* data() const;
    std::string name() const;
    std::int32_t requiredLevel() const;
    // The predecessor's name, "" for none.
    std::string predecessor() const;
    std::int64_t rewardGold() const;
    std::int64_t rewardExperience() const;
    std::string rewardItem() const;
    std::string killTarget() const;
    std::int32_t killAmount() const;
    std::string gatherItem() const;
    std::int32_t gatherAmount() const;

    // Enough kills and `gathered` (the gather items the player holds) enough; false without
    // a template.
    bool IsFulfilled(std::int32_t gathered) const;
    std::string ToolTip(std::int32_t gathered) const;

    bool operator==(const Quest&) const = default;

    template <class Stream>
    void Serialize(Stream& s) {
        s.Int(hash);
        s.Int(killed);
        s.Bool(completed);
    }
};

}  // namespace zarvo
