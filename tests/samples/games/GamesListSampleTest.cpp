// The sample games list, create-game form and progress window against the master's real
// accounts, rooms, spawners, lobbies and matchmaker modules: a logged-in client clicks
// through the windows; a spawner and the spawned game server are the far ends of
// in-memory connections that the host accepted. Judged by the requests sent, the rows and
// texts shown and the dialogs raised; timed steps run on the manual clock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/widgets/Dropdown.hpp"
#include "engine/widgets/LayoutGroup.hpp"
#include "framework/client/KelLobbiesClient.hpp"
#include "framework/client/KelMatchmakerClient.hpp"
#include "framework/client/KelRoomsClient.hpp"
#include "framework/client/KelRoomsServer.hpp"
#include "framework/client/KelSpawnersClient.hpp"
#include "framework/client/KelSpawnersServer.hpp"
#include "framework/master/host/PeerSecurityExtension.hpp"
#include "framework/master/lobbies/LobbiesModule.hpp"
#include "framework/master/matchmaker/MatchmakerModule.hpp"
#include "framework/master/rooms/RoomsModule.hpp"
#include "framework/master/spawners/SpawnersModule.hpp"
#include "framework/packets/ClientsSpawnRequestPacket.hpp"
#include "framework/packets/RoomAccessRequestPacket.hpp"
#include "framework/packets/SpawnRequestPacket.hpp"
#include "samples/RegisterSamplesComponents.hpp"
#include "samples/games/CreateGameProgressUi.hpp"
#include "samples/games/CreateGameUi.hpp"
#include "samples/games/GamesListUi.hpp"
#include "tests/screens/ScreensMasterFixture.hpp"

namespace zarvo {
namespace {

using test::FakeClientSocket;

class GamesListSampleTest : public screenstest::ScreensMasterTest {
protected:
    // Modules go under the host's own object. ForestRoom is the one scene the master agrees to
    // spawn, which the refused spawn test relies on by asking for SwampRoom.
    void AddModules() override {
        auto& root = host->Owner();
        engine::GameObject::Create("Rooms", &root).AddComponent<RoomsModule>();
        auto& spawnersModule = engine::GameObject::Create("Spawners", &root).AddComponent<SpawnersModule>();
        spawnersModule.EnableClientSpawnRequests = true;
        spawnersModule.AllowedScenes = {"ForestRoom"};
        engine::GameObject::Create("Lobbies", &root).AddComponent<LobbiesModule>();
        engine::GameObject::Create("Matchmaker", &root).AddComponent<MatchmakerModule>();
    }
    void SetUp() override {
        ScreensMasterTest::SetUp();
        RegisterSamplesComponents();
        dialog = &MakeDialogBox();
        // The login result is not looked at in the callback; Settle delivers the reply and the
        // assertion then checks the client's state.
        auth.LogIn("kim", "secret1", [](const auto&, const auto&) {});
        Settle();
        ASSERT_TRUE(auth.IsLoggedIn());
        // The spawner and the game server it would start: connections with the level.
        spawner = Server();
        // The spawner accepts every request but starts no process. It keeps the packet, because a
        // test that plays the game server needs its spawn id and code.
        spawner->SetHandler(KelOpCodes::SpawnRequest, [this](const std::shared_ptr<IIncommingMessage>& message) {
            SpawnRequestPacket request;
            message->Deserialize(request);
            spawnRequests.push_back(request);
            message->Respond(ResponseStatus::Success);
        });
        // Registers over the connection that got its level in Server(), giving the master a
        // spawner to pass requests to.
        spawner->SendMessage(KelOpCodes::RegisterSpawner, SpawnerOptions{});
        PumpAll();
    }
    // A connection of a server process whose far end the host accepted, with the level.
    std::shared_ptr<FakeClientSocket> Server() {
        auto server = OpenSocket(*host);
        // The level is set on the host's peer, the remote end of this socket, because that is the
        // object the host knows the connection by.
        server->Remote()->GetExtension<PeerSecurityExtension>()->PermissionLevel = 1;
        // PumpAll walks this list, so a connection left out of it would never have its messages
        // delivered.
        servers.push_back(server);
        return server;
    }
    // One delivery can cause another on a different connection, for instance client to master to
    // spawner and back. Eight rounds let such chains run out; the number is fixed, so a longer
    // chain would need more.
    void PumpAll() {
        for (int round = 0; round < 8; ++round) {
            for (auto& server : servers) server->Pump();
            Settle();
        }
    }
    // A frame of `seconds`, with the frames delivered after it.
    void Step(double seconds) {
        // The frame runs first so that whatever the components send in it is delivered before the
        // caller checks. A text painted from a reply therefore appears one Step later.
        engine::Application::RunFrames(1, seconds);
        PumpAll();
    }
    // An empty string means that no dialog is shown, so comparing with "" checks that nothing was
    // raised.
    std::string DialogText() const { return dialog->IsShown() ? dialog->Data()->Message : std::string(); }

