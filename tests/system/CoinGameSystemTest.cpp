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
