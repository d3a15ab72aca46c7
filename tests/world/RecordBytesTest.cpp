// Wire forms of the skill, buff, quest, guild and party records, as byte fixtures, and their
// reading back.
#include <gtest/gtest.h>

#include "engine/net/NetStreams.hpp"
#include "tests/world/WorldTestSupport.hpp"
#include "world/quests/Quest.hpp"
#include "world/skills/Buff.hpp"
#include "world/skills/Skill.hpp"
#include "world/social/Guild.hpp"
#include "world/social/Party.hpp"

namespace zarvo {
namespace {

using worldtest::Hex;

// Checks both directions, so a record passed here must equal what its own bytes read back as.
template <class R>
void ExpectBytes(const R& record, const std::string& hex) {
    const auto bytes = engine::NetWrite(record);
    EXPECT_EQ(Hex(bytes), hex);
    EXPECT_EQ(engine::NetRead<R>(bytes), record);
}

// Integers are packed: 810 - 240 = 570 = 2 * 256 + 58 gives F3 3A, and -1 takes the prefix FB and
// four bytes. Floats are four little-endian bytes, so 1.5 is 00 00 C0 3F.
TEST(RecordBytes, SkillBuffAndQuest) {
    ExpectBytes(Skill{7, 1, 1.5f, 0, 0}, "07 01 00 00 C0 3F 00 00 00 00 00");
    ExpectBytes(Buff{810, 2, 70.0f}, "F3 3A 02 00 00 8C 42");
    ExpectBytes(Quest{7, 3, false}, "07 03 00");
    ExpectBytes(Quest{-1, 0, true}, "FB FF FF FF FF 00 01");
}

// Text has a two-byte length in front that counts UTF-8 bytes, so the single character "가" has
// length 3. A member list starts with a two-byte count.
TEST(RecordBytes, GuildMemberGuildAndParty) {
    const GuildMember member{"abc", 5, true, GuildRank::Master};
    const std::string memberHex = "03 00 61 62 63 05 01 02 00 00 00";
    ExpectBytes(member, memberHex);
    Guild guild;
    guild.notice = "hi";
    guild.members = std::vector<GuildMember>{member};
    ExpectBytes(guild, "02 00 68 69 01 00 " + memberHex);
    Party empty;
    empty.members = std::vector<std::string>{};
    // Compared in one direction only: a missing list and an empty one have the same bytes, and
    // those read back as the empty list.
    EXPECT_EQ(Hex(engine::NetWrite(Party{})), "00 00 00 00 00 00 00");  // no member list is written as none
    ExpectBytes(empty, "00 00 00 00 00 00 00");
    Party party;
    party.members = std::vector<std::string>{"가"};
    party.shareGold = true;
    ExpectBytes(party, "00 00 01 00 03 00 EA B0 80 00 01 00");
}

TEST(RecordBytes, AGuildWithoutMemberListReadsBackWithAnEmptyOne) {
    const auto read = engine::NetRead<Guild>(engine::NetWrite(Guild{}));
    ASSERT_TRUE(read.members.has_value());
    EXPECT_TRUE(read.members->empty());
    // An empty notice, then a count of 2 with a single byte left, too few for even one name
    // length.
    EXPECT_THROW(engine::NetRead<Guild>(std::vector<std::uint8_t>{0, 0, 2, 0, 0}), engine::NetEncodingError);
}

}  // namespace
}  // namespace zarvo