    GamesListUi& MakeList() {
        auto& window = Widget("GamesListUi", *canvas);
        // The window is kept inactive while it is built, so that it first goes live with its
        // children, clients and connection all in place.
        window.SetActive(false);
        auto& list = Widget("LayoutGroup", window);
        list.AddComponent<engine::LayoutGroup>();
        // The single row serves as the pattern. It does not count as shown: ShownRows is empty
        // while it exists, and a Setup with three games gives three rows.
        auto& row = Widget("GamesListUiItem", list);
        row.AddComponent<engine::Image>();
        row.AddComponent<engine::Button>();
        LabelIn("Name", row);
        LabelIn("Online", row);
        LabelIn("MapName", row);
        Widget("LockImage", row);
        row.AddComponent<GamesListUiItem>();
        for (const char* name : {"GameJoinButton", "RefreshButton", "CreateGameButton", "CloseButton"})
            ButtonIn(name, window);
        auto& games = window.AddComponent<GamesListUi>();
        games.UseClients(matchmaker, rooms, lobbies);
        games.Connection = socket;
        // Going active on an open connection makes the list send its games query, and PumpAll
        // brings the master's answer back before the test goes on.
        window.SetActive(true);
        PumpAll();
        return games;
    }
    CreateGameProgressUi& MakeProgress() {
        auto& window = Widget("CreateGameProgressUi", *canvas);
        // The window is returned hidden. It appears when a request is displayed, so tests can tell
        // a started creation by its active state.
        window.SetActive(false);
        ButtonIn("AbortButton", window);
        LabelIn("StatusText", window);
        Widget("RotatingImage", window);
        auto& progress = window.AddComponent<CreateGameProgressUi>();
        progress.UseClient(rooms);
        return progress;
    }
    CreateGameUi& MakeForm(const std::vector<CreateGameUi::MapSelection>& maps) {
        // Every form gets a new progress window, and the pointer moves to it. Tests reach the
        // request the form made through this member.
        progress = &MakeProgress();
        auto& window = Widget("CreateGameUi", *canvas);
        window.SetActive(false);
        InputIn("RoomName", window);
        auto& players = Widget("MaxPlayers", window).AddComponent<engine::Dropdown>();
        // Entry n sits at index n - 1. The range goes one past the accepted 2 to 10 on both sides,
        // so the refused values 1 and 11 can be picked.
        for (int n = 1; n <= 11; ++n) players.options.push_back(std::to_string(n));
        Widget("Map", window).AddComponent<engine::Dropdown>();
        Widget("MapImage", window).AddComponent<engine::Image>();
        ButtonIn("CreateButton", window);
        auto& form = window.AddComponent<CreateGameUi>();
        form.Maps = maps;
        form.UseClient(spawners);
        window.SetActive(true);
        return form;
    }
    void Create(CreateGameUi& form, const std::string& name, int maxPlayers) {
        form.RoomName->SetText(name);
        // The dropdown takes an index, not the number itself: 4 players is index 3, whose text is
        // "4".
        form.MaxPlayers->SetValue(maxPlayers - 1);
        form.CreateButton->onClick.Invoke();
        PumpAll();
    }

