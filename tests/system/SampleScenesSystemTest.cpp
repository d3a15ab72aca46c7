// The framework's sample scenes in the real client's window against the samples' own
// master (the framework's modules on the document store), driven through the input layer
// by a UI script as a person would use them, judged by what they show and by a screenshot
// compared with its reference image.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/system/MasterProcess.hpp"
#include "tests/system/SpawningMaster.hpp"
#include "tests/system/WindowClient.hpp"

namespace systemtest {
namespace {

bool Holds(const std::string& shown, const std::string& line) { return shown.find(line + "\n") != std::string::npos; }

// A guest on the games list opens the create form; for a lobby, names it "Arena".
const std::string kGuestOpensCreateForm =
    "until Connected 30\nframes 2\nclick @GuestButton\nuntil @GamesListUi 15\nframes 5\nclick @CreateGameButton\n";
const std::string kGuestNamesLobbyArena =
    kGuestOpensCreateForm + "until @LobbyCreateUi 5\nframes 3\nclick @LobbyCreateUi/Name\ntext \"Arena\"\n";

class SampleScenesSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!HasDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
        master_ = std::make_unique<MasterProcess>(std::vector<std::string>{"-kelLoadScene", "SampleMaster"});
        ASSERT_TRUE(master_->Started()) << master_->Output();
    }
    // The sample scene in a window; the script runs to its end.
    std::unique_ptr<WindowClient> Run(const std::string& scene, const std::string& script) {
        auto client = std::make_unique<WindowClient>(
            script, std::vector<std::string>{"-kelLoadScene", scene, "-kelMasterPort", std::to_string(master_->Port())});
        EXPECT_EQ(client->Process().WaitForExit(), 0) << client->Output();
        return client;
    }
    std::unique_ptr<MasterProcess> master_;
};

TEST_F(SampleScenesSystemTest, TheChatWindowJoinsListsAndRefusesAShortWhisper) {
    const auto client = Run("SampleChat", R"(until Connected 30
frames 2
click @GuestButton
until "You have joined a channel 'Global'" 15
click @InputField
text "/join Lounge"
key press Return
until "You have joined a channel 'Lounge'" 10
click @InputField
text "/c"
key press Return
until "You're in these channels" 10
click @InputField
text "/w bob"
key press Return
frames 3
shot sample-chat
quit
)");
    const std::string shown = client->Shown("sample-chat");
    const std::string row = "ScreensCanvas/ChatUi/Messages/MessagesList/MessageRow\tlabel\t";
    for (const char* line : {"You have joined a channel 'Global'", "You have joined a channel 'Lounge'",
                             "You're in these channels: 'Global', 'Lounge'",
                             "[Error]: Invalid whisper command. Example: /w Username message"})
        EXPECT_TRUE(Holds(shown, row + line)) << shown;
    EXPECT_TRUE(Holds(shown, "ScreensCanvas/ChatUi/InputRow/InputField\tinput\t")) << "the field is cleared";
    const auto shot = client->Shot("sample-chat");
    ASSERT_EQ(shot.width, 1280);
    const int off = DifferingPixels(shot, "sample-chat");
    EXPECT_GE(off, 0) << "no reference image";
    EXPECT_LE(off, AllowedDifference(shot));
}

// The selector without any argument of its rules waits for a choice among its buttons.
TEST_F(SampleScenesSystemTest, TheSelectorOffersItsFourScenes) {
    const auto client = Run("SampleSelect", "move 10 710\nframes 5\nshot sample-select\nquit\n");
    const std::string shown = client->Shown("sample-select");
    for (const char* line : {"ClientSceneButton\tbutton\ton", "MasterAndSpawnerSceneButton\tbutton\ton",
                             "SpawnerSceneButton\tbutton\ton", "GameSceneButton\tbutton\ton"})
        EXPECT_TRUE(Holds(shown, std::string("ScreensCanvas/SceneSelector/") + line)) << shown;
    const auto shot = client->Shot("sample-select");
    const int off = DifferingPixels(shot, "sample-select");
    EXPECT_GE(off, 0) << "no reference image";
    EXPECT_LE(off, AllowedDifference(shot));
}

