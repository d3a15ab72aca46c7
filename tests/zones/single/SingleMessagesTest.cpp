// The single-server messages on the wire: each one's whole frame ([u16 LE length][u16 LE
// id][payload]) as a byte fixture, read back to the same fields, and refused when its
// bytes are cut short or run on.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "engine/net/MessageFrame.hpp"
#include "zones/single/SingleMessages.hpp"

namespace zarvo::test {
namespace {

using Bytes = std::vector<std::uint8_t>;
using namespace single;

// Turns a message into the bytes that go on the wire: NetWrite serialises the fields and Pack puts
// the length and the message's id in front.
template <class M>
Bytes Frame(const M& message) {
    return engine::net::MessageFrame::Pack(M::MsgId, engine::NetWrite(message)).value();
}

// The payload of one whole frame, with its id checked.
template <class M>
Bytes Payload(const Bytes& frame) {
    const auto views = engine::net::MessageFrame::Split(frame).value();
    EXPECT_EQ(views.size(), 1u);
    EXPECT_EQ(views[0].type, M::MsgId);
    // Split returns views, so the payload is copied into a vector of its own before it leaves this
    // function.
    return Bytes(views[0].payload.begin(), views[0].payload.end());
}

struct Fixture {
    const char* what;
    Bytes frame;
};

TEST(SingleMessagesTest, FramesMatchTheirFixturesAndReadBack) {
    // The login payload is 14 bytes (0x0E): three texts of 3, 2 and 3 bytes, each behind a
    // two-byte length, so 5 + 4 + 5. The frame's length leaves out its own four header bytes. The
    // id 0xE8 0x03 is 1000, low byte first.
    const LoginMsg login{"ann", "AB", "1.0"};
    const AddPlayerRequest select{0, {2}};
    const AddPlayerRequest none{1, {-1}};
    const CharacterDeleteMsg erase{1};
    // Text lengths count UTF-8 bytes and not characters: the two syllables take 6 bytes. With the
    // two-byte length and one byte for the class, the payload is 9.
    const CharacterCreateMsg create{"용사", 2};
    const ErrorMsg error{"outdated version", true};
    const CharactersAvailableMsg list{{{"Knight7", "Warrior"}}};
    const std::vector<Fixture> fixtures{
        {"login", {0x0E, 0x00, 0xE8, 0x03, 0x03, 0x00, 'a', 'n', 'n', 0x02, 0x00, 'A', 'B', 0x03, 0x00, '1', '.', '0'}},
        {"select", {0x02, 0x00, 0xE9, 0x03, 0x00, 0x02}},
        // -1 is the packed unsigned 0xFFFFFFFF: 251, then its four bytes.
        {"select -1", {0x06, 0x00, 0xE9, 0x03, 0x01, 0xFB, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"delete", {0x01, 0x00, 0xEA, 0x03, 0x01}},
        {"create", {0x09, 0x00, 0xEB, 0x03, 0x06, 0x00, 0xEC, 0x9A, 0xA9, 0xEC, 0x82, 0xAC, 0x02}},
        {"error", {0x13, 0x00, 0xD0, 0x07, 0x10, 0x00, 'o', 'u', 't', 'd', 'a', 't', 'e', 'd', ' ', 'v', 'e', 'r', 's',
                   'i', 'o', 'n', 0x01}},
        {"list", {0x14, 0x00, 0xD1, 0x07, 0x01, 0x00, 0x07, 0x00, 'K', 'n', 'i', 'g', 'h', 't', '7', 0x07, 0x00, 'W',
                  'a', 'r', 'r', 'i', 'o', 'r'}},
    };
    // Paired with the fixtures by position, so both lists must keep the same order. The reads
    // further down also pick fixtures by index (0, 2, 4, 5 and 6) and have to follow when one is
    // inserted.
    const std::vector<Bytes> written{Frame(login),  Frame(select), Frame(none), Frame(erase),
                                     Frame(create), Frame(error),  Frame(list)};
    // Fatal on purpose of the loop below, which uses one index for both vectors.
    ASSERT_EQ(written.size(), fixtures.size());
    for (std::size_t i = 0; i < fixtures.size(); ++i) EXPECT_EQ(written[i], fixtures[i].frame) << fixtures[i].what;

    // The reads start from the fixture bytes and not from what Frame wrote, so a mistake shared by
    // writer and reader cannot cancel itself out.
    const auto readLogin = ReadMessage<LoginMsg>(Payload<LoginMsg>(fixtures[0].frame));
    ASSERT_TRUE(readLogin);
    EXPECT_EQ(readLogin->account + "|" + readLogin->password + "|" + readLogin->version, "ann|AB|1.0");
    // This case shows that the sign survives: the index is packed as 0xFFFFFFFF and has to come
    // back as -1.
    const auto readNone = ReadMessage<AddPlayerRequest>(Payload<AddPlayerRequest>(fixtures[2].frame));
    ASSERT_TRUE(readNone);
    EXPECT_EQ(readNone->playerControllerId, 1);
    EXPECT_EQ(readNone->select.index, -1);
    const auto readCreate = ReadMessage<CharacterCreateMsg>(Payload<CharacterCreateMsg>(fixtures[4].frame));
    ASSERT_TRUE(readCreate);
    EXPECT_EQ(readCreate->name, "용사");
    EXPECT_EQ(readCreate->classIndex, 2);
    const auto readError = ReadMessage<ErrorMsg>(Payload<ErrorMsg>(fixtures[5].frame));
    ASSERT_TRUE(readError);
    EXPECT_EQ(readError->text, "outdated version");
    EXPECT_TRUE(readError->causesDisconnect);
    const auto readList = ReadMessage<CharactersAvailableMsg>(Payload<CharactersAvailableMsg>(fixtures[6].frame));
    ASSERT_TRUE(readList);
    ASSERT_EQ(readList->characters.size(), 1u);
    EXPECT_EQ(readList->characters[0].name + "/" + readList->characters[0].className, "Knight7/Warrior");
}

TEST(SingleMessagesTest, EveryMessageRefusesCutAndLongerPayloads) {
    // SingleMessages is a tuple of the message types. The lambda receives one default-made value
    // of each, and the fold over the comma runs the checks once per type, so a type added to the
    // tuple is tested without a change here.
    std::apply(
        [](auto... sample) {
            (
                [&] {
                    using M = decltype(sample);
                    const Bytes whole = engine::NetWrite(M{});
                    EXPECT_TRUE(ReadMessage<M>(whole)) << M::MsgId;
                    // An empty payload has no last byte to cut, and end() - 1 would not be valid
                    // on it.
                    if (!whole.empty())
                        EXPECT_FALSE(ReadMessage<M>(Bytes(whole.begin(), whole.end() - 1))) << M::MsgId << " cut";
                    // One extra zero byte must be enough for a refusal, so a reader has to use up
                    // the payload exactly and not just find its fields in it.
                    Bytes longer = whole;
                    longer.push_back(0);
                    EXPECT_FALSE(ReadMessage<M>(longer)) << M::MsgId << " longer";
                }(),
                ...);
        },
        SingleMessages{});
    // A list that claims more previews than its bytes could hold.
    EXPECT_FALSE(ReadMessage<CharactersAvailableMsg>(Bytes{0xFF, 0xFF, 0x00}));
}

}  // namespace
}  // namespace zarvo::test