    DialogBoxUi* dialog = nullptr;
    // The four clients share the socket that logged in, so the master sees all their requests as
    // coming from the one user.
    KelMatchmakerClient matchmaker{socket};
    KelRoomsClient rooms{socket};
    KelLobbiesClient lobbies{socket};
    KelSpawnersClient spawners{socket};
    std::vector<std::shared_ptr<FakeClientSocket>> servers;
    std::shared_ptr<FakeClientSocket> spawner;
    std::vector<SpawnRequestPacket> spawnRequests;
    CreateGameProgressUi* progress = nullptr;
};

// Leaving the properties out gives a packet with no dictionary, which is a different case from an
// empty dictionary. The rows test uses both.
GameInfoPacket Game(std::int32_t id, const std::string& name, std::int32_t online, std::int32_t max,
                    std::optional<StringDictionary> properties = {}, bool locked = false) {
    GameInfoPacket game;
    game.Id = id;
    game.Type = GameInfoType::Room;
    game.Name = name;
    game.OnlinePlayers = online;
    game.MaxPlayers = max;
    game.Properties = std::move(properties);
    game.IsPasswordProtected = locked;
    return game;
}

TEST_F(GamesListSampleTest, RowsShowTheGamesAndOneCanBeSelected) {
    GamesListUi& games = MakeList();
    // Shown on an open connection: the games query with the empty filter.
    ASSERT_FALSE(SentBodies(KelOpCodes::FindGames).empty());
    EXPECT_EQ(SentBodies(KelOpCodes::FindGames).back(), (std::vector<std::uint8_t>{0, 0, 0, 0}));
    EXPECT_TRUE(games.ShownRows().empty());

    // A maximum of 0 means no limit, so the first row shows "3" and not "3/0". The map name falls
    // back to "Unknown" both for an empty dictionary and for none.
    games.Setup({Game(1, "Open field", 3, 0, StringDictionary{{"kel.mapName", "Forest"}}),
                 Game(2, "Arena", 3, 8, StringDictionary{}, true), Game(3, "Cave", 0, 5)});
    struct Row {
        const char* name;
        const char* online;
        const char* map;
        bool lock;
    };
    const Row expected[] = {{"Open field", "3", "Forest", false}, {"Arena", "3/8", "Unknown", true},
                            {"Cave", "0/5", "Unknown", false}};
    const auto rows = games.ShownRows();
    ASSERT_EQ(rows.size(), 3u);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i]->Name->text, expected[i].name);
        EXPECT_EQ(rows[i]->Online->text, expected[i].online) << expected[i].name;
        EXPECT_EQ(rows[i]->MapName->text, expected[i].map) << expected[i].name;
        EXPECT_EQ(rows[i]->LockImage->ActiveSelf(), expected[i].lock) << expected[i].name;
    }
    EXPECT_FALSE(games.GameJoinButton->interactable);
    // The click goes through the row's own button, and selecting a row is what enables the join
    // button.
    rows[1]->RowButton->onClick.Invoke();
    EXPECT_EQ(games.GetSelectedItem(), rows[1]);
    EXPECT_TRUE(games.GameJoinButton->interactable);
    Step(0.02);  // the row's button paints the row in every frame: it keeps the row's colour
    EXPECT_EQ(rows[1]->BgImage->color, rows[1]->SelectedBgColor);
    EXPECT_EQ(rows[0]->BgImage->color, rows[0]->DefaultBgColor);
    EXPECT_NE(rows[0]->DefaultBgColor, rows[1]->SelectedBgColor);
    rows[2]->RowButton->onClick.Invoke();  // the selection moves
    Step(0.02);
    EXPECT_EQ(games.GetSelectedItem(), rows[2]);
    EXPECT_EQ(rows[1]->BgImage->color, rows[1]->DefaultBgColor);
    EXPECT_EQ(rows[2]->BgImage->color, rows[2]->SelectedBgColor);
    // Clicking the selected row again clears the selection, and the join button is disabled with
    // it.
    rows[2]->RowButton->onClick.Invoke();  // and goes
    EXPECT_EQ(games.GetSelectedItem(), nullptr);
    EXPECT_FALSE(games.GameJoinButton->interactable);

    // A locked room asks for its password; the access is asked with it.
    rows[1]->RowButton->onClick.Invoke();
    // Joining a protected game opens the password dialog first; the access request goes out only
    // after the dialog is confirmed.
    games.GameJoinButton->onClick.Invoke();
    EXPECT_EQ(DialogText(), "Room is password protected. Please enter the password to proceed");
    dialog->Input->SetText("s3cret");
    dialog->Button3->onClick.Invoke();  // OK
    PumpAll();
    ASSERT_FALSE(SentBodies(KelOpCodes::GetRoomAccess).empty());
    // The body is kept in a named local so that the bytes outlive the reader working on them.
    const auto askedBody = SentBodies(KelOpCodes::GetRoomAccess).back();
    RoomAccessRequestPacket asked;
    EndianBinaryReader reader(askedBody);
    asked.FromBinaryReader(reader);
    // The id comes from the selected row's packet, the second game. The master has no such room,
    // as the rows were filled by hand, so it refuses.
    EXPECT_EQ(asked.RoomId, 2);
    EXPECT_EQ(asked.Password, "s3cret");
    EXPECT_EQ(DialogText(), "Room does not exist");  // the master's refusal, shown next
}

