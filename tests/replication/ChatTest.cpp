// The chat's wire identities and its addressing on a map server with three remote clients
// over loopback UDP: each client owns one player object with a chat component, and every
// client observes every player (no proximity component on them).
#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "engine/core/GameObject.hpp"
#include "replication/Chat.hpp"
#include "tests/replication/ReplicationTestSupport.hpp"

namespace zarvo::test {
namespace {

using engine::net::RemoteKind;

TEST(ChatTableTest, HashesChannelsAndKinds) {
    struct Row {
        RemoteKind kind;
        std::uint32_t hash;
        std::string_view name;
        std::uint8_t channel;
    };
    auto row = [](const auto& remote) { return Row{remote.kind, remote.hash, remote.name, remote.channel}; };
    const Row rows[] = {
        row(chat::kCmdMsgLocal),    row(chat::kCmdMsgParty),          row(chat::kCmdMsgGuild),
        row(chat::kCmdMsgWhisper),  row(chat::kTargetMsgWhisperFrom), row(chat::kTargetMsgWhisperTo),
        row(chat::kTargetMsgLocal), row(chat::kTargetMsgGuild),       row(chat::kTargetMsgParty),
        row(chat::kTargetMsgInfo),
    };
    const Row expected[] = {
        {RemoteKind::Command, 0x85508942, "CmdMsgLocal", 0},
        {RemoteKind::Command, 0x8582c4bd, "CmdMsgParty", 0},
        {RemoteKind::Command, 0x850ce5ca, "CmdMsgGuild", 0},
        {RemoteKind::Command, 0xada2b799, "CmdMsgWhisper", 0},
        {RemoteKind::TargetCall, 0xb50c95a4, "TargetMsgWhisperFrom", 0},
        {RemoteKind::TargetCall, 0xd3f7c2f5, "TargetMsgWhisperTo", 0},
        {RemoteKind::TargetCall, 0x7068b4c3, "TargetMsgLocal", 0},
        {RemoteKind::TargetCall, 0x7025114b, "TargetMsgGuild", 1},
        {RemoteKind::TargetCall, 0x709af03e, "TargetMsgParty", 1},
        {RemoteKind::TargetCall, 0xd2128456, "TargetMsgInfo", 0},
    };
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        EXPECT_EQ(rows[i].kind, expected[i].kind) << expected[i].name;
        EXPECT_EQ(rows[i].hash, expected[i].hash) << expected[i].name;
        EXPECT_EQ(rows[i].name, expected[i].name);
        EXPECT_EQ(rows[i].channel, expected[i].channel) << expected[i].name;
    }
    EXPECT_EQ(Chat::StripMarkup("<color=red>hi</color> <b>all</b>"), "hi all");
    EXPECT_EQ(Chat::StripMarkup("1 < 2"), "1 < 2");
}

// Every call payload a client received.
struct Calls {
    std::vector<Bytes> payloads;
};

class ChatTest : public MapServerTest {
protected:
    void SetUp() override {
        MapServerTest::SetUp();
        RegisterChatRemotes();
        engine::net::ListenForRemotes(&server, &objects, nullptr, nullptr);
        for (const char* name : {"Ann", "Bob", "Cid"}) {
            Remote& remote = AddRemote();
            remote.client.Handlers().Register(
                engine::net::RemoteMessage::Call,
                [this, i = players.size()](engine::net::NetworkConnection&, std::span<const std::uint8_t> p) {
                    calls[i].payloads.emplace_back(p.begin(), p.end());
                });
            engine::GameObject& o = engine::GameObject::Create(name);
            o.AddComponent<engine::net::NetworkIdentity>().assetId = "Player";
            players.push_back(&o.AddComponent<Chat>());
            objects.SetPlayerObject(remote.id, o.GetComponent<engine::net::NetworkIdentity>());
            objects.Spawn(*o.GetComponent<engine::net::NetworkIdentity>(), remote.id);
        }
        calls.resize(players.size());
        Step();
    }

    // Delivers what was sent: a notice to every client follows on the same ordered channel,
    // and once each has its notice the notices are dropped from the record.
    void Deliver() {
        for (Chat* chat : players) chat->SendInfo(".");
        auto noticed = [&](const Calls& c) {
            for (const Bytes& p : c.payloads)
                if (std::get<0>(Read(p)) == chat::kTargetMsgInfo.hash) return true;
            return false;
        };
        ASSERT_TRUE(Until([&] {
            for (const Calls& c : calls)
                if (!noticed(c)) return false;
            return true;
        }));
        for (Calls& c : calls)
            std::erase_if(c.payloads, [](const Bytes& p) { return std::get<0>(Read(p)) == chat::kTargetMsgInfo.hash; });
    }
    static std::tuple<std::uint32_t, std::uint32_t, std::string, std::string> Read(const Bytes& payload) {
        engine::NetworkReader r(payload);
        const std::uint32_t hash = r.ReadPackedUInt32();
        const std::uint32_t id = r.ReadPackedUInt32();
        std::string first = r.ReadText();
        std::string second = r.Remaining() > 0 ? r.ReadText() : std::string();
        return {hash, id, first, second};
    }
    std::uint32_t IdOf(std::size_t player) const { return players[player]->Identity()->NetId(); }

    std::vector<Chat*> players;
    std::vector<Calls> calls;
};

TEST_F(ChatTest, ALocalLineReachesEveryObserverOnItsOwnChat) {
    players[0]->CmdMsgLocal("hello");
    Deliver();
    for (std::size_t i = 0; i < players.size(); ++i) {
        ASSERT_EQ(calls[i].payloads.size(), 1u) << i;
        EXPECT_EQ(Read(calls[i].payloads[0]),
                  std::make_tuple(chat::kTargetMsgLocal.hash, IdOf(i), std::string("Ann"), std::string("hello")));
    }
}

TEST_F(ChatTest, AWhisperReachesTheAddresseeAndConfirmsToTheSender) {
    players[0]->CmdMsgWhisper("Cid", "psst");
    Deliver();
    ASSERT_EQ(calls[2].payloads.size(), 1u);
    EXPECT_EQ(Read(calls[2].payloads[0]),
              std::make_tuple(chat::kTargetMsgWhisperFrom.hash, IdOf(2), std::string("Ann"), std::string("psst")));
    ASSERT_EQ(calls[0].payloads.size(), 1u);
    EXPECT_EQ(Read(calls[0].payloads[0]),
              std::make_tuple(chat::kTargetMsgWhisperTo.hash, IdOf(0), std::string("Cid"), std::string("psst")));
    EXPECT_TRUE(calls[1].payloads.empty());
}

TEST_F(ChatTest, NothingIsSentForAnAbsentAddresseeALongLineOrGroupsWithoutMembers) {
    players[0]->CmdMsgWhisper("Dan", "anyone?");
    players[0]->CmdMsgLocal(std::string(71, 'x'));
    players[0]->CmdMsgParty("party");  // no groups installed
    Deliver();
    for (const Calls& c : calls) EXPECT_TRUE(c.payloads.empty());
    // Seventy characters of Hangul (three bytes each) still fit.
    std::string korean;
    for (int i = 0; i < 70; ++i) korean += "가";
    players[1]->CmdMsgLocal(korean);
    Deliver();
    EXPECT_EQ(calls[0].payloads.size(), 1u);
}

}  // namespace
}  // namespace zarvo::test
