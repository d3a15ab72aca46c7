// The chat's wire identities and its addressing on a map server with three remote clients
// over loopback UDP: each client owns one player object with a chat component, and every
// client observes every player (no proximity component on them).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "engine/base/Hex.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/net/ClientObjects.hpp"
#include "engine/net/MessageFrame.hpp"
#include "replication/Chat.hpp"
#include "replication/LayerWorldNetwork.hpp"
#include "world/services/WorldNetwork.hpp"
#include "tests/replication/ReplicationTestSupport.hpp"

namespace zarvo::test {
namespace {

using engine::net::RemoteKind;

// The expected rows are literals, so a change to a call's kind, hash, name or channel fails here
// even when both ends of the program still agree with each other.
TEST(ChatTableTest, HashesChannelsAndKinds) {
    struct Row {
        RemoteKind kind;
        std::uint32_t hash;
        std::string_view name;
        std::uint8_t channel;
    };
    // Copies the four compared parts out of each declared constant, because a generic lambda
    // accepts commands and target calls alike whatever their own types are.
    auto row = [](const auto& remote) { return Row{remote.kind, remote.hash, remote.name, remote.channel}; };
    const Row rows[] = {
        row(chat::kCmdMsgLocal),    row(chat::kCmdMsgParty),          row(chat::kCmdMsgGuild),
        row(chat::kCmdMsgWhisper),  row(chat::kTargetMsgWhisperFrom), row(chat::kTargetMsgWhisperTo),
        row(chat::kTargetMsgLocal), row(chat::kTargetMsgGuild),       row(chat::kTargetMsgParty),
        row(chat::kTargetMsgInfo),
    };
    // Matched to the rows above by index, so both arrays must keep the same order and length; the
    // loop is bounded by the first one. Only the guild and party deliveries use channel 1, while
    // the commands that lead to them use channel 0.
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
}

// Parsing needs no network: the chat sits on a bare object, and the result is compared as a whole,
// covering what to send, the addressee, the message, the prefix for the next line and a final
// flag.
TEST(ChatTableTest, TypedLinesBecomeOneCommandAndAReplyPrefix) {
    using Send = ChatSubmission::Send;
    engine::GameObject& o = engine::GameObject::Create("Ann");
    const Chat& chat = o.AddComponent<Chat>();
    // Exactly one space ends the name, so "/w bob  hi" keeps the second space in the message "
    // hi", while "/w  bob hi" has an empty name and sends nothing. A command letter must be
    // followed by a space, which rules out "/wbob hi" and "/party hi". The final flag is false
    // only for the empty and the all-blank line.
    const struct {
        std::string typed;
        ChatSubmission parsed;
    } cases[] = {
        {"hello", {Send::Local, "", "hello", "", true}},
        {"/w bob hi there", {Send::Whisper, "bob", "hi there", "/w bob ", true}},
        {"/w bob  hi", {Send::Whisper, "bob", " hi", "/w bob ", true}},
        {"/w bob", {Send::Nothing, "", "", "", true}},
        {"/w bob ", {Send::Nothing, "", "", "", true}},
        {"/w  bob hi", {Send::Nothing, "", "", "", true}},
        {"/wbob hi", {Send::Nothing, "", "", "", true}},
        {"/w Ann hi", {Send::Nothing, "", "", "", true}},
        {"/party hi", {Send::Nothing, "", "", "", true}},
        {"/p hi", {Send::Party, "", "hi", "/p ", true}},
        {"/p ", {Send::Nothing, "", "", "", true}},
        {"/g 모두 안녕", {Send::Guild, "", "모두 안녕", "/g ", true}},
        {"/x hi", {Send::Nothing, "", "", "", true}},
        {"   ", {Send::Nothing, "", "", "", false}},
        {"", {Send::Nothing, "", "", "", false}},
    };
    // The second argument is the speaker's own name, which is what makes "/w Ann hi" send nothing.
    for (const auto& c : cases) EXPECT_EQ(chat.Parse(c.typed, "Ann"), c.parsed) << c.typed;
}

// Formatting is checked on its own, without a delivery: a line kind, a name and a message go in,
// and the content, reply prefix and color come out.
TEST(ChatTableTest, DeliveredLinesShowTheirChannelAndEscapePlayersMarkup) {
    using Line = Chat::Line;
    engine::GameObject& o = engine::GameObject::Create("Ann");
    const Chat& chat = o.AddComponent<Chat>();
    const engine::Color white{1, 1, 1, 1}, magenta{1, 0, 1, 1}, cyan{0, 1, 1, 1}, red{1, 0, 0, 1},
        party{0.341f, 0.965f, 0.702f, 1};
    // Angle brackets from players become full-width ones in the shown content, so only the chat's
    // own bold tags act as markup. The reply prefix keeps the raw name, "/w <i>Bob ", because it
    // has to address the player by the real name. An info line has no sender and therefore an
    // empty prefix.
    const struct {
        Line line;
        std::string name, message, content, reply;
        engine::Color color;
    } cases[] = {
        {Line::Local, "Bob", "m", "<b>Bob:</b> m", "/w Bob ", white},
        {Line::Local, "Ann", "m", "<b>Ann:</b> m", "/w Ann ", white},
        {Line::WhisperFrom, "Bob", "m", "<b>Bob(FROM):</b> m", "/w Bob ", magenta},
        {Line::WhisperTo, "Cid", "m", "<b>Cid(TO):</b> m", "/w Cid ", magenta},
        {Line::Party, "Bob", "m", "<b>Bob(Party):</b> m", "/w Bob ", party},
        {Line::Guild, "Bob", "m", "<b>Bob(Guild):</b> m", "/w Bob ", cyan},
        {Line::Info, "", "m", "<b>(Info):</b> m", "", red},
        {Line::Local, "<i>Bob", "<color=red>hi</color>", "<b>＜i＞Bob:</b> ＜color=red＞hi＜/color＞", "/w <i>Bob ",
         white},
    };
    for (const auto& c : cases) {
        const MessageInfo shown = chat.LineFor(c.line, c.name, c.message);
        EXPECT_EQ(shown.content, c.content);
        EXPECT_EQ(shown.replyPrefix, c.reply) << c.content;
        EXPECT_EQ(shown.color, c.color) << c.content;
    }
}

// Every call payload a client received.
struct Calls {
    std::vector<Bytes> payloads;
};

// Ann and Bob share a party and a guild; Cid is in neither.
class TwoOfThree final : public IChatGroups {
public:
    std::vector<engine::GameObject*> PartyMembers(const engine::GameObject& player) const override {
        return Of(player);
    }
    std::vector<engine::GameObject*> GuildMembers(const engine::GameObject& player) const override {
        return Of(player);
    }
    // Serves both the party and the guild lookup. Membership goes by object name: Cid gets an
    // empty list, and any other player gets the whole list, the asking player included.
    std::vector<engine::GameObject*> Of(const engine::GameObject& player) const {
        if (player.Name() == "Cid") return {};
        return members;
    }
    // Pointers to objects owned elsewhere; a test fills this before a group line is sent.
    std::vector<engine::GameObject*> members;
};

// One index ties the parts together: players[i] is the server's chat of a player and calls[i] is
// what that player's client received, with 0 for Ann, 1 for Bob and 2 for Cid.
class ChatTest : public MapServerTest {
protected:
    // Both statics point into a single test, the groups to a local of its body and the network to
    // a member of this fixture, so they are cleared before the base teardown and before the next
    // test.
    void TearDown() override {
        Chat::SetGroups(nullptr);
        WorldNetwork::Install(nullptr);
        MapServerTest::TearDown();
    }
    void SetUp() override {
        MapServerTest::SetUp();
        WorldNetwork::Install(&network);
        RegisterChatRemotes();
        engine::net::ListenForRemotes(&server, &objects, nullptr, nullptr);
        for (const char* name : {"Ann", "Bob", "Cid"}) {
            Remote& remote = AddRemote();
            // The index is captured by value before this player is pushed, so players.size() is
            // the index the player is about to get.
            remote.client.Handlers().Register(
                engine::net::RemoteMessage::Call,
                [this, i = players.size()](engine::net::NetworkConnection&, std::span<const std::uint8_t> p) {
                    // The span only views the received bytes, so they are copied to outlive the
                    // handler.
                    calls[i].payloads.emplace_back(p.begin(), p.end());
                });
            engine::GameObject& o = engine::GameObject::Create(name);
            o.AddComponent<engine::net::NetworkIdentity>().assetId = "Player";
            players.push_back(&o.AddComponent<Chat>());
            objects.SetPlayerObject(remote.id, o.GetComponent<engine::net::NetworkIdentity>());
            objects.Spawn(*o.GetComponent<engine::net::NetworkIdentity>(), remote.id);
        }
        // The handlers index into this vector, so it must have its full size before Step delivers
        // anything to them.
        calls.resize(players.size());
        Step();
    }

