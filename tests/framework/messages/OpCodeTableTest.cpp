// The op-code table against the protocol page: the page's table is the code's table, row
// for row, and the page's frame description says what the writer does with the flag bits.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "framework/messages/KelOpCodes.hpp"
#include "framework/messages/Message.hpp"

namespace zarvo {
namespace {

std::string ProtocolPage() {
    std::ifstream file(ZARVO_SOURCE_DIR "/docs/protocol.md", std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The page's op-code table as the table makes it.
std::string RenderedTable() {
    std::string text = "| code | name | request | answer | body | sender needs |\n|---|---|---|---|---|---|\n";
    for (const OpCodeInfo& row : kKelOpCodeTable) {
        text += "| " + std::to_string(row.code) + " | `" + std::string(row.name) + "` | " +
                std::string(FormName(row.request)) + " | " + std::string(FormName(row.answer)) + " | " +
                (row.body == BodySeal::Sealed ? "sealed" : "plain") + " | " +
                (row.needs == OpCodeNeeds::Level ? "permission level" : "anyone") + " |\n";
    }
    return text;
}

TEST(OpCodeTableTest, TheProtocolPageListsTheTable) {
    const std::string page = ProtocolPage();
    const std::string begin = "<!-- op-code table: begin -->\n", end = "<!-- op-code table: end -->";
    const auto from = page.find(begin), to = page.find(end);
    ASSERT_NE(from, std::string::npos);
    ASSERT_NE(to, std::string::npos);
    const std::string section = page.substr(from + begin.size(), to - from - begin.size());
    EXPECT_EQ(section, RenderedTable()) << "Put this between the markers of docs/protocol.md:\n" << RenderedTable();
}

TEST(OpCodeTableTest, TheConstantsAndLookupsComeFromTheRows) {
    static_assert(KelOpCodes::LogIn == 32024 && KelOpCodes::UpdateClientProfile == 32071);
    static_assert(OpCodeRow<KelOpCodes::PasswordChange>().body == BodySeal::Sealed);
    EXPECT_EQ(FindOpCode(KelOpCodes::GetPeerAccountInfo)->name, "GetPeerAccountInfo");
    EXPECT_EQ(FindOpCode(KelOpCodes::GetPeerAccountInfo)->needs, OpCodeNeeds::Level);
    EXPECT_EQ(FindOpCode(32044), nullptr);  // a gap of the numbering
}

TEST(OpCodeTableTest, FlagBitsTwoToSevenPassThroughAsThePageSays) {
    EXPECT_NE(ProtocolPage().find("Bits 2-7 carry no meaning: a sender passes on whatever its caller set in them, "
                                  "and a receiver ignores them."),
              std::string::npos);
    Message message(1);
    message.SetFlags(0xFC);
    EXPECT_EQ(message.ToBytes().at(0), 0xFC);
}

}  // namespace
}  // namespace zarvo
