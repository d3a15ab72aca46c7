/*
 * Answers for a quest by looking its template up by hash on each call, so the record itself
 * carries only the hash and the progress. The single-field getters go through Of, apart from name,
 * while IsFulfilled and ToolTip fetch the template themselves and read several fields from it. The
 * count of gathered items is not stored here; the caller passes it in.
 */
#include "world/quests/Quest.hpp"

#include "world/Extensions.hpp"
#include "world/Placeholders.hpp"
#include "world/Utils.hpp"
#include "world/quests/ScriptableQuest.hpp"

namespace zarvo {

Quest::Quest(const ScriptableQuest& d) : hash(Extensions::GetStableHashCode(d.name)) {}

const ScriptableQuest* Quest::data() const { return ScriptableQuest::dict().Require(hash, "Quest"); }

namespace {
// Takes the field as a member pointer, so one null check serves all these getters. V{} is 0 for
// the amounts and an empty string for the texts.
template <class V>
V Of(const Quest& quest, V ScriptableQuest::*field) {
    const auto* d = quest.data();
    return d ? d->*field : V{};
}
}  // namespace

// The name is inherited, so its member pointer belongs to the base class and would not match the
// parameter of Of.
std::string Quest::name() const {
    const auto* d = data();
    return d ? d->name : std::string();
}
std::int32_t Quest::requiredLevel() const { return Of(*this, &ScriptableQuest::requiredLevel); }
std::string Quest::predecessor() const { return Of(*this, &ScriptableQuest::predecessor); }
std::int64_t Quest::rewardGold() const { return Of(*this, &ScriptableQuest::rewardGold); }
std::int64_t Quest::rewardExperience() const { return Of(*this, &ScriptableQuest::rewardExperience); }
std::string Quest::rewardItem() const { return Of(*this, &ScriptableQuest::rewardItem); }
std::string Quest::killTarget() const { return Of(*this, &ScriptableQuest::killTarget); }
std::int32_t Quest::killAmount() const { return Of(*this, &ScriptableQuest::killAmount); }
std::string Quest::gatherItem() const { return Of(*this, &ScriptableQuest::gatherItem); }
std::int32_t Quest::gatherAmount() const { return Of(*this, &ScriptableQuest::gatherAmount); }

// An amount of 0 is met from the start: with killAmount 5 and gatherAmount 0, five kills are
// enough and no item is needed. The completed flag is not consulted.
bool Quest::IsFulfilled(std::int32_t gathered) const {
    const auto* d = data();
    return d && killed >= d->killAmount && gathered >= d->gatherAmount;
}

std::string Quest::ToolTip(std::int32_t gathered) const {
    const auto* d = data();
    if (!d) return {};
    // A copy, so that the template keeps its placeholders for the next call.
    std::string tip = d->toolTip;
    ReplaceAll(tip, "{NAME}", d->name);
    ReplaceAll(tip, "{KILLTARGET}", d->killTarget);
    ReplaceAll(tip, "{KILLAMOUNT}", std::to_string(d->killAmount));
    ReplaceAll(tip, "{GATHERITEM}", d->gatherItem);
    ReplaceAll(tip, "{GATHERAMOUNT}", std::to_string(d->gatherAmount));
    ReplaceAll(tip, "{REWARDGOLD}", std::to_string(d->rewardGold));
    ReplaceAll(tip, "{REWARDEXPERIENCE}", std::to_string(d->rewardExperience));
    ReplaceAll(tip, "{REWARDITEM}", d->rewardItem);
    ReplaceAll(tip, "{KILLED}", std::to_string(killed));
    ReplaceAll(tip, "{GATHERED}", std::to_string(gathered));
    ReplaceAll(tip, "{STATUS}", IsFulfilled(gathered) ? "<i>Completed!</i>" : "");
    // Comes last, so what it calls receives the text with the placeholders above already filled
    // in.
    Utils::InvokeMany(const_cast<Quest*>(this), "ToolTip_", tip);
    return tip;
}

}  // namespace zarvo
