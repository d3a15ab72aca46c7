// The lobbies module and its lobby through in-memory peers: creation, joining and leaving
// with their pushes, teams, ready flags, properties, the refusals of each request (a peer
// in no lobby included) and the games list of the matchmaker.
#include "framework/master/lobbies/LobbiesModule.hpp"

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "engine/core/GameObject.hpp"
#include "framework/loop/STimer.hpp"
#include "framework/master/accounts/UserExtension.hpp"
#include "framework/master/host/PeerSecurityExtension.hpp"
#include "framework/master/lobbies/BaseLobby.hpp"
#include "framework/master/lobbies/BaseLobbyAuto.hpp"
#include "framework/master/lobbies/LobbyFactoryAnonymous.hpp"
#include "framework/master/matchmaker/MatchmakerModule.hpp"
#include "framework/packets/LobbyChatPacket.hpp"
#include "framework/packets/LobbyMemberPropChangePacket.hpp"
#include "framework/packets/StringPairPacket.hpp"
#include "framework/wire/SerializationExtensions.hpp"
#include "tests/framework/MasterTestSupport.hpp"

namespace zarvo {
namespace {

using mastertest::Answer;
using mastertest::Client;
using Bytes = std::vector<std::uint8_t>;
namespace ser = SerializationExtensions;

// A lobby that refuses the lobby property "locked" and the member property "rank".
class TestLobby final : public BaseLobby {
public:
    using BaseLobby::BaseLobby;
    // "locked" is refused before the base class is asked, so nothing is stored or pushed for it.
    // Other keys still pass through the base checks, which is how a member who is not game master
    // is turned down.
    bool SetProperty(const std::shared_ptr<LobbyUserExtension>& setter, const std::string& key,
                     const std::string& value) override {
        return key != "locked" && BaseLobby::SetProperty(setter, key, value);
    }
    using BaseLobby::SetProperty;

protected:
    // Only the key decides here; the member and the value are ignored. The refusal of "rank" lets
    // a test send one good and one bad key in a single request.
    bool IsPlayerPropertyChangeable(const LobbyMember&, const std::string& key, const std::string&) const override {
        return key != "rank";
    }
};

StringPairPacket Pair(std::string a, std::string b) {
    StringPairPacket pair;
    pair.A = std::move(a);
    pair.B = std::move(b);
    return pair;
}

LobbyChatPacket Chat(std::string sender, std::string message, bool isError) {
    LobbyChatPacket chat;
    chat.Sender = std::move(sender);
    chat.Message = std::move(message);
    chat.IsError = isError;
    return chat;
}

// A big-endian int body.
std::vector<std::uint8_t> Int(std::int32_t value) {
    // Shifting the unsigned form keeps negative values well defined. The highest byte goes first,
    // so Int(9) gives 0, 0, 0, 9.
    const auto bits = static_cast<std::uint32_t>(value);
    return {static_cast<std::uint8_t>(bits >> 24), static_cast<std::uint8_t>(bits >> 16),
            static_cast<std::uint8_t>(bits >> 8), static_cast<std::uint8_t>(bits)};
}

// Stand-ins for the spawners and rooms: a task whose status the test sets and rooms by id.
struct StandInTask final : ILobbySpawnTask {
    SpawnStatus Status() const override { return status; }
    engine::Event<SpawnStatus>& StatusChanged() override { return changed; }
    // Empty until the test fills it, which has to happen before the task is set to Finalized.
    std::optional<StringDictionary> FinalizationData() const override { return finalization; }
    void Abort() override { ++aborts; }
    void KillSpawnedProcess() override { ++kills; }
    // The status is stored before the event is raised, so a listener that reads Status() from
    // inside its handler sees the new value.
    void Set(SpawnStatus next) {
        status = next;
        changed.Invoke(next);
    }
    SpawnStatus status = SpawnStatus::InQueue;
    engine::Event<SpawnStatus> changed;
    std::optional<StringDictionary> finalization;
    // Aborts and kills are counted apart, so a test can tell which of the two ways of ending a
    // spawn the lobby used.
    int aborts = 0;
    int kills = 0;
};

struct StandInRoom final : ILobbyRoom {
    std::string RoomIp() const override { return "10.0.0.7"; }
    std::int32_t RoomPort() const override { return 1500; }
    engine::Event<>& Destroyed() override { return destroyed; }
    // The callback runs before this returns, with an empty error for success, so the lobby can
    // answer the access request without waiting for anything.
    void GetAccess(const std::shared_ptr<IPeer>&, const StringDictionary&, AccessCallback callback) override {
        RoomAccessPacket access;
        access.Token = "t0k";
        callback(access, "");
    }
    engine::Event<> destroyed;
};

struct StandInServers final : ILobbyGameServers {
    // The request is recorded even when there is no task to return, so the length of the list
    // counts attempts to start, failed ones included.
    std::shared_ptr<ILobbySpawnTask> Spawn(const StringDictionary& properties, const std::string& region,
                                           const std::string& args) override {
        spawned.push_back({properties, region, args});
        return next;
    }
    // Only id 12 is known; the finalization data of a test must name it for the lobby to find a
    // room.
    std::shared_ptr<ILobbyRoom> FindRoom(std::int32_t id) override { return id == 12 ? room : nullptr; }
    struct Request {
        StringDictionary properties;
        std::string region;
        std::string args;
    };
    std::vector<Request> spawned;
    // Null until a test sets it, and a null task is what makes a start fail with "Servers are
    // busy". It also gives the test a handle for driving the status of the task the lobby
    // received.
    std::shared_ptr<StandInTask> next;
    std::shared_ptr<StandInRoom> room = std::make_shared<StandInRoom>();
};

// A push as a client received it: op code and body.
struct Push {
    std::int16_t code;
    std::vector<std::uint8_t> body;
    std::string Text() const { return {body.begin(), body.end()}; }
    // Decodes the body as the given packet type. The type is the caller's choice, so the op code
    // should be checked first; bytes left over after reading are not noticed.
    template <class Packet>
    Packet As() const {
        Packet packet;
        EndianBinaryReader reader(body);
        packet.FromBinaryReader(reader);
        return packet;
    }
};

// Runs a real host with the lobbies and matchmaker modules, and reaches it through in-memory
// clients. Requests return their answer directly, while pushes gather in an inbox per user name
// until Take empties it. Lobby factories made by AddFactory add to one shared count of destroyed
// lobbies.
class LobbiesModuleTest : public mastertest::HostTest {
protected:
    // The base fixture is set up first because MakeHost belongs to it. Both modules hang under the
    // host's object and are in place before the server starts listening.
    void SetUp() override {
        HostTest::SetUp();
        host = &MakeHost();
        lobbies = &engine::GameObject::Create("Lobbies", &host->Owner()).AddComponent<LobbiesModule>();
        matchmaker = &engine::GameObject::Create("Matchmaker", &host->Owner()).AddComponent<MatchmakerModule>();
        // "duo": two teams of one; "squad": teams of two; "none": makes no lobby.
        AddFactory("duo", 1, 1);
        AddFactory("squad", 2, 1);
        // Returns a null lobby, the one way here to reach the "Lobby registration failed" answer.
        // It never asks for a lobby id, so it leaves the numbering alone.
        lobbies->AddFactory(std::make_shared<LobbyFactoryAnonymous>(
            "none", *lobbies, [](LobbiesModule&, const StringDictionary&, const std::shared_ptr<IPeer>&) {
                return std::shared_ptr<ILobby>();
            }));
        ASSERT_TRUE(host->StartServer(5000));
    }

