// Multiplayer-layer messages in framework frames: the body bytes in the layer's encodings,
// a request and its answer carrying them through a peer, lists, and malformed bodies.
#include "framework/messages/NetMessage.hpp"

#include <gtest/gtest.h>

#include "framework/hub/KelCreate.hpp"
#include "framework/hub/QzHelper.hpp"
#include "framework/loop/STimer.hpp"
#include "framework/messages/MessageHelper.hpp"
#include "tests/framework/ByteFixtures.hpp"
#include "tests/framework/LoopbackPeer.hpp"

namespace zarvo {
namespace {

using test::Hex;
using test::ToHex;

// A layer message as the game writes them: one declaration for both directions.
struct Access {
    std::int32_t id = 0;
    std::string token;
    float delay = 0;
    template <class S>
    void Serialize(S& s) {
        s.Int(id);
        s.Text(token);
        s.Float(delay);
    }
    bool operator==(const Access&) const = default;
};

class NetMessageTest : public ::testing::Test {
protected:
    void SetUp() override { STimer::ResetForTests(); }
    void TearDown() override { STimer::ResetForTests(); }
};

TEST_F(NetMessageTest, TheBodyIsWrittenInTheLayersEncodings) {
    const Access access{300, "가", 1.0f};
    const auto message = MessageHelper::Create(3000, access);
    // Packed 300 = F1 3C, the text's u16 LE count, the float little-endian.
    EXPECT_EQ(ToHex(message->Data()), "F1 3C 03 00 EA B0 80 00 00 80 3F");
    EXPECT_EQ(ToHex(KelCreate{}.Message(3000, access)->Data()), ToHex(message->Data()));
    EXPECT_EQ(NetMessage::Read<Access>(message->Data()), access);

    const std::string tooLong(32768, 'a');
    EXPECT_THROW(MessageHelper::Create(3000, Access{1, tooLong, 0}), engine::NetEncodingError);
}

TEST_F(NetMessageTest, ARequestAndItsAnswerCarryLayerMessages) {
    auto [client, server] = test::LoopbackPeer::CreatePair();
    Access received, answered;
    server->MessageReceived().Subscribe([&](const std::shared_ptr<IIncommingMessage>& message) {
        received = message->Deserialize<Access>();
        message->Respond(Access{received.id + 1, "ok", 2.5f}, ResponseStatus::Success);
    });
    ResponseStatus status = ResponseStatus::Default;
    client->SendMessage(3000, Access{7, "token", 0.5f}, [&](ResponseStatus s, std::shared_ptr<IIncommingMessage> m) {
        status = s;
        if (m) answered = m->Deserialize<Access>();
    });
    test::LoopbackPeer::Pump(*client, *server);
    EXPECT_EQ(received, (Access{7, "token", 0.5f}));
    EXPECT_EQ(status, ResponseStatus::Success);
    EXPECT_EQ(answered, (Access{8, "ok", 2.5f}));
}

TEST_F(NetMessageTest, ListsAndMalformedBodies) {
    // A 4-byte little-endian count, then the messages.
    const auto list = NetMessage::ReadList<Access>(Hex("02 00 00 00  01 00 00 00 00 00 00  02 01 00 61 00 00 20 41"));
    EXPECT_EQ(list, (std::vector<Access>{{1, "", 0}, {2, "a", 10}}));

    const char* malformed[] = {
        "01 00 00 00",                          // a count with no message
        "FF FF FF FF 00",                       // a negative count
        "FF FF FF 7F 00 00 00 00 00 00 00",     // a count far above the bytes
        "01 00 00 00 01 00 00 00 00 00 00 09",  // a byte left over
    };
    for (const char* bytes : malformed)
        EXPECT_THROW(NetMessage::ReadList<Access>(Hex(bytes)), engine::NetEncodingError) << bytes;
    EXPECT_THROW(NetMessage::Read<Access>(Hex("F9 00")), engine::NetEncodingError) << "a packed prefix cut short";
    EXPECT_THROW(NetMessage::Read<Access>(Hex("01 05 00 61")), engine::NetEncodingError) << "a text cut short";
}

TEST_F(NetMessageTest, TheDefaultConnectionConfigIsReliableSequencedThenUnreliable) {
    using engine::net::ChannelKind;
    EXPECT_EQ(QzHelper::CreateDefaultConnectionConfig().channels,
              (std::vector<ChannelKind>{ChannelKind::ReliableSequenced, ChannelKind::UnreliableFragmented}));
}

}  // namespace
}  // namespace zarvo
