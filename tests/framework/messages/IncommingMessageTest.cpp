/*
 * Checks how a received message answers its sender and how its body is read. A message is built,
 * written to bytes and parsed back with a peer attached, so it carries the sender's request id as
 * a delivered one would. Respond sends a frame under that id through the peer, whose recorded
 * frames the tests compare; without an id it sends nothing. Reading a number or packet from too
 * few bytes throws.
 */
#include "framework/messages/IncommingMessage.hpp"

#include <gtest/gtest.h>

#include "framework/loop/STimer.hpp"
#include "framework/messages/Message.hpp"
#include "framework/messages/MessageHelper.hpp"
#include "framework/packets/IntPairPacket.hpp"
#include "framework/wire/SerializationError.hpp"
#include "tests/framework/ByteFixtures.hpp"
#include "tests/framework/LoopbackPeer.hpp"

namespace zarvo {
namespace {

using test::Bytes;
using test::Hex;
using test::LoopbackPeer;
using test::ToHex;

class IncommingMessageTest : public ::testing::Test {
protected:
    void SetUp() override { STimer::ResetForTests(); }
    void TearDown() override { STimer::ResetForTests(); }

    // A received message of op code 5 from `peer`, sent as request `requestId` (or not).
    std::shared_ptr<IIncommingMessage> Received(std::optional<std::int32_t> requestId,
                                                std::vector<std::uint8_t> data = {}) {
        Message m(5, std::move(data));
        // Goes out as the request id and comes back as AckResponseId. With nullopt the frame
        // carries no id, so the message expects no answer.
        m.SetAckRequestId(requestId);
        return MessageHelper::FromBytes(m.ToBytes(), 0, peer);
    }
    // Call only after something was sent: back() on an empty vector is undefined.
    std::string LastFrame() const { return ToHex(peer->sentFrames.back()); }

    std::shared_ptr<LoopbackPeer> peer = LoopbackPeer::CreatePair().first;
};

// Forms that do not bring their own message reuse op code 5; the frames end with response id 7 and
// the status byte. Answering does not use the request up: six calls send six frames.
TEST_F(IncommingMessageTest, EveryRespondFormAnswersUnderTheRequestIdReliably) {
    const auto m = Received(7);
    m->Respond("ok", ResponseStatus::Success);
    EXPECT_EQ(LastFrame(), "02 00 05 00 00 00 02 6F 6B 00 00 00 07 01");
    m->Respond(ResponseStatus::Unauthorized);
    EXPECT_EQ(LastFrame(), "02 00 05 00 00 00 00 00 00 00 07 04");
    m->Respond(std::int32_t{258}, ResponseStatus::Success);
    EXPECT_EQ(LastFrame(), "02 00 05 00 00 00 04 00 00 01 02 00 00 00 07 01");
    m->Respond(std::vector<std::uint8_t>{0xAB}, ResponseStatus::Error);
    EXPECT_EQ(LastFrame(), "02 00 05 00 00 00 01 AB 00 00 00 07 03");
    IntPairPacket pair;
    pair.A = -1;
    m->Respond(pair, ResponseStatus::Invalid);
    EXPECT_EQ(LastFrame(), "02 00 05 00 00 00 08 FF FF FF FF 00 00 00 00 00 00 00 07 05");
    // A ready-made message keeps its own op code 9. Respond writes the response id into the
    // caller's object, which is checked below.
    Message own(9, Bytes("z"));
    m->Respond(own, ResponseStatus::Failed);
    EXPECT_EQ(LastFrame(), "02 00 09 00 00 00 01 7A 00 00 00 07 06");
    EXPECT_EQ(own.AckResponseId(), 7);
    for (auto method : peer->sentMethods) EXPECT_EQ(method, DeliveryMethod::Reliable);
}

TEST_F(IncommingMessageTest, AMessageWhoseSenderExpectsNoAnswerIsNotAnswered) {
    const auto m = Received(std::nullopt);
    EXPECT_FALSE(m->IsExpectingResponse());
    m->Respond("ok", ResponseStatus::Success);
    m->Respond(ResponseStatus::Success);
    Message own(9);
    m->Respond(own, ResponseStatus::Success);
    EXPECT_TRUE(peer->sentFrames.empty());
}

TEST_F(IncommingMessageTest, BodyReaders) {
    const auto empty = Received(std::nullopt);
    EXPECT_EQ(empty->AsString(), "");
    // The default stands in for an empty body only; a body with text wins over it, as the next
    // check shows.
    EXPECT_EQ(empty->AsString("기본"), "기본");
    EXPECT_EQ(Received(std::nullopt, Bytes("마을"))->AsString("기본"), "마을");
    // AsInt takes the first four bytes, FF FF FF FE for -2, and ignores the fifth. Three bytes are
    // too few.
    EXPECT_EQ(Received(std::nullopt, Hex("FF FF FF FE 01"))->AsInt(), -2);
    EXPECT_THROW(Received(std::nullopt, Hex("00 00 01"))->AsInt(), SerializationError);

    IntPairPacket pair;
    Received(std::nullopt, Hex("00 00 00 03 00 00 00 04"))->Deserialize(pair);
    EXPECT_EQ(pair.A, 3);
    EXPECT_EQ(pair.B, 4);
    // Six bytes hold A but only half of B.
    EXPECT_THROW(Received(std::nullopt, Hex("00 00 00 03 00 00"))->Deserialize(pair), SerializationError);

    // A big-endian count of 1, then one pair of 5 and 6. The callable supplies the packet that an
    // element is read into.
    const auto list = Received(std::nullopt, Hex("00 00 00 01 00 00 00 05 00 00 00 06"))->DeserializeList([] {
        return IntPairPacket{};
    });
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].B, 6);
}

}  // namespace
}  // namespace zarvo
