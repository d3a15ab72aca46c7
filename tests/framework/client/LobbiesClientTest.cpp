// The lobbies and matchmaker clients against a scripted master end: the bodies they send,
// the joined lobby's local copy kept by the master's pushes and its listener, and a left
// lobby being forgotten so that a new join gets fresh data.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/client/KelLobbiesClient.hpp"
#include "framework/client/KelMatchmakerClient.hpp"
#include "framework/loop/STimer.hpp"
#include "framework/messages/KelOpCodes.hpp"
#include "framework/packets/LobbyMemberPropChangePacket.hpp"
#include "framework/packets/StringPairPacket.hpp"
#include "framework/wire/SerializationExtensions.hpp"
#include "tests/framework/FakeClientSocket.hpp"

namespace zarvo {
namespace {

using test::FakeClientSocket;
using Bytes = std::vector<std::uint8_t>;
namespace ser = SerializationExtensions;

// Network byte order, most significant byte first: Int(3) is 0, 0, 0, 3. The cast to unsigned
// comes before the shifts, so a negative value gives its two's complement bytes.
Bytes Int(std::int32_t value) {
    const auto bits = static_cast<std::uint32_t>(value);
    return {static_cast<std::uint8_t>(bits >> 24), static_cast<std::uint8_t>(bits >> 16),
            static_cast<std::uint8_t>(bits >> 8), static_cast<std::uint8_t>(bits)};
}
// The characters alone, with no length in front and no terminator: "Bob" is three bytes.
Bytes Text(std::string_view text) { return {text.begin(), text.end()}; }
Bytes Pair(std::string a, std::string b) {
    StringPairPacket pair;
    pair.A = std::move(a);
    pair.B = std::move(b);
    return pair.ToBytes();
}

// The lobby data that answers a join: teams red and blue, with Ann in red as the one player. The
// team names matter to the tests, because a push that moves a member to a team outside this set is
// ignored.
LobbyDataPacket Lobby(std::int32_t id, const std::string& name) {
    LobbyDataPacket data;
    data.LobbyId = id;
    data.LobbyName = name;
    for (const char* teamName : {"red", "blue"}) {
        auto team = std::make_shared<LobbyTeamData>();
        team->Name = teamName;
        data.Teams.insert_or_assign(teamName, team);
    }
    auto ann = std::make_shared<LobbyMemberData>();
    ann->Username = "Ann";
    ann->Team = "red";
    data.Players.insert_or_assign("Ann", ann);
    return data;
}

// Records every listener call as one line.
struct Recorder final : ILobbyListener {
    // Entries stand in the order of the calls, so one comparison with a list checks both what the
    // listener was told and in which order.
    std::vector<std::string> calls;
    void Initialize(JoinedLobby& lobby) override { calls.push_back("init " + lobby.LobbyName()); }
    void OnMemberPropertyChanged(const LobbyMemberData& m, const std::string& p, const std::string& v) override {
        calls.push_back("prop " + m.Username + " " + p + "=" + v);
    }
    void OnMemberJoined(const LobbyMemberData& m) override { calls.push_back("joined " + m.Username); }
    void OnMemberLeft(const LobbyMemberData& m) override { calls.push_back("left " + m.Username); }
    void OnLobbyLeft() override { calls.push_back("lobby left"); }
    void OnChatMessageReceived(const LobbyChatPacket& c) override { calls.push_back("chat " + c.Message); }
    void OnLobbyPropertyChanged(const std::string& p, const std::string& v) override {
        calls.push_back("lobby " + p + "=" + v);
    }
    void OnMasterChanged(const std::string& master) override { calls.push_back("master " + master); }
    void OnMemberReadyStatusChanged(const LobbyMemberData& m, bool ready) override {
        calls.push_back("ready " + m.Username + (ready ? " yes" : " no"));
    }
    void OnMemberTeamChanged(const LobbyMemberData& m, const LobbyTeamData& t) override {
        calls.push_back("team " + m.Username + " " + t.Name);
    }
    void OnLobbyStatusTextChanged(const std::string& text) override { calls.push_back("status " + text); }
    void OnLobbyStateChange(LobbyState state) override {
        // The state is written as its number, so LobbyState::StartingGameServer appears as "state
        // 1".
        calls.push_back("state " + std::to_string(static_cast<int>(state)));
    }
};

// Joins the client under test to a fake socket whose Remote() end plays the master. A request is
// noted in received, then answered with new lobby data if it is a join, or from the replies table
// otherwise. Messages move when the socket is pumped, so a test that reads a result before Pump()
// sees the old value.
class LobbiesClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The timer is one instance shared by the whole process. Resetting it before and after
        // each test keeps work left by one test from running in the next.
        STimer::ResetForTests();
        socket->Open();
        socket->Remote()->MessageReceived().Subscribe([this](std::shared_ptr<IIncommingMessage> message) {
            // Noted before any answer goes out, so received.back() is the newest request even when
            // it has no scripted reply.
            received.push_back({message->OpCode(), message->AsBytes()});
            // The answer repeats the requested id and numbers the name by join request: the first
            // is room1, the second room2. The name therefore shows which answer a lobby object was
            // filled from.
            if (message->OpCode() == KelOpCodes::JoinLobby) {
                message->Respond(Lobby(message->AsInt(), "room" + std::to_string(++joins)).ToBytes(),
                                 ResponseStatus::Success);
            } else if (const auto reply = replies.find(message->OpCode()); reply != replies.end()) {
                // The table holds status first and body second, while Respond takes the body
                // first. An operation code with no entry gets no answer at all.
                message->Respond(reply->second.second, reply->second.first);
            }
        });
    }
    void TearDown() override { STimer::ResetForTests(); }
    // Sends from the master's side and pumps at once, so the client has dealt with the push by the
    // time this returns and the next push meets the updated copy.
    void Push(std::int16_t opCode, Bytes body) {
        socket->Remote()->SendMessage(opCode, std::move(body));
        socket->Pump();
    }
    // The callback writes to a local variable by reference, so the pump has to run before the
    // return. The result stays null if no lobby comes back.
    std::shared_ptr<JoinedLobby> Join(std::int32_t id) {
        std::shared_ptr<JoinedLobby> joined;
        lobbies.JoinLobby(id, [&joined](const std::shared_ptr<JoinedLobby>& lobby, const std::optional<std::string>&) {
            joined = lobby;
        });
        socket->Pump();
        return joined;
    }

