// The frame of multiplayer-layer messages: byte fixtures, several frames in one payload,
// and every malformed split refused as a whole.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/Hex.hpp"
#include "engine/net/MessageFrame.hpp"

namespace engine::net {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Fixtures are written as spaced byte pairs, so the spaces go before decoding. What is left must
// be valid hex, because the decoded result is dereferenced without a check.
Bytes FromHex(std::string hex) {
    std::erase(hex, ' ');
    return *engine::Hex::Decode(hex);
}

TEST(MessageFrameTest, FramesHaveTheirLengthTypeAndPayload) {
    struct Case {
        const char* what;
        std::uint16_t type;
        std::string payload;
        std::string frame;
    };
    // Both header fields are two bytes, low byte first, and the length counts the payload alone.
    // Type 3000 is 0x0BB8 and so appears as B8 0B; its one payload byte gives the length 01 00.
    const Case cases[] = {
        {"a command on object 7", 5, "FB 6B 77 DE 59 07 03", "07 00 05 00 FB 6B 77 DE 59 07 03"},
        {"an empty payload", 8, "", "00 00 08 00"},
        {"the access message type", 3000, "AA", "01 00 B8 0B AA"},
    };
    for (const auto& c : cases) {
        const auto frame = MessageFrame::Pack(c.type, FromHex(c.payload));
        ASSERT_TRUE(frame) << c.what;
        EXPECT_EQ(*frame, FromHex(c.frame)) << c.what;
        const auto split = MessageFrame::Split(*frame);
        ASSERT_TRUE(split && split->size() == 1) << c.what;
        EXPECT_EQ((*split)[0].type, c.type) << c.what;
        EXPECT_EQ(Bytes((*split)[0].payload.begin(), (*split)[0].payload.end()), FromHex(c.payload)) << c.what;
    }
}

TEST(MessageFrameTest, APayloadHoldsSeveralFramesInOrder) {
    Bytes payload;
    ASSERT_TRUE(MessageFrame::Append(payload, 2, Bytes{1, 2}));
    // The frame in the middle is a bare header. Splitting must step over it and still find the
    // third frame.
    ASSERT_TRUE(MessageFrame::Append(payload, 9, Bytes{}));
    ASSERT_TRUE(MessageFrame::Append(payload, 5, Bytes{3}));
    const auto split = MessageFrame::Split(payload);
    ASSERT_TRUE(split);
    ASSERT_EQ(split->size(), 3u);
    EXPECT_EQ((*split)[0].type, 2);
    EXPECT_EQ((*split)[1].payload.size(), 0u);
    EXPECT_EQ((*split)[2].payload[0], 3);
}

TEST(MessageFrameTest, EveryCutOfAPayloadIsRefusedWhole) {
    Bytes payload;
    MessageFrame::Append(payload, 2, Bytes{1, 2, 3});
    MessageFrame::Append(payload, 5, Bytes{4, 5});
    // The first frame takes 4 + 3 = 7 bytes and the second 4 + 2 = 6, so the cuts run from 1 to
    // 12. Cuts 8 to 12 hold a complete first frame and part of the second, and must still give no
    // frames at all.
    for (std::size_t cut = 1; cut < payload.size(); ++cut) {
        if (cut == 7) continue;  // the first frame ends here: a whole frame on its own
        EXPECT_FALSE(MessageFrame::Split({payload.data(), cut})) << "cut at " << cut;
    }
    EXPECT_TRUE(MessageFrame::Split({payload.data(), 7}));
}

TEST(MessageFrameTest, APayloadAboveTheLimitIsNotFramed) {
    const Bytes big(MessageFrame::MaxPayloadBytes + 1, 0);
    // One byte stands in the buffer beforehand, so that a refused Append can be seen to leave
    // earlier content as it was, with no header half written.
    Bytes out{9};
    EXPECT_FALSE(MessageFrame::Append(out, 2, big));
    EXPECT_EQ(out, Bytes{9});
    EXPECT_FALSE(MessageFrame::Pack(2, big));
    // The limit itself is still allowed; one byte more is the first size refused.
    EXPECT_TRUE(MessageFrame::Pack(2, Bytes(MessageFrame::MaxPayloadBytes, 0)));
}

}  // namespace
}  // namespace engine::net