// The scenes the selector leads to, and the world demo's entry, each as it first shows
// against the samples' master. A connector's port field shows the master's port, which
// differs from run to run.
TEST_F(SampleScenesSystemTest, TheSelectorsScenesAndTheWorldDemoEntryShowTheirWindows) {
    struct Case {
        const char* scene;
        const char* shot;
        const char* wait;  // what shows once the scene has settled
        std::vector<engine::RectF> port;
    };
    const std::string port = std::to_string(master_->Port());
    for (const Case& c : {Case{"SampleMasterAndSpawner", "sample-master-and-spawner", "until \"Start master\" 30", {}},
                          Case{"SampleSpawner", "sample-spawner", "until Connected 30", {{186, 414, 198, 36}}},
                          Case{"SampleClient", "sample-client", "until Disconnected 30", {{186, 214, 198, 36}}},
                          Case{"SampleWorldDemo", "sample-world-demo", "until Connected 30", {}}}) {
        const auto client = Run(c.scene, std::string(c.wait) + "\nmove 10 710\nframes 10\nshot " + c.shot + "\nquit\n");
        if (!c.port.empty())
            EXPECT_NE(client->Shown(c.shot).find("ClientConnector/Port\tinput\t" + port + "\n"), std::string::npos)
                << c.scene << " shows the port it was started with: " << client->Shown(c.shot);
        const auto shot = client->Shot(c.shot);
        const int off = DifferingPixels(shot, c.shot, c.port);
        EXPECT_GE(off, 0) << c.scene << ": no reference image";
        EXPECT_LE(off, AllowedDifference(shot)) << c.scene;
    }
}

// The three starter panels in one process: start a master on a typed port, connect to it,
// register this process's spawner with it; each button goes once its work is done.
TEST_F(SampleScenesSystemTest, TheStarterPanelsStartAMasterConnectAndRegisterASpawner) {
    const std::string port = std::to_string(FreePort());
    std::string clear = "key press End\n";  // the fields start with the master's port
    for (int i = 0; i < 6; ++i) clear += "key press Backspace\n";
    ::setenv("ZARVO_PERMISSION_KEYS", "sample-key=1", 1);
    const auto client = Run("SampleStarters", "move 10 710\nframes 3\nclick @MasterStarter/Port\n" + clear +
                                                  "text \"" + port + "\"\nclick @StartMasterButton\n"
                                                  "until not @StartMasterButton 10\nclick @ClientConnector/Port\n" +
                                                  clear + "text \"" + port + "\"\nclick @ConnectBtn\n"
                                                  "until \"Connected\" 10\nclick @RegisterSpawnerBtn\n"
                                                  "until not @RegisterSpawnerBtn 10\nmove 10 710\nframes 30\n"
                                                  "shot sample-starters\nquit\n");
    ::unsetenv("ZARVO_PERMISSION_KEYS");
    EXPECT_NE(client->Output().find("Started on port: " + port), std::string::npos) << client->Output();
    EXPECT_NE(client->Output().find("Spawner successfully created. Id: 0"), std::string::npos) << client->Output();
    const std::string shown = client->Shown("sample-starters");
    EXPECT_TRUE(Holds(shown, "ScreensCanvas/ClientConnector/StatusText\tlabel\tConnected")) << shown;
    for (const char* gone : {"ConnectBtn", "StartMasterButton", "RegisterSpawnerBtn"})
        EXPECT_EQ(shown.find(gone), std::string::npos) << gone;
    // The typed ports differ from run to run.
    const auto shot = client->Shot("sample-starters");
    const int off = DifferingPixels(shot, "sample-starters", {{186, 214, 198, 36}, {616, 170, 198, 36}});
    EXPECT_GE(off, 0) << "no reference image";
    EXPECT_LE(off, AllowedDifference(shot));
}

