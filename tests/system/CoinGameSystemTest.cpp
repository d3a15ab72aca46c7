// The coin game sample with real processes: a headless game server of the plain network
// manager and the client in its window, driven through the input layer. The player's
// auto-walk circle runs through the first coin: the server counts it, sends the coin
// elsewhere, and the client's counter shows it. Judged by the shown texts, the pixels of
// the painted button and a screenshot of the start compared with its reference image.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/ChildProcess.hpp"
#include "tests/system/MasterProcess.hpp"
#include "tests/system/SpawningMaster.hpp"
#include "tests/system/WindowClient.hpp"

namespace systemtest {
namespace {

// The turning coins, drawn differently from frame to frame: their screen areas at the start.
const std::vector<engine::RectF> kCoinAreas{
    {680, 340, 90, 76}, {470, 270, 100, 76}, {675, 240, 100, 76}, {500, 465, 110, 80}};

TEST(CoinGameSystemTest, AutoWalkPicksUpACoinAndTheCounterShowsIt) {
    if (!HasDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
    const std::filesystem::path data = MakeTempFolder("zarvo-coingame");
    ASSERT_FALSE(data.empty());
    ::setenv("ZARVO_DATA_DIR", (data / "server").c_str(), 1);
    std::unique_ptr<testsupport::ChildProcess> server;
    int port = 0;
    for (int attempt = 0; attempt < 5; ++attempt) {
        port = FreePort();
        server = std::make_unique<testsupport::ChildProcess>(std::vector<std::string>{
            ZARVO_BINARY, "-batchmode", "-kelLoadScene", "SampleCoinGame", "-kelAssignedPort", std::to_string(port)});
        if (server->WaitForOutput("The coin game listens on port " + std::to_string(port))) break;
    }
    ASSERT_TRUE(server->Output().find("listens on port " + std::to_string(port)) != std::string::npos)
        << server->Output();
    WindowClient client(R"(until @MiniNameLabel shows "Player" 20
frames 5
shot coin-game
click @AutoWalkButton
until @CoinsText shows "1" 20
frames 2
shot coin-game-picked
quit
)",
                        {"-kelLoadScene", "SampleCoinGame", "-kelAssignedPort", std::to_string(port)});
    const int exit = client.Process().WaitForExit();
    ASSERT_EQ(exit, 0) << client.Output() << server->Output();
    EXPECT_EQ(ErrorLines(client.Output()), "");

    const std::string start = client.Shown("coin-game");
    EXPECT_TRUE(Shows(start, "CoinCanvas/CoinsText\tlabel\t0")) << start;
    const auto shot = client.Shot("coin-game");
    const int off = DifferingPixels(shot, "coin-game", kCoinAreas);
    EXPECT_GE(off, 0) << "no reference image";
    EXPECT_LE(off, AllowedDifference(shot));

    const std::string picked = client.Shown("coin-game-picked");
    EXPECT_TRUE(Shows(picked, "CoinCanvas/CoinsText\tlabel\t1")) << picked;
    // Auto-walk paints its button's background red.
    const auto after = client.Shot("coin-game-picked");
    ASSERT_EQ(after.width, 1280);
    const std::size_t at = (634u * 1280u + 1084u) * 4u;
    EXPECT_EQ(after.rgba[at], 255);
    EXPECT_EQ(after.rgba[at + 1], 0);
    EXPECT_EQ(after.rgba[at + 2], 0);
    EXPECT_TRUE(server->WaitForOutput("Coin1 reappears at")) << server->Output();
    server.reset();
    std::error_code ec;
    std::filesystem::remove_all(data, ec);
}

}  // namespace
}  // namespace systemtest

namespace systemtest {
namespace {

// The coin game as a room of the framework: the samples' master (with the profiles module
// and the demo profiles) spawns the coin game's room from the games list; the guest's
// player starts with the profile's 10 coins, touches the first coin, and the game server's
// profile update (32070) reaches the master.
TEST(CoinGameSystemTest, ARoomPlayerKeepsItsCoinsInItsProfileOnTheMaster) {
    if (!HasDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
    SpawnPortsLock lock;
    ASSERT_TRUE(lock.Held());
    ::setenv("ZARVO_PERMISSION_KEYS", "sample-key=1", 1);
    std::vector<std::string> args{"-kelLoadScene", "SampleMaster", "-kelStartSpawner"};
    const auto ports = SpawnPortArguments();
    args.insert(args.end(), ports.begin(), ports.end());
    MasterProcess master(args);
    ASSERT_TRUE(master.Started()) << master.Output();
    ASSERT_TRUE(master.WaitForOutput("Created Demo profile factory")) << master.Output();
    ASSERT_TRUE(master.WaitForOutput("Spawner successfully created. Id: 0")) << master.Output();
    WindowClient client(R"(until Connected 30
frames 2
click @GuestButton
until @GamesListUi 15
frames 5
click @CreateGameButton
frames 3
click @RoomName
text "Coins"
click @Map
frames 2
click @Map option "Coin game"
frames 3
click @CreateButton
until @CoinsText shows "10" 40
click @AutoWalkButton
until @CoinsText shows "11" 20
frames 2
shot coin-room
quit
)",
                        {"-kelLoadScene", "SampleGames", "-kelMasterPort", std::to_string(master.Port())});
    const int exit = client.Process().WaitForExit();
    ::unsetenv("ZARVO_PERMISSION_KEYS");
    ASSERT_EQ(exit, 0) << client.Output() << master.Output();
    const std::string shown = client.Shown("coin-room");
    EXPECT_TRUE(Shows(shown, "CoinCanvas/CoinsText\tlabel\t11")) << shown;
    // The player's label is its user name.
    EXPECT_NE(shown.find("CoinCanvas/MiniNameLabel\tlabel\tGuest-"), std::string::npos) << shown;
    EXPECT_TRUE(master.WaitForOutput("updated by a game server")) << master.Output();
}

}  // namespace
}  // namespace systemtest
