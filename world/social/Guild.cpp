/*
 * Decides who may do what in a guild, edits its member list and vets guild names. The permission
 * rules turn names into ranks through RankOf, so a requester who is not in the list is refused.
 * The editing methods check no rights themselves, so the matching rule has to be asked first. Name
 * checks need no guild: TrimName yields the bytes to store, while IsValidGuildName trims for
 * itself before it counts.
 */
#include "world/social/Guild.hpp"

#include <algorithm>
#include <cctype>

#include "world/Extensions.hpp"

namespace zarvo {
namespace {

bool IsForbidden(char16_t u) {
    if (u < 0x20 || (u >= 0x7F && u <= 0x9F)) return true;  // control characters (Cc)
    return std::u16string_view(u"~!#$%^&*()=+|\\/:;?<>'\"@ ").find(u) != std::u16string_view::npos;
}

// These are the same six blanks that TrimName looks for in UTF-8. Keep the two sets equal, or a
// name is judged on a different text than the one stored.
bool IsBlank(char16_t u) { return u == u' ' || u == u'\t' || u == u'\n' || u == u'\r' || u == 0x3000 || u == 0xA0; }

std::u16string_view TrimUnits(std::u16string_view units) {
    while (!units.empty() && IsBlank(units.front())) units.remove_prefix(1);
    while (!units.empty() && IsBlank(units.back())) units.remove_suffix(1);
    return units;
}

int Rank(GuildRank rank) { return static_cast<int>(rank); }

}  // namespace

std::int32_t Guild::GetMemberIndex(std::string_view memberName) const {
    if (!members) return -1;
    return Extensions::FindIndex(*members, [&](const GuildMember& m) { return m.name == memberName; });
}

std::optional<std::string> Guild::MasterName() const {
    if (!members) return std::string();
    for (const auto& m : *members)
        if (m.rank == GuildRank::Master) return m.name;
    return std::nullopt;
}

std::string Guild::TrimName(std::string_view guildName) {
    std::size_t start = 0, end = guildName.size();
    // Tells whether a blank starts at byte i and, if so, sets length to its size in bytes.
    auto blankAt = [&](std::size_t i, std::size_t& length) {
        const unsigned char c = static_cast<unsigned char>(guildName[i]);
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') return length = 1, true;
        if (guildName.substr(i, 3) == "\xE3\x80\x80") return length = 3, true;  // U+3000
        if (guildName.substr(i, 2) == "\xC2\xA0") return length = 2, true;      // U+00A0
        return false;
    };
    std::size_t length = 0;
    while (start < end && blankAt(start, length)) start += length;
    while (end > start) {
        bool trimmed = false;
        for (std::size_t n : {1u, 2u, 3u}) {
            // Going backwards, the size of the last blank is not known, so each size is tried. The
            // length test demands that the blank ends exactly at `end`: a closing U+3000 fails at
            // 1 and 2 bytes and is cut at 3.
            if (end - start >= n && blankAt(end - n, length) && length == n) {
                end -= n;
                trimmed = true;
                break;
            }
        }
        if (!trimmed) break;
    }
    return std::string(guildName.substr(start, end - start));
}

bool Guild::IsValidGuildName(std::string_view guildName) {
    const std::u16string all = Extensions::ToUtf16(guildName);
    const std::u16string_view units = TrimUnits(all);
    // The limits count UTF-16 units, so a character stored as a surrogate pair uses two of the 20.
    if (units.size() < static_cast<std::size_t>(NameMinUnits) || units.size() > static_cast<std::size_t>(NameMaxUnits))
        return false;
    return std::none_of(units.begin(), units.end(), IsForbidden);
}

bool Guild::IsReservedName(std::string_view guildName) {
    // This form of std::equal also compares the lengths: "GLOBAL" is reserved, "Globals" is not.
    return std::equal(guildName.begin(), guildName.end(), ReservedName.begin(), ReservedName.end(),
                      [](char a, char b) {
                          // std::tolower is undefined for negative values other than EOF, which
                          // UTF-8 bytes above 0x7F can be as plain char, hence the casts.
                          return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
                      });
}

// The list is created with the first member. A new entry starts online, and neither room nor a
// repeated name is checked here.
void Guild::AddMember(std::string name, std::int32_t level, GuildRank rank) {
    if (!members) members.emplace();
    members->push_back({std::move(name), level, true, rank});
}

void Guild::RemoveMember(std::string_view name) {
    if (!members) return;
    std::erase_if(*members, [&](const GuildMember& m) { return m.name == name; });
}

void Guild::SetOnline(std::string_view name, bool online) {
    const std::int32_t i = GetMemberIndex(name);
    if (i >= 0) (*members)[static_cast<std::size_t>(i)].online = online;
}

void Guild::PromoteMember(std::string_view name) {
    const std::int32_t i = GetMemberIndex(name);
    if (i >= 0 && (*members)[static_cast<std::size_t>(i)].rank == GuildRank::Member)
        (*members)[static_cast<std::size_t>(i)].rank = GuildRank::Vice;
}

void Guild::DemoteMember(std::string_view name) {
    const std::int32_t i = GetMemberIndex(name);
    if (i < 0) return;
    auto& rank = (*members)[static_cast<std::size_t>(i)].rank;
    // Goes down one step, Master (2) to Vice (1) or Vice to Member (0); a Member stays as it is.
    if (rank > GuildRank::Member) rank = static_cast<GuildRank>(Rank(rank) - 1);
}

std::optional<GuildRank> Guild::RankOf(std::string_view name) const {
    const std::int32_t i = GetMemberIndex(name);
    return i < 0 ? std::nullopt : std::optional<GuildRank>((*members)[static_cast<std::size_t>(i)].rank);
}

bool Guild::CanInvite(std::string_view requesterName, std::string_view targetName) const {
    const auto requester = RankOf(requesterName);
    // With 49 members there is room for one more, with 50 there is none.
    return requester && *requester >= InviteMinRank && requesterName != targetName && Count() < Capacity;
}

bool Guild::CanKick(std::string_view requesterName, std::string_view targetName) const {
    const auto requester = RankOf(requesterName);
    const auto target = RankOf(targetName);
    // The strict comparison protects equals: a Vice can kick a Member but not another Vice.
    return requester && target && *requester >= KickMinRank && *target != GuildRank::Master &&
           requesterName != targetName && *target < *requester;
}

bool Guild::CanPromote(std::string_view requesterName, std::string_view targetName) const {
    const auto requester = RankOf(requesterName);
    const auto target = RankOf(targetName);
    // The target's next rank must still be below the requester's: a Master (2) can raise a Member
    // (0 + 1 < 2) but not a Vice (1 + 1 = 2), so promotion never makes a second Master.
    return requester && target && *requester >= PromoteMinRank && requesterName != targetName &&
           Rank(*target) + 1 < Rank(*requester);
}

bool Guild::CanDemote(std::string_view requesterName, std::string_view targetName) const {
    const auto requester = RankOf(requesterName);
    const auto target = RankOf(targetName);
    return requester && target && *requester >= PromoteMinRank && *target > GuildRank::Member &&
           requesterName != targetName;
}

bool Guild::CanNotify(std::string_view requesterName) const {
    const auto requester = RankOf(requesterName);
    return requester && *requester >= NotifyMinRank;
}

// CanLeave refuses a Master, who can instead end the guild once every other member is gone.
bool Guild::CanTerminate(std::string_view requesterName) const {
    const auto requester = RankOf(requesterName);
    return requester && *requester == GuildRank::Master && Count() == 1;
}

bool Guild::CanLeave(std::string_view requesterName) const {
    const auto requester = RankOf(requesterName);
    return requester && *requester != GuildRank::Master;
}

}  // namespace zarvo