    // Registers a factory for lobbies with the teams red and blue, in that order. Each holds up to
    // teamSize players, so "duo" (size 1) takes two members and "squad" (size 2) takes four.
    void AddFactory(const std::string& id, std::int32_t teamSize, std::int32_t teamMin) {
        lobbies->AddFactory(std::make_shared<LobbyFactoryAnonymous>(
            id, *lobbies,
            [this, teamSize, teamMin](LobbiesModule& module, const StringDictionary& properties,
                                      const std::shared_ptr<IPeer>&) {
                std::vector<std::shared_ptr<LobbyTeam>> teams;
                for (const char* name : {"red", "blue"}) {
                    auto team = std::make_shared<LobbyTeam>(name);
                    team->MaxPlayers = teamSize;
                    team->MinPlayers = teamMin;
                    teams.push_back(team);
                }
                // The module hands out the ids, starting at 0 and rising by one, and the tests
                // rely on that when they predict them.
                auto lobby = std::make_shared<TestLobby>(module.GenerateLobbyId(), teams, &module, LobbyConfig{});
                if (const auto name = properties.find("kel.lobbyName"); name != properties.end())
                    lobby->SetName(name->second);
                // Counts how often lobbies report their end, so a second report for the same lobby
                // would show as a wrong total.
                lobby->Destroyed().Subscribe([this](ILobby*) { ++destroyedCount; });
                return lobby;
            }));
    }

    // A connected client; logged in as `name` unless it is empty.
    Client& Connect(const std::string& name) {
        // The clients live in a deque, whose elements stay where they are when more are added at
        // the end. References returned earlier therefore stay valid, which they would not in a
        // vector.
        Client& client = clients.emplace_back(HostTest::Connect(*host));
        if (!name.empty()) {
            // Login is brought about by attaching a loaded user extension to the server's end of
            // the connection; no login request is sent. A guest lacks the extension altogether.
            auto user = std::make_shared<UserExtension>(client.serverEnd);
            auto account = std::make_shared<mastertest::FakeAccount>();
            account->SetUsername(name);
            user->Load(account);
            client.serverEnd->AddExtension<IUserExtension>(user);
        }
        // The handler keeps a reference into the map, which is sound because map entries do not
        // move. Clients with the same name, all guests among them, share one inbox.
        auto& pushes = inbox[name];
        client.peer->MessageReceived().Subscribe([&pushes](const std::shared_ptr<IIncommingMessage>& message) {
            pushes.push_back({message->OpCode(), message->AsBytes()});
        });
        return client;
    }
    // An empty factory name leaves the key out altogether, which differs from sending a name that
    // nobody registered.
    static Answer Create(Client& client, const std::string& factory) {
        StringDictionary properties{{"kel.lobbyName", "방"}};
        if (!factory.empty()) properties.insert_or_assign("kel.lobbyFactory", factory);
        return client.Request(KelOpCodes::CreateLobby, ser::ToBytes(properties));
    }
    // Creates a lobby that is expected to succeed and decodes its id. A failed request is reported
    // but does not stop the test; an answer that is not four bytes long gives -1, an id no created
    // lobby has.
    std::int32_t CreateId(Client& client, const std::string& factory) {
        const Answer answer = Create(client, factory);
        EXPECT_EQ(answer.status, ResponseStatus::Success) << answer.Text();
        std::int32_t id = -1;
        EndianBinaryReader reader(answer.data);
        return answer.data.size() == 4 ? reader.ReadInt32() : id;
    }
    // Every client is pumped, not just the one asked about, since one request may push to several
    // members.
    void PumpAll() {
        for (Client& client : clients) client.Pump();
    }
    // The op codes a client received since the last call, emptying its inbox.
    std::vector<Push> Take(const std::string& name) {
        PumpAll();
        // The exchange swaps in an empty vector but leaves the map entry in place, so the
        // reference held by the message handler stays good.
        return std::exchange(inbox[name], {});
    }
    static std::vector<std::int16_t> Codes(const std::vector<Push>& pushes) {
        std::vector<std::int16_t> codes;
        for (const auto& push : pushes) codes.push_back(push.code);
        return codes;
    }

