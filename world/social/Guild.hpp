#pragma once
// A guild as a plain value: its notice and member list (none while it has no members) with
// the rules of who may do what. Members are found by exact name; the rank of a name is that
// of its first entry. Copies are deep: whoever changes a guild sends the new value to every
// present member.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "world/social/GuildMember.hpp"

namespace zarvo {

struct Guild {
    static constexpr std::int32_t Capacity = 50;
    static constexpr std::int32_t NoticeMaxLength = 30;
    static constexpr float NoticeWaitSeconds = 5;
    static constexpr std::int64_t CreationPrice = 100;
    static constexpr std::int32_t NameMaxLength = 16;  // the name input's limit only
    static constexpr std::int32_t NameMinUnits = 3;
    static constexpr std::int32_t NameMaxUnits = 20;
    static constexpr GuildRank InviteMinRank = GuildRank::Vice;
    static constexpr GuildRank KickMinRank = GuildRank::Vice;
    static constexpr GuildRank PromoteMinRank = GuildRank::Master;
    static constexpr GuildRank NotifyMinRank = GuildRank::Vice;

    std::string notice;
    std::optional<std::vector<GuildMember>> members;

    std::int32_t GetMemberIndex(std::string_view memberName) const;
    // "" without a member list; none when no member is master.
    std::optional<std::string> MasterName() const;

    // The name with blanks around it removed, as it is to be stored.
    static std::string TrimName(std::string_view guildName);
    // After trimming: 3 to 20 UTF-16 units, no control character and none of
    // ~ ! # $ % ^ & * ( ) = + | \ / : ; ? < > ' " @ or a blank.
    static bool IsValidGuildName(std::string_view guildName);
    // The master chat's channel that every client joins. A guild's chat channel bears the
    // guild's name, so no guild may be founded under this one in any letter case.
    static constexpr std::string_view ReservedName = "Global";
    static bool IsReservedName(std::string_view guildName);

    void AddMember(std::string name, std::int32_t level, GuildRank rank);
    void RemoveMember(std::string_view name);
    void SetOnline(std::string_view name, bool online);
    void PromoteMember(std::string_view name);  // Member to Vice only
    void DemoteMember(std::string_view name);

    bool CanInvite(std::string_view requesterName, std::string_view targetName) const;
    bool CanKick(std::string_view requesterName, std::string_view targetName) const;
    bool CanPromote(std::string_view requesterName, std::string_view targetName) const;
    bool CanDemote(std::string_view requesterName, std::string_view targetName) const;
    bool CanNotify(std::string_view requesterName) const;
    bool CanTerminate(std::string_view requesterName) const;
    bool CanLeave(std::string_view requesterName) const;

    bool operator==(const Guild&) const = default;

    template <class Stream>
    void Serialize(Stream& s) {
        s.Text(notice);
        s.Array(members);
    }

private:
    std::optional<GuildRank> RankOf(std::string_view name) const;
    std::size_t Count() const { return members ? members->size() : 0; }
};

}  // namespace zarvo
