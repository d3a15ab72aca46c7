// The game's messages and op codes on the wire: byte fixtures of every message, one request
// frame, the table's rows, and malformed bodies refused before anything reads them.
#include "zones/GameMessages.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "framework/messages/Message.hpp"
#include "tests/framework/ByteFixtures.hpp"
#include "zones/GameOpCodes.hpp"

namespace zarvo::test {
namespace {

// Pins down the byte layout of the game's messages, so that a change to an encoder, a decoder or
// the op-code table shows up as a failing test. Literal hex checks the encoders, a round trip and
// broken bodies check the decoders, and the table is compared both with fixed values and with the
// protocol page. In message bodies, a text is a two-byte length, low byte first, followed by its
// UTF-8 bytes, and a list starts with a count of the same form.
TEST(GameMessagesTest, ByteFixtures) {
    // In "list", 00 00 is the empty selection, 01 00 the count, then 02 00 "Al" and 07 00
    // "Warrior". Lengths count bytes, not characters: the two syllables in "create" give 06 00. A
    // bare string, as in "enter", has no length in front.
    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
        const char* hex;
    } cases[] = {
        {"delete", EncodeGameBody(CharacterDeletePacket{"", "abc"}), "00 00 03 00 61 62 63"},
        {"empty list", EncodeGameBody(CharactersRespondPacket{"Hero", {}}), "04 00 48 65 72 6F 00 00"},
        {"list", EncodeGameBody(CharactersRespondPacket{"", {{"Al", "Warrior"}}}),
         "00 00 01 00 02 00 41 6C 07 00 57 61 72 72 69 6F 72"},
        {"create", EncodeGameBody(CharacterCreatePacket{"Archer", "용사"}),
         "06 00 41 72 63 68 65 72 06 00 EC 9A A9 EC 82 AC"},
        {"teleport", EncodeGameBody(TeleportRequestPacket{"abc", "Field"}), "03 00 61 62 63 05 00 46 69 65 6C 64"},
        {"select", NetMessage::ToBytes(CharacterSelectMsg{"abc"}), "03 00 61 62 63"},
        {"enter", EncodeGameBody(std::string("Hero")), "48 65 72 6F"},
        {"nothing", EncodeGameBody(NoBody{}), ""},
    };
    for (const auto& c : cases) EXPECT_EQ(ToHex(c.bytes), c.hex) << c.name;
}

TEST(GameMessagesTest, MessagesReadBackAndMalformedBodiesAreRefused) {
    const CharactersRespondPacket list{"Hero", {{"Hero", "Warrior"}, {"궁수", "Archer"}}};
    const auto back = DecodeGameBody<CharactersRespondPacket>(EncodeGameBody(list));
    EXPECT_EQ(back.SelectedCharacterId, "Hero");
    ASSERT_EQ(back.Characters.size(), 2u);
    EXPECT_EQ(back.Characters[1].Name, "궁수");
    EXPECT_EQ(back.Characters[1].Class, "Archer");

    // Each decode sits in a lambda so that it runs inside EXPECT_ANY_THROW and not while the table
    // is built. "count beyond the body" claims 65535 entries with one byte left. "bytes left over"
    // holds two empty texts in four bytes, and the unread fifth is enough to refuse it.
    const struct {
        const char* name;
        std::function<void()> read;
    } malformed[] = {
        {"text longer than the body", [] { DecodeGameBody<CharacterDeletePacket>(Hex("00 00 09 00 61 62")); }},
        {"second text missing", [] { DecodeGameBody<TeleportRequestPacket>(Hex("03 00 61 62 63")); }},
        {"count beyond the body", [] { DecodeGameBody<CharactersRespondPacket>(Hex("00 00 FF FF 00")); }},
        {"bytes left over", [] { DecodeGameBody<CharacterCreatePacket>(Hex("00 00 00 00 00")); }},
        {"short access packet", [] { DecodeGameBody<RoomAccessPacket>(Hex("00 05 61")); }},
    };
    for (const auto& c : malformed) EXPECT_ANY_THROW(c.read()) << c.name;
}

TEST(GameMessagesTest, TheTableHoldsEveryOpCodeOnceWithItsForms) {
    // Seven rows numbered without gaps run from 1001 to 1007, which makes 1008 the first code the
    // lookup must miss.
    ASSERT_EQ(kGameOpCodeTable.size(), 7u);
    for (std::size_t i = 0; i < kGameOpCodeTable.size(); ++i)
        EXPECT_EQ(kGameOpCodeTable[i].code, 1001 + static_cast<int>(i));
    const auto* teleport = FindGameOpCode(GameOpCodes::TeleportRequest);
    ASSERT_NE(teleport, nullptr);
    EXPECT_EQ(teleport->name, "TeleportRequest");
    EXPECT_EQ(teleport->request, GameBody::Message);
    EXPECT_EQ(teleport->answer, GameBody::Packet);
    EXPECT_EQ(FindGameOpCode(GameOpCodes::EnterMapRequest)->request, GameBody::Text);
    EXPECT_EQ(FindGameOpCode(GameOpCodes::PlayerDeleteCharacter)->answer, GameBody::Text);
    EXPECT_EQ(FindGameOpCode(1008), nullptr);
    // Property codes and message ids are numbered separately from op codes, so 1001 may appear in
    // each.
    EXPECT_EQ(GamePropCodes::MapAccess, 1001);
    EXPECT_EQ(CharacterSelectMsg::MsgId, 1001);
}

TEST(GameMessagesTest, TheProtocolPageListsTheTable) {
    // Binary mode keeps line endings as they are, so the page must use plain newlines to match. A
    // file that cannot be opened leaves the text empty and fails at the marker checks.
    std::ifstream file(ZARVO_SOURCE_DIR "/docs/protocol.md", std::ios::binary);
    std::stringstream page;
    page << file.rdbuf();
    std::string table = "| code | name | request | answer |\n|---|---|---|---|\n";
    // Rows are built in table order, so the page must list them in that order too.
    for (const auto& row : kGameOpCodeTable)
        table += "| " + std::to_string(row.code) + " | `" + std::string(row.name) + "` | " +
                 std::string(GameBodyName(row.request)) + " | " + std::string(GameBodyName(row.answer)) + " |\n";
    const std::string text = page.str();
    const std::string begin = "<!-- game op-code table: begin -->\n", end = "<!-- game op-code table: end -->";
    const auto from = text.find(begin), to = text.find(end);
    ASSERT_NE(from, std::string::npos);
    ASSERT_NE(to, std::string::npos);
    // Compares only what lies between the markers, and on failure prints the block the page should
    // contain.
    EXPECT_EQ(text.substr(from + begin.size(), to - from - begin.size()), table) << table;
}

TEST(GameMessagesTest, TheAccessRequestFrame) {
    Message message(GameOpCodes::GetCurrentMapAccess, EncodeGameBody(NoBody{}));
    message.SetAckRequestId(7);
    // The code 1002 appears as 03 EA, high byte first, unlike the lengths inside bodies. The
    // request id 7 closes the frame because the body is empty.
    EXPECT_EQ(ToHex(message.ToBytes()), "01 03 EA 00 00 00 00 00 00 00 07");
}

}  // namespace
}  // namespace zarvo::test