// A player who joined a lobby from the games list and leaves it is back at the games list,
// asked for again, as when it first came; the lobby it left is still listed (its creator
// stays).
TEST_F(SampleScenesSystemTest, LeavingALobbyGoesBackToTheGamesList) {
    const std::vector<std::string> scene{"-kelLoadScene", "SampleLobbies", "-kelMasterPort",
                                         std::to_string(master_->Port())};
    WindowClient creator(kGuestNamesLobbyArena + R"(click @LobbyCreateUi/CreateButton
until "1 Players (" 15
wait 120
quit
)",
                         scene);  // it holds the lobby open until the test ends it
    ASSERT_TRUE(master_->WaitForOutput("Lobby created: 0")) << master_->Output() << creator.Output();
    WindowClient joiner(R"(until Connected 30
frames 2
click @GuestButton
until @GamesListUiItem 15
frames 3
click @GamesListUiItem
frames 2
click @GameJoinButton
until "2 Players (" 15
until not @GamesListUi 5
frames 3
click @LeaveButton
until not @LobbyUi 15
until @GamesListUi 5
until @GamesListUiItem shows "1/2" 15
move 10 710
frames 10
shot sample-lobby-left
quit
)",
                        scene);
    ASSERT_EQ(joiner.Process().WaitForExit(), 0) << joiner.Output() << creator.Output() << master_->Output();
    const std::string shown = joiner.Shown("sample-lobby-left");
    for (const char* line : {"GamesListUiItem/Name\tlabel\tArena\n", "GamesListUiItem/Online\tlabel\t1/2\n"})
        EXPECT_NE(shown.find(std::string("ScreensCanvas/GamesListUi/LayoutGroup/") + line), std::string::npos)
            << line << shown;
    EXPECT_EQ(shown.find("LobbyUi/"), std::string::npos) << shown;
    const auto shot = joiner.Shot("sample-lobby-left");
    const int off = DifferingPixels(shot, "sample-lobby-left");
    EXPECT_GE(off, 0) << "no reference image";
    EXPECT_LE(off, AllowedDifference(shot));
}

// The samples' master with its own spawner, for the samples that start a game server; the
// permission key lets the spawned server register its room, and the debug lines show the
// room admitting its players.
class SpawningSampleTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!HasDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
        lock_ = std::make_unique<SpawnPortsLock>();
        ASSERT_TRUE(lock_->Held());
        ::setenv("ZARVO_PERMISSION_KEYS", "sample-key=1", 1);
        ::setenv("ZARVO_LOG_LEVEL", "Debug", 1);
        std::vector<std::string> args{"-kelLoadScene", "SampleMaster", "-kelStartSpawner"};
        const auto ports = SpawnPortArguments();
        args.insert(args.end(), ports.begin(), ports.end());
        master_ = std::make_unique<MasterProcess>(args);
        ASSERT_TRUE(master_->Started()) << master_->Output();
        ASSERT_TRUE(master_->WaitForOutput("Spawner successfully created. Id: 0")) << master_->Output();
    }
    void TearDown() override {
        ::unsetenv("ZARVO_PERMISSION_KEYS");
        ::unsetenv("ZARVO_LOG_LEVEL");
    }
    // A window client's arguments for the scene against this master.
    std::vector<std::string> SceneArgs(const std::string& scene) const {
        return {"-kelLoadScene", scene, "-kelMasterPort", std::to_string(master_->Port())};
    }
    std::unique_ptr<SpawnPortsLock> lock_;
    std::unique_ptr<MasterProcess> master_;
};

class SampleGamesSystemTest : public SpawningSampleTest {};
class SampleLobbiesSystemTest : public SpawningSampleTest {};

// The games list with a game created from it: the samples' master with its own spawner
// spawns the game server, whose room reports its id; the client follows the request and
// takes the room's access into the game room's scene.
TEST_F(SampleGamesSystemTest, AGameCreatedFromTheListIsReachedThroughItsAccess) {
    MasterProcess& master = *master_;
    WindowClient client(kGuestOpensCreateForm + R"(frames 3
click @RoomName
text "My game"
move 10 710
frames 5
shot sample-games
click @CreateButton
until "In the game room" 30
frames 3
shot sample-game-room
quit
)",
                        SceneArgs("SampleGames"));
    const int exit = client.Process().WaitForExit();
    ASSERT_EQ(exit, 0) << client.Output() << master.Output();
    const std::string games = client.Shown("sample-games");
    EXPECT_TRUE(Holds(games, "ScreensCanvas/CreateGameUi/RoomName\tinput\tMy game")) << games;
    EXPECT_NE(games.find("CreateGameUi/MaxPlayers\t"), std::string::npos) << games;
    const auto shot = client.Shot("sample-games");
    const int off = DifferingPixels(shot, "sample-games");
    EXPECT_GE(off, 0) << "no reference image";
    EXPECT_LE(off, AllowedDifference(shot));
    const auto room = client.Shot("sample-game-room");
    const int roomOff = DifferingPixels(room, "sample-game-room");
    EXPECT_GE(roomOff, 0) << "no reference image";
    EXPECT_LE(roomOff, AllowedDifference(room));
    // The spawned game server registered its room and admitted the client with its token.
    EXPECT_TRUE(master.WaitForOutput("Room Created successfully. Room ID: 0")) << master.Output();
    EXPECT_TRUE(master.WaitForOutput("Got peer account info")) << master.Output();
}