    // Delivers what was sent: a notice to every client follows on the same ordered channel,
    // and once each has its notice the notices are dropped from the record.
    void Deliver() {
        // The text is irrelevant, since only the hash of the notice is looked for.
        for (Chat* chat : players) chat->SendInfo(".");
        auto noticed = [&](const Calls& c) {
            for (const Bytes& p : c.payloads)
                if (std::get<0>(Read(p)) == chat::kTargetMsgInfo.hash) return true;
            return false;
        };
        // A failed assertion returns from this helper only; the calling test records the failure
        // and carries on.
        ASSERT_TRUE(Until([&] {
            for (const Calls& c : calls)
                if (!noticed(c)) return false;
            return true;
        }));
        // Removing the notices also makes the next call in the same test wait for new ones. Other
        // payloads stay and add up until a test clears them.
        for (Calls& c : calls)
            std::erase_if(c.payloads, [](const Bytes& p) { return std::get<0>(Read(p)) == chat::kTargetMsgInfo.hash; });
    }
    // Decodes a call in wire order: packed hash, packed network id, then one or two texts. A call
    // with a single text, such as a notice, yields an empty second one, so the same reader serves
    // all deliveries here.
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
    LayerWorldNetwork network;
};

// Runs the client's half: lines are submitted on a client's copy of a chat, and the frames
// arriving at the server are compared byte by byte.
TEST_F(ChatTest, TypedLinesTravelInTheirDeclaredBytes) {
    // The first client's copy of a fresh player object of network id 7.
    engine::net::ClientObjects copies{remotes[0]->client, [](const std::string&, const engine::Vector3&) {
                                          engine::GameObject& o = engine::GameObject::Create("copy");
                                          o.AddComponent<engine::net::NetworkIdentity>();
                                          o.AddComponent<Chat>();
                                          return &o;
                                      }};
    // Spawn returns the network id it assigned. Fillers use up the ids through 6, so that the hero
    // gets 7, the id expected in the frames below.
    while (objects.Spawn(engine::GameObject::Create("filler").AddComponent<engine::net::NetworkIdentity>()) < 6) {
    }
    engine::GameObject& hero = engine::GameObject::Create("Hero");
    hero.AddComponent<engine::net::NetworkIdentity>().assetId = "Player";
    hero.AddComponent<Chat>();
    ASSERT_EQ(objects.Spawn(*hero.GetComponent<engine::net::NetworkIdentity>(), remotes[0]->id), 7u);
    // The copy exists only after the spawn message has arrived and been resolved, so resolving is
    // repeated on every poll.
    ASSERT_TRUE(Until([&] {
        copies.ResolveSpawned();
        return copies.Find(7) != nullptr;
    }));
    Chat& chat = *copies.Find(7)->GetComponent<Chat>();
    std::vector<std::string> seen;
    server.Handlers().Register(engine::net::RemoteMessage::Command,
                               [&](engine::net::NetworkConnection&, std::span<const std::uint8_t> p) {
                                   // The handler receives the payload alone; packing it again
                                   // restores the header, so the comparison covers the whole
                                   // frame.
                                   const auto frame = engine::net::MessageFrame::Pack(
                                       engine::net::RemoteMessage::Command, p);
                                   seen.push_back(engine::Hex::Encode(*frame, engine::Hex::Case::Upper, " "));
                               });
    // With the server and its objects unset and a client set, the submissions below run as on a
    // pure client.
    engine::net::NetworkSides::Current() = {nullptr, nullptr, &remotes[0]->client, nullptr};
    // The return value is the prefix for the next input: empty after a local line, "/w B " after a
    // whisper. "/w B" has no message, so three submissions give only two frames.
    EXPECT_EQ(chat.OnSubmit("hi"), "");
    EXPECT_EQ(chat.OnSubmit("/w B hi"), "/w B ");
    EXPECT_EQ(chat.OnSubmit("/w B"), "");
    ServerSide();
    ASSERT_TRUE(Until([&] { return seen.size() >= 2; }));
    // In the first frame, 42 89 50 85 is the CmdMsgLocal hash 0x85508942 with its low byte first,
    // 07 is the hero's id, and 02 00 is the length of "hi", whose bytes are 68 69. The leading 0A
    // is 10, the number of bytes after the first four.
    EXPECT_EQ(seen, (std::vector<std::string>{"0A 00 05 00 FB 42 89 50 85 07 02 00 68 69",
                                              "0D 00 05 00 FB 99 B7 A2 AD 07 01 00 42 02 00 68 69"}));
    // Only a client sends: elsewhere the line is refused and nothing goes out.
    EXPECT_EQ(chat.OnSubmit("hi"), "");
}

TEST_F(ChatTest, PartyAndGuildLinesReachTheirMembersOnly) {
    TwoOfThree groups;
    // Ann is in her own member list, which is why she gets her own lines back.
    groups.members = {&players[0]->Owner(), &players[1]->Owner()};
    Chat::SetGroups(&groups);
    // The commands are called directly on the server's components, so no client has to send them.
    players[0]->CmdMsgParty("p");
    players[0]->CmdMsgGuild("g");
    players[2]->CmdMsgParty("nobody");
    Deliver();
    // Sorted, so arrival order does not matter, while a line delivered twice would still fail
    // because the vectors would differ in length.
    auto hashes = [&](std::size_t i) {
        std::vector<std::uint32_t> out;
        for (const Bytes& p : calls[i].payloads) out.push_back(std::get<0>(Read(p)));
        std::sort(out.begin(), out.end());
        return out;
    };
    std::vector<std::uint32_t> both{chat::kTargetMsgGuild.hash, chat::kTargetMsgParty.hash};
    std::sort(both.begin(), both.end());
    EXPECT_EQ(hashes(0), both);
    EXPECT_EQ(hashes(1), both);
    EXPECT_TRUE(hashes(2).empty());
}

// Each client gets the call on the network id of its own player, not on Ann's; the speaker is
// known only by the name in the first text. Ann observes herself and so receives her line too.
TEST_F(ChatTest, ALocalLineReachesEveryObserverOnItsOwnChat) {
    players[0]->CmdMsgLocal("hello");
    Deliver();
    for (std::size_t i = 0; i < players.size(); ++i) {
        ASSERT_EQ(calls[i].payloads.size(), 1u) << i;
        EXPECT_EQ(Read(calls[i].payloads[0]),
                  std::make_tuple(chat::kTargetMsgLocal.hash, IdOf(i), std::string("Ann"), std::string("hello")));
    }
}

// The two calls carry opposite names: Cid is told who spoke, Ann is told whom she reached. Bob,
// though he observes both, gets nothing.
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
    // One character over the limit of 70.
    players[0]->CmdMsgLocal(std::string(71, 'x'));
    players[0]->CmdMsgParty("party");  // no groups installed
    Deliver();
    for (const Calls& c : calls) EXPECT_TRUE(c.payloads.empty());
    // Lengths count UTF-16 units: 70 Hangul syllables (three bytes each) fit, 71 do not,
    // and 36 astral characters are 72 units.
    auto repeat = [](const std::string& piece, int n) {
        std::string out;
        for (int i = 0; i < n; ++i) out += piece;
        return out;
    };
    // The emoji rows separate the ways of counting: 36 of them would pass as code points but make
    // 72 units, while 35 make exactly 70 units although they take 140 bytes.
    const std::pair<std::string, bool> lengths[] = {
        {repeat("가", 70), true}, {repeat("가", 71), false}, {repeat("😀", 36), false}, {repeat("😀", 35), true}};
    for (const auto& [line, passes] : lengths) {
        // Bob speaks and Ann's client is checked, since she observes him.
        players[1]->CmdMsgLocal(line);
        Deliver();
        EXPECT_EQ(calls[0].payloads.size(), passes ? 1u : 0u) << line.size();
        // Deliver removes only the notices, so without this the count would carry over into the
        // next length.
        for (Calls& c : calls) c.payloads.clear();
    }
}

}  // namespace
}  // namespace zarvo::test
