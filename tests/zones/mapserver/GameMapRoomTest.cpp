// The map room's targeted calls on the wire, to a remote client over loopback UDP.
#include <gtest/gtest.h>

#include <span>
#include <string>

#include "engine/core/GameObject.hpp"
#include "engine/net/NetworkBehaviour.hpp"
#include "tests/replication/ReplicationTestSupport.hpp"
#include "zones/mapserver/GameMapRoom.hpp"

namespace zarvo::test {
namespace {

class GameMapRoomTest : public MapServerTest {};

TEST_F(GameMapRoomTest, TheJoinedAndLeftCallsCarryTheUserNameAndThePackedPeerId) {
    Remote& remote = AddRemote();
    std::vector<Bytes> calls;
    // The span does not own its bytes, so each payload is copied and can still be compared after
    // the handler has returned.
    remote.client.Handlers().Register(engine::net::RemoteMessage::Call,
                                      [&](engine::net::NetworkConnection&, std::span<const std::uint8_t> p) {
                                          calls.emplace_back(p.begin(), p.end());
                                      });
    // This object is spawned first and takes net id 1, so the room's identity gets 2. The byte
    // fixtures below contain that id, and a change in the order of the two spawns would break
    // them.
    engine::GameObject& first = engine::GameObject::Create("Other");
    objects.Spawn(first.AddComponent<engine::net::NetworkIdentity>());
    engine::GameObject& object = engine::GameObject::Create("GameMapRoom");
    objects.Spawn(object.AddComponent<engine::net::NetworkIdentity>());
    auto& room = object.AddComponent<GameMapRoom>();
    ASSERT_EQ(object.GetComponent<engine::net::NetworkIdentity>()->NetId(), 2u);

    engine::net::NetworkConnection* to = server.Find(remote.id);
    ASSERT_TRUE(maproom::kTargetPlayerJoined.Send(room, to, std::string("abc"), 5));
    ASSERT_TRUE(maproom::kTargetPlayerLeft.Send(room, to, std::string("abc"), 5));
    ASSERT_TRUE(Until([&] { return calls.size() == 2; }));
    // The frame of the joined call is 0C 00 02 00 and these 12 bytes.
    EXPECT_EQ(calls[0], (Bytes{0xFB, 0x16, 0x80, 0xAC, 0x98, 0x02, 0x03, 0x00, 0x61, 0x62, 0x63, 0x05}));
    // Read from the left: 0xFB announces a packed number of four bytes, and those four bytes are
    // what tells the two calls apart. Then come net id 2, the text length 3 as a little-endian
    // u16, "abc", and peer id 5 packed into one byte.
    EXPECT_EQ(calls[1], (Bytes{0xFB, 0x14, 0xA8, 0x51, 0xA9, 0x02, 0x03, 0x00, 0x61, 0x62, 0x63, 0x05}));
    EXPECT_EQ(maproom::kTargetPlayerJoined.channel, 0) << "delivered reliably";
}

}  // namespace
}  // namespace zarvo::test