    // Must stay above lobbies: members are initialised in the order they are declared, and the
    // client is built from this pointer.
    std::shared_ptr<FakeClientSocket> socket = std::make_shared<FakeClientSocket>();
    KelLobbiesClient lobbies{socket};
    std::vector<std::pair<std::int16_t, Bytes>> received;
    std::map<std::int16_t, std::pair<ResponseStatus, Bytes>> replies;
    // Counts the join requests that reach the master, including those for a lobby the client
    // already has.
    int joins = 0;
};

TEST_F(LobbiesClientTest, PushesKeepTheCopyAndReachTheListener) {
    const auto lobby = Join(3);
    ASSERT_NE(lobby, nullptr);
    Recorder recorder;
    // The listener is a plain pointer to a local object, so the recorder has to outlive every push
    // below. Its Initialize call is expected ahead of all the others.
    lobby->SetListener(&recorder);

    LobbyMemberData bob;
    bob.Username = "Bob";
    bob.Team = "blue";
    // Bob is not in the join answer, so this push has to come first: the ready, team and property
    // pushes after it all name him.
    Push(KelOpCodes::LobbyMemberJoined, bob.ToBytes());
    Push(KelOpCodes::LobbyMemberReadyStatusChange, Pair("Bob", "True"));
    Push(KelOpCodes::LobbyMemberChangedTeam, Pair("Bob", "red"));
    Push(KelOpCodes::LobbyMemberChangedTeam, Pair("Bob", "green"));  // no such team: ignored
    LobbyMemberPropChangePacket change;
    // Unlike the pair bodies around it, this packet names its lobby, and the id matches the one
    // joined above.
    change.LobbyId = 3;
    change.Username = "Bob";
    change.Property = "color";
    change.Value = "green";
    Push(KelOpCodes::LobbyMemberPropertyChanged, change.ToBytes());
    Push(KelOpCodes::LobbyPropertyChanged, Pair("map", "사막"));
    Push(KelOpCodes::LobbyMasterChange, Text("Bob"));
    Push(KelOpCodes::LobbyStatusTextChange, Text("Starting game server"));
    Push(KelOpCodes::LobbyStateChange, Int(1));
    // Two bytes cannot hold the four-byte state number. The list below has no second state entry,
    // and the state read at the end is still the one from the push before.
    Push(KelOpCodes::LobbyStateChange, Bytes{1, 2});  // malformed: dropped
    Push(KelOpCodes::LobbyMemberLeft, Text("Ann"));

    // Eleven pushes, less the unknown team and the short state body, make nine calls; with init in
    // front there are ten entries.
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"init room1", "joined Bob", "ready Bob yes", "team Bob red",
                                                        "prop Bob color=green", "lobby map=사막", "master Bob",
                                                        "status Starting game server", "state 1", "left Ann"}));
    // The calls alone would not prove that the local copy changed, so the stored members,
    // properties, state and master are checked too. Only Bob remains, since Ann has left.
    ASSERT_EQ(lobby->Members.size(), 1u);
    const auto& member = *lobby->Members.at("Bob");
    EXPECT_TRUE(member.IsReady);
    EXPECT_EQ(member.Team, "red");
    EXPECT_EQ(member.Properties, (StringDictionary{{"color", "green"}}));
    EXPECT_EQ(lobby->Properties, (StringDictionary{{"map", "사막"}}));
    EXPECT_EQ(lobby->State(), LobbyState::StartingGameServer);
    EXPECT_EQ(lobby->Data.GameMaster, "Bob");
}

