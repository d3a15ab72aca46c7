/*
 * Checks the bytes an outgoing message is written as, and the helper calls that build its body
 * from different types. Numbers are written big-endian. The trailing ids are optional, and the two
 * lowest flag bits tell a reader which of them follow, so the writer derives those bits from the
 * ids actually set.
 */
#include "framework/messages/Message.hpp"

#include <gtest/gtest.h>

#include "framework/messages/MessageHelper.hpp"
#include "framework/packets/IntPairPacket.hpp"
#include "tests/framework/ByteFixtures.hpp"

namespace zarvo {
namespace {

using test::Bytes;
using test::ToHex;

// Flag 01 for the request id, 1002 = 03 EA, length 2, "ab" as 61 62, then the id 1.
TEST(MessageTest, RequestFrameOfOpCode1002) {
    Message m(1002, Bytes("ab"));
    m.SetAckRequestId(1);
    EXPECT_EQ(ToHex(m.ToBytes()), "01 03 EA 00 00 00 02 61 62 00 00 00 01");
}

TEST(MessageTest, FrameLayouts) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> data;
        // An empty id leaves out both its bytes and its flag bit. The status is written only
        // behind a response id.
        std::optional<std::int32_t> requestId, responseId;
        ResponseStatus status;
        const char* frame;
    };
    const Case cases[] = {
        {"op code alone", {}, {}, {}, ResponseStatus::Default, "00 00 07 00 00 00 00"},
        {"request with 4 bytes",
         {1, 2, 3, 4},
         9,
         {},
         ResponseStatus::Default,
         "01 00 07 00 00 00 04 01 02 03 04 00 00 00 09"},
        {"answer without data", {}, {}, 7, ResponseStatus::Success, "02 00 07 00 00 00 00 00 00 00 07 01"},
        {"both ids: request id first",
         {0xAA},
         3,
         4,
         ResponseStatus::Error,
         "03 00 07 00 00 00 01 AA 00 00 00 03 00 00 00 04 03"},
    };
    for (const auto& c : cases) {
        Message m(7, c.data);
        m.SetAckRequestId(c.requestId);
        m.SetAckResponseId(c.responseId);
        m.SetStatus(c.status);
        EXPECT_EQ(ToHex(m.ToBytes()), c.frame) << c.name;
    }
}

// The two low bits are recomputed and the others kept: F3 loses both and becomes F0, while 04 with
// a response id gains 02 and becomes 06. The status byte is written even when it was not set, as
// 00.
TEST(MessageTest, FlagBitsComeFromTheIdsNotFromTheCaller) {
    Message m(1);
    m.SetFlags(0xF3);  // claims both ids, carries neither
    EXPECT_EQ(ToHex(m.ToBytes()), "F0 00 01 00 00 00 00");
    m.SetFlags(0x04);
    m.SetAckResponseId(2);
    EXPECT_EQ(ToHex(m.ToBytes()), "06 00 01 00 00 00 00 00 00 00 02 00");
}

TEST(MessageTest, HelperFormsAndSignedOpCodes) {
    EXPECT_EQ(ToHex(MessageHelper::Create(-1)->ToBytes()), "00 FF FF 00 00 00 00");
    EXPECT_TRUE(MessageHelper::Create(5)->Data().empty());
    EXPECT_FALSE(MessageHelper::Create(5)->HasData());
    // Text goes in as its UTF-8 bytes with no length of its own: one character, three bytes here.
    EXPECT_EQ(ToHex(MessageHelper::Create(5, "상")->Data()), "EC 83 81");
    EXPECT_EQ(ToHex(MessageHelper::Create(5, std::int32_t{-2})->Data()), "FF FF FF FE");
    EXPECT_EQ(ToHex(MessageHelper::Create(5, std::vector<std::uint8_t>{9})->Data()), "09");
    IntPairPacket pair;
    pair.A = 1;
    pair.B = 2;
    EXPECT_EQ(ToHex(MessageHelper::Create(5, pair)->Data()), "00 00 00 01 00 00 00 02");
    auto m = MessageHelper::Create(5);
    // SetBinary returns the message itself, so calls can be chained, and it replaces the body.
    EXPECT_EQ(&m->SetBinary({1}), m.get());
    EXPECT_EQ(m->Data(), (std::vector<std::uint8_t>{1}));
}

}  // namespace
}  // namespace zarvo
