#pragma once
// A member of a guild as the guild record carries it: name, level, online flag and rank.
#include <cstdint>
#include <string>

namespace zarvo {

enum class GuildRank : std::int32_t { Member = 0, Vice = 1, Master = 2 };

struct GuildMember {
    std::string name;
    std::int32_t level = 0;
    bool online = false;
    GuildRank rank = GuildRank::Member;

    bool operator==(const GuildMember&) const = default;

    template <class Stream>
    void Serialize(Stream& s) {
        s.Text(name);
        s.Int(level);
        s.Bool(online);
        s.Enum(rank);
    }
};

}  // namespace zarvo