TEST_F(LobbiesClientTest, ALeftLobbyIsForgottenAndRejoinedFresh) {
    const auto first = Join(3);
    // This request still reaches the master, which answers with room2. The client hands back the
    // object it has instead of making another.
    EXPECT_EQ(Join(3), first);  // joined already: the same object
    EXPECT_EQ(lobbies.LastJoinedLobby, first);
    Recorder recorder;
    first->SetListener(&recorder);

    // Another lobby's id in 32058 changes nothing; this lobby's id ends it.
    Push(KelOpCodes::LeftLobby, Int(8));
    EXPECT_FALSE(first->HasLeft);
    Push(KelOpCodes::LeftLobby, Int(3));
    EXPECT_TRUE(first->HasLeft);
    EXPECT_EQ(recorder.calls.back(), "lobby left");
    // The client has let go of the lobby here, while the test's own pointer keeps the object
    // alive. The comparison with the second lobby below is therefore between two live objects and
    // cannot match by a reused address.
    EXPECT_EQ(lobbies.FindJoined(3, socket), nullptr);

    const auto second = Join(3);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    // The third join request gives room3: the first made the old object and the second was
    // answered while that object was still joined.
    EXPECT_EQ(second->LobbyName(), "room3");

    // A leave request that succeeds forgets the lobby as well.
    replies[KelOpCodes::LeaveLobby] = {ResponseStatus::Success, {}};
    bool called = false;
    second->Leave([&called] { called = true; });
    socket->Pump();
    EXPECT_TRUE(called);
    EXPECT_EQ(lobbies.FindJoined(3, socket), nullptr);
    // The last request is the leave itself, and its body is just the lobby id in four bytes.
    EXPECT_EQ(received.back(), (std::pair<std::int16_t, Bytes>{KelOpCodes::LeaveLobby, Int(3)}));
}

TEST_F(LobbiesClientTest, RequestsCarryTheirBodiesAndAnswers) {
    replies[KelOpCodes::CreateLobby] = {ResponseStatus::Success, Int(7)};
    std::optional<std::int32_t> created;
    lobbies.CreateLobby(
        "duo", StringDictionary{{"kel.lobbyName", "방"}},
        [&created](std::optional<std::int32_t> id, const std::optional<std::string>&) { created = id; });
    socket->Pump();
    EXPECT_EQ(created, 7);
    StringDictionary sent;
    ser::FromBytes(sent, received.back().second);
    // The factory name is not sent apart: the client adds it to the caller's properties under
    // kel.lobbyFactory, so both travel in one dictionary.
    EXPECT_EQ(sent, (StringDictionary{{"kel.lobbyName", "방"}, {"kel.lobbyFactory", "duo"}}));

    // A failure with an empty body carries no reason, so the client has to supply the text
    // "Unknown Error" itself.
    replies[KelOpCodes::JoinLobbyTeam] = {ResponseStatus::Failed, {}};
    std::optional<std::string> error;
    lobbies.JoinTeam(7, "red", [&error](bool, const std::optional<std::string>& text) { error = text; });
    socket->Pump();
    EXPECT_EQ(error, "Unknown Error");

    // Down: the checked requests answer at once.
    socket->Disconnect();
    std::optional<std::string> createError;
    // There is no pump after this call or the ones below, so each callback has to run before its
    // request returns.
    lobbies.CreateLobby("duo", {}, [&createError](std::optional<std::int32_t>, const std::optional<std::string>& text) {
        createError = text;
    });
    EXPECT_EQ(createError, "Not connected");
    std::optional<std::string> readyError;
    lobbies.SetReadyStatus(true, [&readyError](bool, const std::optional<std::string>& text) { readyError = text; });
    EXPECT_EQ(readyError, "Not connected");

    KelMatchmakerClient matchmaker(socket);
    bool listed = false;
    // The flag turns true only if the callback runs and its list is empty, so one check covers
    // both.
    matchmaker.FindGames([&listed](const std::vector<GameInfoPacket>& games) { listed = games.empty(); });
    EXPECT_TRUE(listed);
}

TEST_F(LobbiesClientTest, TheGamesListIsReadFromThePacketList) {
    GameInfoPacket room;
    room.Id = 1;
    room.Type = GameInfoType::Room;
    GameInfoPacket lobby;
    lobby.Id = 2;
    lobby.Type = GameInfoType::Lobby;
    replies[KelOpCodes::FindGames] = {ResponseStatus::Success, ser::ToBytes(std::vector<GameInfoPacket>{room, lobby})};
    KelMatchmakerClient matchmaker(socket);
    std::vector<GameInfoPacket> games;
    matchmaker.FindGames([&games](const std::vector<GameInfoPacket>& list) { games = list; });
    socket->Pump();
    // Stops the test on a wrong size, since the lines below index into the list. The entries must
    // come in the order the master wrote them.
    ASSERT_EQ(games.size(), 2u);
    EXPECT_EQ(games[0].ToString(), room.ToString());
    EXPECT_EQ(games[1].ToString(), lobby.ToString());
}

}  // namespace
}  // namespace zarvo
