// The framework's sample scenes in the real client's window against the samples' own
// master (the framework's modules on the document store), driven through the input layer
// by a UI script as a person would use them, judged by what they show and by a screenshot
// compared with its reference image.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/system/MasterProcess.hpp"
#include "tests/system/SpawningMaster.hpp"
#include "tests/system/WindowClient.hpp"

namespace systemtest {
namespace {

bool Holds(const std::string& shown, const std::string& line) { return shown.find(line + "\n") != std::string::npos; }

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

// The three starter panels in one process: start a master on a typed port, connect to it,
// register this process's spawner with it; each button goes once its work is done.
TEST_F(SampleScenesSystemTest, TheStarterPanelsStartAMasterConnectAndRegisterASpawner) {
    const std::string port = std::to_string(FreePort());
    const std::string clear = "key press End\nkey press Backspace\nkey press Backspace\nkey press Backspace\n"
                              "key press Backspace\n";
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

// The games list with a game created from it: the samples' master with its own spawner
// spawns the game server, whose room reports its id; the client follows the request and
// takes the room's access into the game room's scene.
TEST(SampleGamesSystemTest, AGameCreatedFromTheListIsReachedThroughItsAccess) {
    if (!HasDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
    SpawnPortsLock lock;
    ASSERT_TRUE(lock.Held());
    ::setenv("ZARVO_PERMISSION_KEYS", "sample-key=1", 1);
    std::vector<std::string> args{"-kelLoadScene", "SampleMaster", "-kelStartSpawner"};
    const auto ports = SpawnPortArguments();
    args.insert(args.end(), ports.begin(), ports.end());
    MasterProcess master(args);
    ASSERT_TRUE(master.Started()) << master.Output();
    ASSERT_TRUE(master.WaitForOutput("Spawner successfully created. Id: 0")) << master.Output();
    WindowClient client(R"(until Connected 30
frames 2
click @GuestButton
until @GamesListUi 15
frames 5
click @CreateGameButton
frames 3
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
                        {"-kelLoadScene", "SampleGames", "-kelMasterPort", std::to_string(master.Port())});
    const int exit = client.Process().WaitForExit();
    ::unsetenv("ZARVO_PERMISSION_KEYS");
    ASSERT_EQ(exit, 0) << client.Output() << master.Output();
    const std::string games = client.Shown("sample-games");
    EXPECT_TRUE(Holds(games, "ScreensCanvas/CreateGameUi/RoomName\tinput\tMy game")) << games;
    EXPECT_NE(games.find("CreateGameUi/MaxPlayers\t"), std::string::npos) << games;
    const auto shot = client.Shot("sample-games");
    const int off = DifferingPixels(shot, "sample-games");
    EXPECT_GE(off, 0) << "no reference image";
    EXPECT_LE(off, AllowedDifference(shot));
    // The spawned game server registered its room and admitted the client with its token.
    EXPECT_TRUE(master.WaitForOutput("Room Created successfully. Room ID: 0")) << master.Output();
    EXPECT_TRUE(master.WaitForOutput("Got peer account info")) << master.Output();
}

}  // namespace
}  // namespace systemtest