    ServerBehaviour* host = nullptr;
    LobbiesModule* lobbies = nullptr;
    MatchmakerModule* matchmaker = nullptr;
    std::deque<Client> clients;
    std::map<std::string, std::vector<Push>> inbox;
    // Only lobbies from AddFactory are counted; the automatic ones are built elsewhere and do not
    // subscribe.
    int destroyedCount = 0;
};

// Walks the refusals in turn and then shows, by the ids given out, that refused requests use none
// up.
TEST_F(LobbiesModuleTest, CreationRefusalsAndTheFirstId) {
    Client& ann = Connect("Ann");
    struct Case {
        std::string factory;
        ResponseStatus status;
        std::string text;
    };
    for (const Case& c : std::vector<Case>{
             {"", ResponseStatus::Failed, "Invalid request (undefined factory)"},
             {"nowhere", ResponseStatus::Failed, "Unavailable lobby factory"},
             {"none", ResponseStatus::Error, "Lobby registration failed"},
         }) {
        const Answer answer = Create(ann, c.factory);
        EXPECT_EQ(answer.status, c.status) << c.factory;
        EXPECT_EQ(answer.Text(), c.text) << c.factory;
    }
    // Still id 0 after three refusals.
    EXPECT_EQ(CreateId(ann, "duo"), 0);
    // The creator does not join; once in a lobby it may not create another.
    EXPECT_EQ(lobbies->FindLobby(0)->PlayerCount(), 0);
    // Joining is what makes the next creation fail; having created the lobby does not.
    EXPECT_EQ(ann.Request(KelOpCodes::JoinLobby, std::int32_t{0}).status, ResponseStatus::Success);
    EXPECT_EQ(Create(ann, "duo").Text(), "You are already in a lobby");

    // From here on a creator needs level 5. Kim starts below it, is refused, and succeeds once the
    // level is raised on the server's end of the same connection.
    lobbies->CreateLobbiesPermissionLevel = 5;
    const Answer low = Create(Connect("Kim"), "duo");
    EXPECT_EQ(low.status, ResponseStatus::Unauthorized);
    EXPECT_EQ(low.Text(), "Insufficient permissions");
    // Kim is the client connected last, so the back of the deque is Kim.
    clients.back().serverEnd->GetExtension<PeerSecurityExtension>()->PermissionLevel = 5;
    // The next id is 1, because neither Ann's nor Kim's refused request took one.
    EXPECT_EQ(CreateId(clients.back(), "duo"), 1);
}

// The rows run in order against the same two users, so each depends on the ones before: Ann's
// fourth request is refused only because three have succeeded. The guest is tried before and
// after, to show that the answer does not change with the number of lobbies.
TEST_F(LobbiesModuleTest, OnlyALoggedInUserCreatesAndOwnsThreeAtMost) {
    Client& ann = Connect("Ann");
    Client& guest = Connect("");
    struct Case {
        Client* creator;
        ResponseStatus status;
        std::string text;
    };
    for (const Case& c : std::vector<Case>{
             {&guest, ResponseStatus::Unauthorized, "You're not logged in"},
             {&ann, ResponseStatus::Success, ""},
             {&ann, ResponseStatus::Success, ""},
             {&ann, ResponseStatus::Success, ""},
             {&ann, ResponseStatus::Failed, "You already own the most lobbies you may create"},
             {&guest, ResponseStatus::Unauthorized, "You're not logged in"},
         }) {
        const Answer answer = Create(*c.creator, "duo");
        EXPECT_EQ(answer.status, c.status) << answer.Text();
        // On success the body holds the new id in binary, so the text is compared only for
        // refusals.
        if (c.status != ResponseStatus::Success) {
            EXPECT_EQ(answer.Text(), c.text);
        }
    }
    EXPECT_EQ(lobbies->Lobbies().size(), 3u);
    EXPECT_EQ(CreateId(Connect("Bob"), "duo"), 3);  // the cap is per user
    // A destroyed lobby no longer counts against its owner.
    static_cast<BaseLobby*>(lobbies->FindLobby(0))->Destroy();
    // Ids are not reused: lobby 0 is gone, yet after Ann's 0 to 2 and Bob's 3 the new lobby is
    // number 4.
    EXPECT_EQ(CreateId(ann, "duo"), 4);
}

// Covers each lobby request with a body that is well formed, so that the refusal comes from the
// missing lobby and not from decoding. Id 9 stands for a lobby that was never created.
TEST_F(LobbiesModuleTest, APeerInNoLobbyIsRefusedByEveryRequest) {
    Client& ann = Connect("Ann");
    LobbyPropertiesSetPacket properties;
    properties.LobbyId = 9;
    properties.Properties = StringDictionary{{"map", "desert"}};
    LobbyJoinTeamPacket team;
    team.TeamName = "red";
    IntPairPacket member;
    member.A = 9;
    struct Case {
        std::int16_t code;
        std::vector<std::uint8_t> body;
        ResponseStatus status;
        std::string text;
    };
    const std::vector<std::uint8_t> noBody;
    // The answers are not uniform, and clients see the differences. Leaving succeeds although
    // there is nothing to leave, starting a game and asking for room access end in an internal
    // error, and the wording varies between "Lobby was not found", "Lobby not found" and "You're
    // not in a lobby". The 1 sent with the ready request is the flag, not a lobby id.
    for (const Case& c : std::vector<Case>{
             {KelOpCodes::JoinLobby, Int(9), ResponseStatus::Failed, "Lobby was not found"},
             {KelOpCodes::LeaveLobby, Int(9), ResponseStatus::Success, ""},
             {KelOpCodes::SetLobbyProperties, properties.ToBytes(), ResponseStatus::Failed, "Lobby was not found"},
             {KelOpCodes::SetMyLobbyProperties, ser::ToBytes(StringDictionary{{"a", "b"}}), ResponseStatus::Failed,
              "Lobby was not found"},
             {KelOpCodes::LobbySetReady, Int(1), ResponseStatus::Failed, "You're not in a lobby"},
             {KelOpCodes::JoinLobbyTeam, team.ToBytes(), ResponseStatus::Failed, "You're not in a lobby"},
             {KelOpCodes::LobbyStartGame, noBody, ResponseStatus::Error, "Internal Server Error"},
             {KelOpCodes::GetLobbyRoomAccess, ser::ToBytes(StringDictionary{}), ResponseStatus::Error,
              "Internal Server Error"},
             {KelOpCodes::GetLobbyMemberData, member.ToBytes(), ResponseStatus::Failed, "Lobby not found"},
             {KelOpCodes::GetLobbyInfo, Int(9), ResponseStatus::Failed, "Lobby not found"},
         }) {
        const Answer answer = ann.Request(c.code, c.body);
        EXPECT_EQ(answer.status, c.status) << c.code;
        EXPECT_EQ(answer.Text(), c.text) << c.code;
    }
    // A chat line from outside any lobby is dropped without an answer.
    EXPECT_FALSE(ann.Request(KelOpCodes::LobbySendChatMessage, "hi").received);
    // None of the refused requests may leave a push behind either.
    EXPECT_TRUE(Take("Ann").empty());
}

// Follows one squad from its first member to its last. The inboxes are emptied at each stage, so
// the lists of op codes are exact: an extra push fails the test as surely as a missing one.
TEST_F(LobbiesModuleTest, JoinsAndLeavesArePushedAndTheLastLeaveDestroysOnce) {
    Client& ann = Connect("Ann");
    Client& bob = Connect("Bob");
    const std::int32_t id = CreateId(ann, "squad");

    const Answer joined = ann.Request(KelOpCodes::JoinLobby, id);
    ASSERT_EQ(joined.status, ResponseStatus::Success) << joined.Text();
    // The answer to a join carries the full state of the lobby, including who the asker is. The
    // most players is 4, from two teams of two, and the first member lands in red, the first team
    // listed.
    const auto data = joined.As<LobbyDataPacket>();
    EXPECT_EQ(data.CurrentUserUsername, "Ann");
    EXPECT_EQ(data.GameMaster, "Ann");
    EXPECT_EQ(data.LobbyName, "방");
    EXPECT_EQ(data.LobbyType, "squad");
    EXPECT_EQ(data.MaxPlayers, 4);
    ASSERT_EQ(data.Players.size(), 1u);
    EXPECT_EQ(data.Players.at("Ann")->Team, "red");
    EXPECT_TRUE(Take("Ann").empty());  // the first member learns its mastership from the data

    // Red has one member and blue none when Bob joins, so he goes to blue.
    EXPECT_EQ(bob.Request(KelOpCodes::JoinLobby, id).status, ResponseStatus::Success);
    EXPECT_EQ(bob.Request(KelOpCodes::JoinLobby, id).Text(), "You're already in a lobby");
    // The joiner hears nothing of its own join; the least-filled team takes it.
    EXPECT_TRUE(Take("Bob").empty());
    // Only members who were there before hear of a join, and the push carries the joiner's whole
    // data, team included.
    const auto annHeard = Take("Ann");
    ASSERT_EQ(Codes(annHeard), (std::vector<std::int16_t>{KelOpCodes::LobbyMemberJoined}));
    EXPECT_EQ(annHeard[0].As<LobbyMemberData>().Team, "blue");
    EXPECT_EQ(annHeard[0].As<LobbyMemberData>().Username, "Bob");

    // The game master leaves: the new master is named before it goes, then it hears
    // 32058; the rest hear 32061.
    EXPECT_EQ(ann.Request(KelOpCodes::LeaveLobby, id).status, ResponseStatus::Success);
    const auto annLeft = Take("Ann");
    ASSERT_EQ(Codes(annLeft), (std::vector<std::int16_t>{KelOpCodes::LobbyMasterChange, KelOpCodes::LeftLobby}));
    // The body of the leaver's own push is the bare lobby id, whereas those who stay receive the
    // name of the one who left.
    EXPECT_EQ(annLeft[1].body, Int(id));
    const auto bobHeard = Take("Bob");
    ASSERT_EQ(Codes(bobHeard), (std::vector<std::int16_t>{KelOpCodes::LobbyMasterChange, KelOpCodes::LobbyMemberLeft}));
    // The new master's name travels as plain text rather than as a packet, and so does the name of
    // the leaver below.
    EXPECT_EQ(bobHeard[0].Text(), "Bob");
    EXPECT_EQ(bobHeard[1].Text(), "Ann");
    EXPECT_EQ(CreateId(ann, "duo"), id + 1);  // after leaving, creating works again

    // The last member's disconnection destroys the lobby once and drops it from the list.
    bob.serverEnd->Disconnect("gone");
    // Ann's new duo has no members either but still stands, so the count of 1 belongs to the squad
    // alone. Losing its last member ends a lobby at once; one that nobody has joined yet is given
    // time.
    EXPECT_EQ(destroyedCount, 1);
    EXPECT_EQ(lobbies->FindLobby(id), nullptr);
    // The request agrees with the module's own lookup: the id is unknown to clients too.
    EXPECT_EQ(ann.Request(KelOpCodes::GetLobbyInfo, id).Text(), "Lobby not found");
}

// A duo has one place in each team, so Ann and Bob fill it and Cat, the third, finds no team to
// enter.
TEST_F(LobbiesModuleTest, TeamsFillAndSwitch) {
    Client& ann = Connect("Ann");
    Client& bob = Connect("Bob");
    Client& cat = Connect("Cat");
    Client& guest = Connect("");
    const std::int32_t id = CreateId(ann, "duo");
    // The guest is turned away for having no user name, before there is any shortage of places.
    EXPECT_EQ(guest.Request(KelOpCodes::JoinLobby, id).Text(), "Invalid username");
    EXPECT_EQ(ann.Request(KelOpCodes::JoinLobby, id).status, ResponseStatus::Success);
    EXPECT_EQ(bob.Request(KelOpCodes::JoinLobby, id).status, ResponseStatus::Success);
    EXPECT_EQ(cat.Request(KelOpCodes::JoinLobby, id).Text(), "Lobby is full");
    // Clears the pushes caused by the joins, so that the next Take shows only what the refused
    // switch produced.
    Take("Ann");
    Take("Bob");

    // Both teams are full: switching is refused with a system line in the chat. The
    // LobbyId of the request plays no part.
    LobbyJoinTeamPacket team;
    // Lobby 77 does not exist; the request works on the lobby the peer is in, so the wrong id
    // changes nothing here or in the successful switch below.
    team.LobbyId = 77;
    team.TeamName = "blue";
    // The refusal reaches Ann twice: as the answer, which names the team, and as a chat line,
    // which gives the reason.
    EXPECT_EQ(ann.Request(KelOpCodes::JoinLobbyTeam, team.ToBytes()).Text(), "Failed to join a team: blue");
    const auto chat = Take("Ann");
    ASSERT_EQ(Codes(chat), (std::vector<std::int16_t>{KelOpCodes::LobbyChatMessage}));
    EXPECT_EQ(chat[0].As<LobbyChatPacket>(), Chat("System", "Team is full", true));

    // Bob leaves: Ann may move to blue, and everyone hears it.
    EXPECT_EQ(bob.Request(KelOpCodes::LeaveLobby, id).status, ResponseStatus::Success);
    // Discards the news of Bob's leaving.
    Take("Ann");
    EXPECT_EQ(ann.Request(KelOpCodes::JoinLobbyTeam, team.ToBytes()).status, ResponseStatus::Success);
    const auto moved = Take("Ann");
    ASSERT_EQ(Codes(moved), (std::vector<std::int16_t>{KelOpCodes::LobbyMemberChangedTeam}));
    // The one who moves hears the change as well, unlike a joiner, who is told nothing of its own
    // join.
    EXPECT_EQ(moved[0].As<StringPairPacket>(), Pair("Ann", "blue"));
}

// Takes one squad through lobby properties, member properties, ready flags, chat and a start by
// the wrong member. Ann joins first and so is game master; Bob is the ordinary member.
TEST_F(LobbiesModuleTest, PropertiesReadyFlagsAndChatReachTheMembers) {
    Client& ann = Connect("Ann");
    Client& bob = Connect("Bob");
    const std::int32_t id = CreateId(ann, "squad");
    ASSERT_EQ(ann.Request(KelOpCodes::JoinLobby, id).status, ResponseStatus::Success);
    ASSERT_EQ(bob.Request(KelOpCodes::JoinLobby, id).status, ResponseStatus::Success);
    Take("Ann");
    Take("Bob");

    // Switching to one's own team is refused without a message.
    LobbyJoinTeamPacket team;
    team.LobbyId = id;
    team.TeamName = "red";
    // Ann was placed in red when she joined. Unlike the full team in the previous test, this
    // refusal adds no line to the chat.
    EXPECT_EQ(ann.Request(KelOpCodes::JoinLobbyTeam, team.ToBytes()).Text(), "Failed to join a team: red");
    EXPECT_TRUE(Take("Ann").empty());

    // Lobby properties: only the game master; the first refusal stops, those before stay.
    LobbyPropertiesSetPacket set;
    set.LobbyId = id;
    // The pairs are applied in the order written, which the test depends on. "map" is set,
    // "locked" stops the request and "mode" is never tried; sorted by key, "locked" would come
    // first and nothing would be set.
    set.Properties = StringDictionary{{"map", "desert"}, {"locked", "1"}, {"mode", "duel"}};
    // Bob is not the game master, so he fails at the very first key and changes nothing.
    EXPECT_EQ(bob.Request(KelOpCodes::SetLobbyProperties, set.ToBytes()).Text(), "Failed to set the property: map");
    EXPECT_EQ(ann.Request(KelOpCodes::SetLobbyProperties, set.ToBytes()).Text(), "Failed to set the property: locked");
    const auto props = Take("Bob");
    // Two requests of three keys each yield a single push: Ann's "map", the only key that was
    // accepted.
    ASSERT_EQ(Codes(props), (std::vector<std::int16_t>{KelOpCodes::LobbyPropertyChanged}));
    EXPECT_EQ(props[0].As<StringPairPacket>(), Pair("map", "desert"));
    // The game master who made the change is told of it like everybody else.
    EXPECT_EQ(Codes(Take("Ann")), Codes(props));
    const auto info = bob.Request(KelOpCodes::GetLobbyInfo, id).As<LobbyDataPacket>();
    // The stored properties confirm what the pushes said: what came before the refusal is not
    // rolled back.
    EXPECT_EQ(info.LobbyProperties, (StringDictionary{{"map", "desert"}}));
    // The asker's name is filled in by a join but left empty when the same data is fetched as
    // information.
    EXPECT_EQ(info.CurrentUserUsername, "");

    // Member properties: pushed with the lobby id; a refused key is named.
    EXPECT_EQ(
        bob.Request(KelOpCodes::SetMyLobbyProperties, ser::ToBytes(StringDictionary{{"color", "green"}, {"rank", "9"}}))
            .Text(),
        "Failed to set property: rank");
    const auto memberProps = Take("Ann");
    // "color" was accepted before "rank" was refused, so it stays and is pushed, just as with
    // lobby properties.
    ASSERT_EQ(Codes(memberProps), (std::vector<std::int16_t>{KelOpCodes::LobbyMemberPropertyChanged}));
    const auto change = memberProps[0].As<LobbyMemberPropChangePacket>();
    EXPECT_EQ(change.LobbyId, id);
    EXPECT_EQ(change.Username, "Bob");
    EXPECT_EQ(change.Property, "color");
    EXPECT_EQ(change.Value, "green");
    // The request names the lobby by its id and the member by the id of the peer on the server's
    // side, not by user name.
    IntPairPacket who;
    who.A = id;
    who.B = bob.serverEnd->Id();
    const auto bobData = ann.Request(KelOpCodes::GetLobbyMemberData, who.ToBytes()).As<LobbyMemberData>();
    // The refused "rank" must not appear in the member's data.
    EXPECT_EQ(bobData.Properties, (StringDictionary{{"color", "green"}}));
    // No member has this peer id, so the lobby is found but the player is not.
    who.B = 4242;
    EXPECT_EQ(ann.Request(KelOpCodes::GetLobbyMemberData, who.ToBytes()).Text(), "Player is not in the lobby");

    // Ready flags travel as "True"/"False"; chat lines carry the member's name.
    EXPECT_EQ(bob.Request(KelOpCodes::LobbySetReady, std::int32_t{1}).status, ResponseStatus::Success);
    EXPECT_FALSE(bob.Request(KelOpCodes::LobbySendChatMessage, "안녕").received);
    const auto heard = Take("Ann");
    // The chat line is sent without an answer, so its push to Ann is the proof that it arrived.
    // The order matches the order in which Bob sent the two requests.
    ASSERT_EQ(Codes(heard),
              (std::vector<std::int16_t>{KelOpCodes::LobbyMemberReadyStatusChange, KelOpCodes::LobbyChatMessage}));
    EXPECT_EQ(heard[0].As<StringPairPacket>(), Pair("Bob", "True"));
    EXPECT_EQ(heard[1].As<LobbyChatPacket>(), Chat("Bob", "안녕", false));

    // The game master may start once the others are ready; the start needs a spawner.
    EXPECT_EQ(bob.Request(KelOpCodes::LobbyStartGame, std::vector<std::uint8_t>{}).Text(), "Failed starting the game");
    const auto notMaster = Take("Bob");
    // Guards the call to back() below. Bob's inbox also holds earlier pushes, so only the last
    // line is the reason for the refusal.
    ASSERT_FALSE(notMaster.empty());
    EXPECT_EQ(notMaster.back().As<LobbyChatPacket>().Message, "You're not the master of this game");
}

// The list is asked for twice, with no filter and with one that matches neither lobby, and must be
// the same both times: filters do not narrow the lobbies.
TEST_F(LobbiesModuleTest, TheGamesListHoldsEveryLobby) {
    Client& ann = Connect("Ann");
    CreateId(ann, "duo");
    CreateId(Connect("Bob"), "squad");
    for (const auto& filters : {StringDictionary{}, StringDictionary{{"map", "nowhere"}}}) {
        const Answer answer = ann.Request(KelOpCodes::FindGames, ser::ToBytes(filters));
        ASSERT_EQ(answer.status, ResponseStatus::Success);
        std::vector<GameInfoPacket> games;
        // The body is a count followed by that many packets with nothing between them, so they
        // have to be read in sequence from one reader.
        EndianBinaryReader reader(answer.data);
        const std::int32_t count = reader.ReadInt32();
        for (std::int32_t i = 0; i < count; ++i) games.emplace_back().FromBinaryReader(reader);
        ASSERT_EQ(games.size(), 2u);
        // The ids double as positions, since the list keeps the order of creation and numbering
        // starts at 0. The address ":-1" is an empty host with port -1, shown while no game is
        // running.
        for (std::int32_t i = 0; i < 2; ++i) {
            EXPECT_EQ(games[i].Id, i);
            EXPECT_EQ(games[i].Type, GameInfoType::Lobby);
            EXPECT_EQ(games[i].Address, ":-1");
            EXPECT_FALSE(games[i].IsPasswordProtected);
            EXPECT_EQ(games[i].Name, "방");
        }
        // The second lobby is the squad, with two teams of two.
        EXPECT_EQ(games[1].MaxPlayers, 4);
    }
}

// The fixture has already registered "duo" once, so this is the second registration. The count is
// taken beforehand, so that only the new warning matters.
TEST_F(LobbiesModuleTest, ARepeatedFactoryIdKeepsTheLaterWithOneWarning) {
    const auto before = Lines("LobbiesModule", LogLevel::Warn).size();
    AddFactory("duo", 3, 1);
    EXPECT_EQ(Lines("LobbiesModule", LogLevel::Warn).size(), before + 1);
    Client& ann = Connect("Ann");
    const std::int32_t id = CreateId(ann, "duo");
    // Two teams of three make 6; the earlier factory would have given 2.
    EXPECT_EQ(lobbies->FindLobby(id)->MaxPlayers(), 6);
}

TEST_F(LobbiesModuleTest, AStartedGameFollowsItsSpawnAndRoom) {
    auto servers = std::make_shared<StandInServers>();
    // Assigned before the first start, with no task ready yet, so that the first permitted start
    // is refused as busy.
    lobbies->GameServers = servers;
    Client& ann = Connect("Ann");
    Client& bob = Connect("Bob");
    const std::int32_t id = CreateId(ann, "duo");
    ASSERT_EQ(ann.Request(KelOpCodes::JoinLobby, id).status, ResponseStatus::Success);
    ASSERT_EQ(bob.Request(KelOpCodes::JoinLobby, id).status, ResponseStatus::Success);
    // A plain pointer into the module's lobby, good for as long as the lobby is registered;
    // nothing touches it after Destroy at the end.
    auto* lobby = static_cast<BaseLobby*>(lobbies->FindLobby(id));
    const Bytes noBody;

    // The game master's start before the others are ready is refused in the chat.
    EXPECT_EQ(ann.Request(KelOpCodes::LobbyStartGame, noBody).Text(), "Failed starting the game");
    EXPECT_EQ(Take("Ann").back().As<LobbyChatPacket>().Message, "Not all players are ready");
    ASSERT_EQ(bob.Request(KelOpCodes::LobbySetReady, std::int32_t{1}).status, ResponseStatus::Success);

    // No task: "Servers are busy" and the lobby stays as it was.
    EXPECT_EQ(ann.Request(KelOpCodes::LobbyStartGame, noBody).Text(), "Failed starting the game");
    EXPECT_EQ(Take("Bob").back().As<LobbyChatPacket>().Message, "Servers are busy");
    // A failed start also leaves Bob's ready flag as it was: the next start succeeds without his
    // setting it again.
    EXPECT_EQ(lobby->State(), LobbyState::Preparations);

    servers->next = std::make_shared<StandInTask>();
    EXPECT_EQ(ann.Request(KelOpCodes::LobbyStartGame, noBody).status, ResponseStatus::Success);
    // The arguments carry the lobby's id to the spawned process.
    EXPECT_EQ(servers->spawned.back().args, "-kelLobbyId " + std::to_string(id));
    EXPECT_EQ(servers->spawned.back().properties.at("kel.isPrivate"), "false");
    EXPECT_EQ(lobby->State(), LobbyState::StartingGameServer);
    EXPECT_EQ(lobby->StatusText(), "Starting game server");
    // A start that goes through clears the ready flags, which is why Bob has to set his again
    // before the second start.
    EXPECT_FALSE(lobby->GetMember("Bob")->IsReady);
    EXPECT_EQ(bob.Request(KelOpCodes::GetLobbyRoomAccess, ser::ToBytes(StringDictionary{})).Text(),
              "Game is not running");

    // Finalised with a known room: the games list shows its address; access is granted.
    servers->next->finalization = StringDictionary{{"kel.roomId", "12"}};
    // The finalization data must already be in place, because the lobby reads the room id from it
    // while handling this event.
    servers->next->Set(SpawnStatus::Finalized);
    EXPECT_EQ(lobby->State(), LobbyState::GameInProgress);
    // The address is the room's host and port joined by a colon.
    EXPECT_EQ(lobbies->GetPublicGames(nullptr, {}).at(0).Address, "10.0.0.7:1500");
    const Answer access = bob.Request(KelOpCodes::GetLobbyRoomAccess, ser::ToBytes(StringDictionary{}));
    ASSERT_EQ(access.status, ResponseStatus::Success);
    EXPECT_EQ(access.As<RoomAccessPacket>().Token, "t0k");

    // The room goes: back to preparations with no address.
    servers->room->destroyed.Invoke();
    // The lobby outlives its room and can start another game, as the next steps do.
    EXPECT_EQ(lobby->State(), LobbyState::Preparations);
    EXPECT_EQ(lobby->StatusText(), "Failed to start server");
    EXPECT_EQ(lobbies->GetPublicGames(nullptr, {}).at(0).Address, ":-1");

    // A spawn that fails while starting says so; destroying the lobby kills its spawn.
    ASSERT_EQ(bob.Request(KelOpCodes::LobbySetReady, std::int32_t{1}).status, ResponseStatus::Success);
    // Each start gets a fresh task. The name keeps this one at hand for the kill count checked at
    // the end.
    auto failing = servers->next = std::make_shared<StandInTask>();
    EXPECT_EQ(ann.Request(KelOpCodes::LobbyStartGame, noBody).status, ResponseStatus::Success);
    // Clears the pushes of the start, so that the last message read below comes from the failure.
    Take("Bob");
    failing->Set(SpawnStatus::Aborting);
    EXPECT_EQ(lobby->State(), LobbyState::Preparations);
    EXPECT_EQ(Take("Bob").back().As<LobbyChatPacket>().Message, "Failed to start a game server");
    lobby->Destroy();
    // The lobby still kills its last spawn, even though that task already reported that it was
    // aborting.
    EXPECT_EQ(failing->kills, 1);
    EXPECT_EQ(destroyedCount, 1);
}

// The status texts of an automatic lobby of two teams of three, one a second, with the
// spawn requests made by then.
class AutoLobbyTest : public LobbiesModuleTest {
protected:
    // Each team takes two to three players, so a lobby needs four to begin and is full at six. The
    // countdown runs only because StartAutomation is called here; building the lobby does not
    // start it.
    void AddAutoFactory() {
        lobbies->AddFactory(std::make_shared<LobbyFactoryAnonymous>(
            "auto", *lobbies, [](LobbiesModule& module, const StringDictionary&, const std::shared_ptr<IPeer>&) {
                std::vector<std::shared_ptr<LobbyTeam>> teams;
                for (const char* name : {"red", "blue"}) {
                    auto team = std::make_shared<LobbyTeam>(name);
                    team->MaxPlayers = 3;
                    team->MinPlayers = 2;
                    teams.push_back(team);
                }
                auto lobby = std::make_shared<BaseLobbyAuto>(module.GenerateLobbyId(), teams, &module, LobbyConfig{});
                lobby->StartAutomation();
                return lobby;
            }));
    }
    // `players` join; `switcher`, when given, then moves to the red team.
    std::vector<std::string> Countdown(int players, int seconds, int switcher = -1) {
        // No task is prepared in these servers, so every start fails; the tests use that to see
        // whether the lobby tries again.
        lobbies->GameServers = servers;
        AddAutoFactory();
        // The host creates the lobby without joining, so it is not counted among the players.
        const std::int32_t id = CreateId(Connect("Host"), "auto");
        // Players go to the team with the fewest members, red first, so those with even numbers
        // land in red and those with odd numbers in blue.
        for (int i = 0; i < players; ++i)
            EXPECT_EQ(Connect("P" + std::to_string(i)).Request(KelOpCodes::JoinLobby, id).status,
                      ResponseStatus::Success);
        if (switcher >= 0) {
            LobbyJoinTeamPacket team;
            team.TeamName = "red";
            // The host is the client at index 0, which puts player n at n + 1.
            EXPECT_EQ(clients[static_cast<std::size_t>(switcher) + 1]
                          .Request(KelOpCodes::JoinLobbyTeam, team.ToBytes())
                          .status,
                      ResponseStatus::Success);
        }
        auto* lobby = static_cast<BaseLobby*>(lobbies->FindLobby(id));
        std::vector<std::string> texts;
        // Each step advances the shared timer by one second and then reads the text, so texts[0]
        // is what stands after the first second.
        for (int second = 0; second < seconds; ++second) {
            STimer::Instance().Update(1.0);
            texts.push_back(lobby->StatusText());
        }
        return texts;
    }
    std::shared_ptr<StandInServers> servers = std::make_shared<StandInServers>();
};

TEST_F(AutoLobbyTest, FullTeamsCountFromFiveAndStartOnce) {
    // Six players fill both teams, which gives the short countdown. Six seconds cover 5 down to 0,
    // and two more leave room for a second attempt that must not come.
    const auto texts = Countdown(6, 8);
    EXPECT_EQ(std::vector<std::string>(texts.begin(), texts.begin() + 6),
              (std::vector<std::string>{"Starting game in 5", "Starting game in 4", "Starting game in 3",
                                        "Starting game in 2", "Starting game in 1", "Starting game in 0"}));
    EXPECT_EQ(servers->spawned.size(), 1u);  // no retry after the failed start
}

TEST_F(AutoLobbyTest, EnoughPlayersCountFromNine) {
    // Four players make two in each team, enough for the minimum but not full, so the longer
    // countdown applies. It reaches 0 on the tenth second, at index 9, and the eleventh would show
    // a retry.
    const auto texts = Countdown(4, 11);
    EXPECT_EQ(texts.front(), "Starting game in 9");
    EXPECT_EQ(texts[9], "Starting game in 0");
    EXPECT_EQ(servers->spawned.size(), 1u);
}

TEST_F(AutoLobbyTest, TooFewPlayersKeepWaiting) {
    // The two minimums add up to four, so three players are one short, and no amount of waiting
    // starts the countdown.
    const auto texts = Countdown(3, 12);
    EXPECT_EQ(texts, std::vector<std::string>(12, "Waiting for players: 1 more"));
    EXPECT_TRUE(servers->spawned.empty());
}

TEST_F(AutoLobbyTest, AShortTeamKeepsWaiting) {
    // P0 and P2 begin in red, P1 and P3 in blue. After the move red has three and blue one, so the
    // total of four is enough while blue is below its minimum of two.
    const auto texts = Countdown(4, 12, 1);  // P1 leaves blue for red
    EXPECT_EQ(texts, std::vector<std::string>(12, "Not enough players in team 'blue'"));
    EXPECT_TRUE(servers->spawned.empty());
}

// A lobby that has had no member for a minute is destroyed, an automatic one with its
// countdown; a member who joins within the minute keeps it.
TEST_F(AutoLobbyTest, ALobbyWithoutMembersGoesAfterAMinute) {
    // Countdown is not used here, so the factory has to be added by the test. One member is too
    // few for the automatic lobby to begin, so its countdown cannot disturb the long cases.
    AddAutoFactory();
    struct Case {
        std::string factory;
        int joinAt;   // second at which Bob joins, -1 for never
        int seconds;
        bool kept;
    };
    for (const Case& c : std::vector<Case>{
             {"duo", -1, 59, true},
             {"duo", -1, 60, false},
             {"auto", -1, 59, true},
             {"auto", -1, 60, false},
             {"duo", 30, 200, true},
             {"auto", 30, 200, true},
         }) {
        SCOPED_TRACE(c.factory + " " + std::to_string(c.joinAt) + " " + std::to_string(c.seconds));
        // The number of clients so far makes each name new, which gives every case its own inbox
        // and keeps the limit of lobbies per user out of play.
        Client& owner = Connect("Owner" + std::to_string(clients.size()));
        Client& bob = Connect("Bob" + std::to_string(clients.size()));
        const std::int32_t id = CreateId(owner, c.factory);
        // Held weakly, so that the test does not itself keep the lobby alive and can see when the
        // last owner lets go.
        const std::weak_ptr<ILobby> lobby = lobbies->Lobbies().at(id);
        // The count runs on across the cases, so each one compares against its own starting value.
        const int destroyedBefore = destroyedCount;
        for (int second = 0; second < c.seconds; ++second) {
            // The join comes before the tick of that second, so with 30 the lobby has stood empty
            // for 30 ticks. The run then goes on to 200, far past the minute, to show that a
            // member stops the removal for good.
            if (second == c.joinAt) {
                EXPECT_EQ(bob.Request(KelOpCodes::JoinLobby, id).status, ResponseStatus::Success);
            }
            // The boundary is exact: after 59 ticks an empty lobby still stands, and the 60th
            // removes it.
            STimer::Instance().Update(1.0);
        }
        EXPECT_EQ(lobbies->FindLobby(id) != nullptr, c.kept);
        // Nothing holds a dropped lobby, its countdown included.
        EXPECT_EQ(lobby.expired(), !c.kept);
        // Only the "duo" factory subscribes to the count, so it says nothing about automatic
        // lobbies.
        if (c.factory == "duo") {
            EXPECT_EQ(destroyedCount - destroyedBefore, c.kept ? 0 : 1);
        }
        // Lobbies that were kept are destroyed by hand, so they do not stay on the shared timer
        // while later cases advance it.
        if (c.kept) static_cast<BaseLobby*>(lobbies->FindLobby(id))->Destroy();
    }
}

}  // namespace
}  // namespace zarvo
