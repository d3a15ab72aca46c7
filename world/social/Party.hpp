#pragma once
// A party as a plain value: its notice, member names (none while it has no members; the
// first is the leader) and what it shares. Copies are deep: whoever changes a party sends
// the new value to every present member.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zarvo {

struct Party {
    static constexpr std::int32_t Capacity = 8;
    static constexpr float BonusExperiencePerMember = 0.1f;

    std::string notice;
    std::optional<std::vector<std::string>> members;
    bool shareExperience = false;
    bool shareGold = false;
    bool everyoneCanInvite = false;

    std::int32_t GetMemberIndex(std::string_view memberName) const;
    // The first member, "" for none.
    std::string Leader() const { return members && !members->empty() ? members->front() : std::string(); }
    bool IsFull() const { return members && members->size() == static_cast<std::size_t>(Capacity); }
    void AddMember(std::string name);
    void RemoveMember(std::string_view name);
    bool CanInvite(std::string_view requesterName) const;

    bool operator==(const Party&) const = default;

    template <class Stream>
    void Serialize(Stream& s) {
        s.Text(notice);
        s.Array(members);
        s.Bool(shareExperience);
        s.Bool(shareGold);
        s.Bool(everyoneCanInvite);
    }
};

}  // namespace zarvo
