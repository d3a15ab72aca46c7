// The client's own road from its title: the real client in a window checks its version
// against the master's version file, shows the title, and goes on to the main scene whose
// connector reaches the master; a newer or unreadable version keeps the player at the
// title with its popup.
#include <gtest/gtest.h>

#include "engine/base/LoopbackPort.hpp"
#include "engine/http/HttpFileServer.hpp"
#include "tests/system/MasterProcess.hpp"
#include "tests/system/WindowClient.hpp"

namespace systemtest {
namespace {

// Each test runs a master and a real client process, with a short script telling the client when
// to take named shots and when to quit. The version URL on the client's command line picks the
// answer it gets: the master's own version port in one test, a local file server in the other. The
// checks then read the client's log, the elements listed for a shot and the shot's pixels.
class TitleSystemTest : public ::testing::Test {
protected:
    // A skip in SetUp also keeps the test body from running, so no process is started without a
    // display.
    void SetUp() override {
        if (!HasDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
    }
    static std::vector<std::string> ClientArgs(int masterPort, const std::string& versionUrl) {
        return {"-kelMasterPort", std::to_string(masterPort), "-kelVersionUrl", versionUrl};
    }
    // The colour of a screenshot's pixel, as 0xRRGGBB.
    static unsigned Pixel(const engine::Screenshot& shot, int x, int y) {
        // Rows follow each other without padding, four bytes a pixel: at width 1280, pixel (400,
        // 260) starts at (260 * 1280 + 400) * 4 = 1332800. The caller keeps x and y inside the
        // shot.
        const std::size_t i = (static_cast<std::size_t>(y) * shot.width + x) * 4;
        return (unsigned(shot.rgba[i]) << 16) | (unsigned(shot.rgba[i + 1]) << 8) | shot.rgba[i + 2];
    }
};

TEST_F(TitleSystemTest, TheTitleShowsTheVersionAndTheMainSceneReachesTheMaster) {
    const int versionPort = FreePort();
    MasterProcess master({"-kelVersionPort", std::to_string(versionPort)});
    ASSERT_TRUE(master.Started()) << master.Output();
    // The shot comes before the long wait, while the title is still up; the wait leaves the main
    // scene time to connect before the client quits.
    WindowClient client("until \"버전 1.0\"\nframes 2\nshot title\nwait 60\nquit\n",
                        ClientArgs(master.Port(), "http://127.0.0.1:" + std::to_string(versionPort) + "/mmo/zarvo.txt"));
    ASSERT_TRUE(client.Process().WaitForOutput("Connected to: 127.0.0.1:" + std::to_string(master.Port())))
        << client.Output();
    const std::string& out = client.Output();
    const auto answered = out.find("[Info | VersionCheck] Version file: zarvo=1.0");
    ASSERT_NE(answered, std::string::npos) << out;
    EXPECT_LT(answered, out.find("MainDemo alive")) << "the main scene comes after the answer";

    const std::string shown = client.Shown("title");
    EXPECT_NE(shown.find("TitleCanvas/VersionText\tlabel\t버전 1.0\n"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("PopupPanel"), std::string::npos) << "no popup: " << shown;
    const auto shot = client.Shot("title");
    ASSERT_EQ(shot.width, 1280);
    ASSERT_EQ(shot.height, 720);
    // A negative count means there was nothing to compare with; it needs its own check because it
    // would pass the upper limit.
    const int off = DifferingPixels(shot, "title");
    EXPECT_GE(off, 0) << "tests/system/reference/title.png is missing or of another size";
    EXPECT_LE(off, AllowedDifference(shot)) << "differs from tests/system/reference/title.png";
}

TEST_F(TitleSystemTest, ANewerOrUnreadableVersionKeepsThePlayerAtTheTitle) {
    MasterProcess master;
    ASSERT_TRUE(master.Started()) << master.Output();
    engine::http::HttpFileServer files;
    files.Serve("/newer.txt", "zarvo=1.10\n");
    files.Serve("/unreadable.txt", "zarvo1.0\n");
    std::string error;
    ASSERT_TRUE(files.Start(0, &error)) << error;
    struct Case {
        const char* path;
        const char* message;
        const char* button;
    };
    // The last path is never served, so a failed download must end in the same popup as a file
    // without "=".
    for (const Case c : {Case{"/newer.txt", "최신버전이 나왔습니다", "OkButton"},
                         Case{"/unreadable.txt", "버전을 확인하지 못했습니다", "RetryButton"},
                         Case{"/missing.txt", "버전을 확인하지 못했습니다", "RetryButton"}}) {
        SCOPED_TRACE(c.path);
        // The checks read the second shot, so the popup must outlast the wait.
        const std::string script = std::string("until \"") + c.message + "\"\nframes 2\nshot popup\nwait 4\nshot still\nquit\n";
        WindowClient client(script, ClientArgs(master.Port(), "http://127.0.0.1:" + std::to_string(files.Port()) + c.path));
        // Only after the exit is the log complete enough to prove that a line never came.
        EXPECT_EQ(client.Process().WaitForExit(), 0) << client.Output();
        EXPECT_EQ(client.Output().find("Connected to:"), std::string::npos) << "never connects";
        EXPECT_EQ(client.Output().find("MainDemo alive"), std::string::npos) << "the title stays";
        const std::string still = client.Shown("still");
        EXPECT_NE(still.find(std::string("TitleCanvas/PopupPanel/Message\tlabel\t") + c.message + "\n"),
                  std::string::npos)
            << still;
        EXPECT_NE(still.find(std::string("TitleCanvas/PopupPanel/") + c.button + "\tbutton\ton\n"), std::string::npos)
            << still;
        const auto shot = client.Shot("still");
        ASSERT_EQ(shot.width, 1280);
        EXPECT_EQ(Pixel(shot, 400, 260), 0x242938u) << "the popup's panel covers the middle";
    }
}

}  // namespace
}  // namespace systemtest