// Two players in the lobbies sample against the samples' master with its own spawner: one
// creates a "2 vs 2 vs 4" lobby from the create-lobby window, the other joins it from the
// games list; the second takes Team Blue, the creator Team Red, the second gets ready and
// says so in the lobby chat, the creator starts the game, and the spawned game server's room
// takes both in through their lobby accesses.
TEST_F(SampleLobbiesSystemTest, TwoPlayersTakeTeamsGetReadyAndReachTheLobbysGameRoom) {
    MasterProcess& master = *master_;
    const std::vector<std::string> scene = SceneArgs("SampleLobbies");
    // The team blocks stand side by side: their join buttons at these points.
    const std::string joinBlue = "418 373", joinRed = "742 373";
    // Both end in the game room, whose line shows once the room has admitted the player.
    const std::string inTheRoom = "until \"In the game room\" 60\nwait 3\nquit\n";
    WindowClient creator(kGuestNamesLobbyArena + R"S(click @TypeDropdown
frames 2
click @TypeDropdown option "2 vs 2 vs 4"
frames 2
click @LobbyCreateUi/CreateButton
until "1 Players (8 Max)" 15
until "blue now" 40
click )S" + joinRed + R"S(
until "ready now" 30
move 10 710
frames 10
shot sample-lobby
click @StartButton
)S" + inTheRoom,
                         scene);
    ASSERT_TRUE(master.WaitForOutput("Lobby created: 0")) << master.Output() << creator.Output();
    WindowClient joiner(R"S(until Connected 30
frames 2
click @GuestButton
until @GamesListUiItem 15
frames 3
click @GamesListUiItem
frames 2
click @GameJoinButton
until "2 Players (8 Max)" 15
frames 3
click )S" + joinBlue + R"S(
frames 3
click @Chat/InputField
text "blue now"
key press Return
frames 3
click @ReadyButton
frames 3
click @Chat/InputField
text "ready now"
key press Return
)S" + inTheRoom,
                        scene);
    const int creatorExit = creator.Process().WaitForExit();
    const int joinerExit = joiner.Process().WaitForExit();
    ASSERT_EQ(creatorExit, 0) << creator.Output() << master.Output();
    ASSERT_EQ(joinerExit, 0) << joiner.Output() << master.Output();

    // The creator's lobby window before the start: both teams taken, the joiner ready.
    const std::string shown = creator.Shown("sample-lobby");
    const std::string window = "ScreensCanvas/LobbyUi/";
    for (const std::string line : {window + "LobbyName\tlabel\tArena", window + "LobbyType\tlabel\t2 vs 2 vs 4",
                                   window + "PlayerCount\tlabel\t2 Players (8 Max)",
                                   window + "StartButton\tbutton\ton"})
        EXPECT_TRUE(Holds(shown, line)) << line << "\n" << shown;
    const std::string blocks = window + "TeamsLayoutGroup/TeamTemplate/";
    for (const std::string line :
         {blocks + "Header/TeamName\tlabel\tTeam Blue (min: 1, max:2)",
          blocks + "UsersLayoutGroup/UserTemplate/Username\tlabel\tGuest-1",
          blocks + "UsersLayoutGroup/UserTemplate/ReadyBackground/ReadyText\tlabel\tREADY",
          blocks + "UsersLayoutGroup/UserTemplate/Username\tlabel\tGuest-0<color=green> (You)</color>"
                   "<color=orange> (Master)</color>",
          window + "Chat/MessagesList/MessageTemplate\tlabel\t[Guest-1]: ready now"})
        EXPECT_TRUE(Holds(shown, line)) << line << "\n" << shown;
    const auto shot = creator.Shot("sample-lobby");
    const int off = DifferingPixels(shot, "sample-lobby");
    EXPECT_GE(off, 0) << "no reference image";
    EXPECT_LE(off, AllowedDifference(shot));
    // The lobby's game server registered its room and admitted both players with their tokens.
    EXPECT_TRUE(master.WaitForOutput("Room Created successfully. Room ID: 0")) << master.Output();
    EXPECT_TRUE(master.WaitForOccurrences("Got peer account info", 2))
        << master.Output() << creator.Output() << joiner.Output();
}

}  // namespace
}  // namespace systemtest