TEST_F(GamesListSampleTest, TheFormChecksWhatIsTypedAndSendsTheOptionsInOrder) {
    CreateGameUi& form = MakeForm({{"Forest", "ForestRoom", ""}, {"Desert", "DesertRoom", ""}});
    const std::string length = "Invalid length of game name, shoul be between 3 and 14";
    const std::string players = "Invalid number of max players. Value should be between 2 and 10";
    struct Case {
        const char* name;
        int maxPlayers;
        std::string refusal;  // empty: sent
    };
    // The cases sit on the limits: 2 and 15 characters fail, 3 and 14 pass. The name is measured
    // without its outer spaces, so three spaces count as 0 and " abc " as 3. For the players 1 and
    // 11 fail, while 2 and 10 pass.
    const std::vector<Case> cases = {
        {"ab", 4, length},          {"abcdefghijklmno", 4, length}, {"   ", 4, length}, {"abc", 1, players},
        {"abc", 11, players},       {" abc ", 2, ""},               {"abcdefghijklmn", 10, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The count is taken afresh for each case because the sent messages pile up over the whole
        // test.
        const std::size_t before = SentBodies(KelOpCodes::ClientsSpawnRequest).size();
        Create(form, c.name, c.maxPlayers);
        EXPECT_EQ(DialogText(), c.refusal);
        EXPECT_EQ(SentBodies(KelOpCodes::ClientsSpawnRequest).size(), before + (c.refusal.empty() ? 1 : 0));
        // Closed before the next case, so that an old refusal cannot be read as the new one.
        dialog->CloseDialog();
        // A second request waits for the first: abort the one made.
        if (c.refusal.empty() && progress->Request) {
            // The abort travels to the master, and the progress window turns the resulting status
            // into the dialog checked below. Only then can the next accepted case be sent.
            progress->Request->Abort();
            PumpAll();
            EXPECT_EQ(DialogText(), "Game creation aborted");
            dialog->CloseDialog();
        }
        PumpAll();
    }
    ClientsSpawnRequestPacket sent;
    // The first request sent is that of the case " abc " with 2 players, so the options must hold
    // the trimmed name and "2".
    const auto sentBody = SentBodies(KelOpCodes::ClientsSpawnRequest).front();
    EndianBinaryReader reader(sentBody);
    sent.FromBinaryReader(reader);
    ASSERT_TRUE(sent.Options);
    // Copied into a vector of pairs so that the comparison covers the order of the options as well
    // as their contents.
    std::vector<std::pair<std::string, std::string>> options(sent.Options->begin(), sent.Options->end());
    EXPECT_EQ(options, (std::vector<std::pair<std::string, std::string>>{
                           {"kel.maxPlayers", "2"}, {"kel.roomName", "abc"}, {"kel.mapName", "Forest"},
                           {"kel.sceneName", "ForestRoom"}}));
    // The form offers no choice of region and sends an empty one.
    EXPECT_EQ(sent.Region, "");

    // A map that is no longer offered: nothing is sent.
    form.Map->options = {"Ocean"};
    // The form looks up the chosen text among its maps. "Ocean" matches none of them, although
    // index 0 is a valid entry of the dropdown.
    form.Map->SetValue(0);
    const std::size_t before = SentBodies(KelOpCodes::ClientsSpawnRequest).size();
    Create(form, "abc", 4);
    EXPECT_EQ(DialogText(), "Invalid map selection");
    EXPECT_EQ(SentBodies(KelOpCodes::ClientsSpawnRequest).size(), before);
}

TEST_F(GamesListSampleTest, AnEmptyMapListAndARefusedSpawnSendNothingOrSayWhy) {
    CreateGameUi& empty = MakeForm({});
    Create(empty, "abc", 4);
    EXPECT_EQ(DialogText(), "Invalid map selection");
    EXPECT_TRUE(SentBodies(KelOpCodes::ClientsSpawnRequest).empty());
    dialog->CloseDialog();

    // The master refuses a scene it does not spawn.
    CreateGameUi& form = MakeForm({{"Swamp", "SwampRoom", ""}});
    // The form's own checks pass here, so the request does go out. The refusal comes from the
    // master, whose allowed scenes do not include SwampRoom.
    Create(form, "abc", 4);
    EXPECT_EQ(DialogText(), "Failed to create a game: All the servers are busy. Try again later");
    // A refused request never brings up the progress window, so the player is left with the dialog
    // alone.
    EXPECT_FALSE(progress->Owner().ActiveSelf());
}

// Create through to the room: the spawner is asked, the spawned game server registers its
// room and finishes its task with the room id, the window follows the status and asks for
// the room's access, which the rooms client receives.
TEST_F(GamesListSampleTest, ACreatedGameIsFollowedToItsRoomAccess) {
    CreateGameUi& form = MakeForm({{"Forest", "ForestRoom", ""}});
    std::vector<RoomAccessPacket> accesses;
    // The progress window asks for access through this same rooms client, so its event is where
    // the result can be seen.
    rooms.AccessReceived.Subscribe([&](const RoomAccessPacket& access) { accesses.push_back(access); });
    Create(form, "abc", 4);
    ASSERT_NE(progress->Request, nullptr);
    EXPECT_TRUE(progress->Owner().ActiveSelf());
    EXPECT_EQ(progress->StatusText->text, "Please wait...");
    // Timed frames are needed both for the master to pass the task to the spawner and for the
    // window to replace its first text with a status.
    for (int i = 0; i < 3; ++i) Step(0.1);
    ASSERT_EQ(spawnRequests.size(), 1u);
    // The number is the status itself measured against Finalized, which is 5: None gives 0 and
    // ProcessRegistered gives 4.
    EXPECT_EQ(progress->StatusText->text, "Progress: 0/5 (None)");

    // The game process speaks over a connection of its own. The spawner's connection reports that
    // the process started, and this one claims the task.
    auto game = Server();
    KelSpawnersServer gameSpawners(game, true);
    SpawnedProcessStartedPacket started;
    started.SpawnId = spawnRequests[0].SpawnId;
    spawner->SendMessage(KelOpCodes::ProcessStarted, started);
    std::shared_ptr<SpawnTaskController> task;
    // The id and the code are those the master sent to the spawner; together they tie this process
    // to its task. The controller arrives in the callback, so it is null until the messages are
    // pumped.
    gameSpawners.RegisterSpawnedProcess(spawnRequests[0].SpawnId, spawnRequests[0].SpawnCode,
                                        [&](const auto& made, const auto&) { task = made; });
    Step(0.1);
    Step(0.1);  // the window shows the status at its next frame
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(progress->StatusText->text, "Progress: 4/5 (ProcessRegistered)");
    KelRoomsServer gameRooms(game);
    std::shared_ptr<RoomController> room;
    RoomOptions options;
    options.RoomIp = "127.0.0.1";
    options.RoomPort = 1500;
    // The room is registered over the same connection as the task. Its id is given by the master,
    // so it can be read only after the callback has run.
    gameRooms.RegisterRoom(options, [&](const auto& made, const auto&) { room = made; });
    PumpAll();
    ASSERT_NE(room, nullptr);
    // The data holds strings only, so the id is written as text and the window parses it back into
    // a number before asking for access.
    task->FinalizeTask({{"kel.roomId", std::to_string(room->RoomId())}});
    PumpAll();
    Step(0.1);
    EXPECT_EQ(progress->StatusText->text, "Progress: 5/5 (Finalized)");
    ASSERT_EQ(accesses.size(), 1u);
    // The port is the one given in the room's options, which shows that the access belongs to the
    // room registered above.
    EXPECT_EQ(accesses[0].RoomPort, 1500);
    EXPECT_EQ(DialogText(), "");
    EXPECT_TRUE(progress->Owner().ActiveSelf());  // nothing here hides it on success
}

// Hands the data straight to the window, so no request, spawner or game process is needed.
TEST_F(GamesListSampleTest, FinalisationDataWithoutAUsableRoomIdAsksNothing) {
    CreateGameProgressUi& window = MakeProgress();
    struct Case {
        StringDictionary data;
        std::string dialog;
        bool asks;
    };
    // The whole text has to be a number: "4x" is refused and not read as 4, and an empty value
    // counts as not a number, not as missing. The last case is well formed, so it is asked, and
    // the master refuses it because no room 4 is registered.
    const std::vector<Case> cases = {
        {{}, "Game server finalized, but didn't include room id", false},
        {{{"kel.roomId", "4x"}}, "Game server finalized, but its room id is not a number", false},
        {{{"kel.roomId", ""}}, "Game server finalized, but its room id is not a number", false},
        {{{"kel.roomId", "4"}, {"kel.roomPsw", "pw"}}, "Failed to get access to room: Room does not exist", true},
    };
    for (const Case& c : cases) {
        const std::size_t before = SentBodies(KelOpCodes::GetRoomAccess).size();
        window.OnFinalizationDataRetrieved(c.data);
        PumpAll();
        EXPECT_EQ(DialogText(), c.dialog);
        EXPECT_EQ(SentBodies(KelOpCodes::GetRoomAccess).size(), before + (c.asks ? 1 : 0)) << c.dialog;
        dialog->CloseDialog();
    }
}

// A master that never answers the abort: the button waits its 10 s, the abort disables it,
// and 10 s later the window closes with a second, plain abort.
TEST_F(GamesListSampleTest, AnUnansweredAbortClosesTheWindowLater) {
    CreateGameProgressUi& window = MakeProgress();
    // A socket of its own with nobody answering at the far end. The abort goes out here, while the
    // fixture's socket stays connected to the real master.
    auto silent = std::make_shared<FakeClientSocket>();
    silent->Open();
    auto request = std::make_shared<SpawnRequestController>(spawners, 7, silent, StringDictionary{});
    window.Display(request);
    EXPECT_TRUE(window.Owner().ActiveSelf());
    EXPECT_FALSE(window.AbortButton->interactable);
    // 39 frames of 0.25 s make 9.75 s, just short of the 10 s wait. The two frames after the check
    // bring it to 10.25 s, past the limit without depending on the exact frame.
    engine::Application::RunFrames(39, 0.25);  // 9.75 s
    EXPECT_FALSE(window.AbortButton->interactable);
    engine::Application::RunFrames(2, 0.25);
    EXPECT_TRUE(window.AbortButton->interactable);
    window.AbortButton->onClick.Invoke();
    EXPECT_FALSE(window.AbortButton->interactable);
    // Counts again at each call, so the same lambda gives the total before and after the timeout.
    const auto aborts = [&] { return screenstest::FrameBodies(*silent, KelOpCodes::AbortSpawnRequest).size(); };
    EXPECT_EQ(aborts(), 1u);
    // The second wait is counted from the click, so the same 9.75 s must still leave the window
    // open.
    engine::Application::RunFrames(39, 0.25);
    EXPECT_TRUE(window.Owner().ActiveSelf());
    engine::Application::RunFrames(2, 0.25);
    EXPECT_FALSE(window.Owner().ActiveSelf());
    // The total is 2: one abort from the button and one sent as the window closed itself.
    EXPECT_EQ(aborts(), 2u);

    // A status below None closes a shown window and says so.
    window.Display(request);
    // The event is raised by hand, so the window has to react to the status alone, with no reply
    // from a master.
    request->StatusChanged.Invoke(SpawnStatus::Aborted);
    EXPECT_FALSE(window.Owner().ActiveSelf());
    EXPECT_EQ(DialogText(), "Game creation aborted");
}

}  // namespace
}  // namespace zarvo
