// The single-server path with real processes and no master: one headless process serves
// the village scene's game port (-kelLoadScene SingleServer) and keeps the accounts and
// characters in its own database; the window client of the same scene logs in through the
// login screen, creates a character, enters the world and walks, driven by a UI script as
// a person would and judged by what it shows. A second window shows the connecting state
// against a port where nothing answers.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "persistence/Database.hpp"
#include "tests/support/ChildProcess.hpp"
#include "tests/system/MasterProcess.hpp"
#include "tests/system/WindowClient.hpp"

namespace systemtest {
namespace {

// The screen x of a world label in a shot's listing ("path<TAB>world<TAB>text<TAB>x,y"), or -1.
int WorldX(const std::string& shown, const std::string& path) {
    const std::string key = path + "\tworld\t";
    const auto at = shown.find(key);
    if (at == std::string::npos) return -1;
    const auto tab = shown.find('\t', at + key.size());
    return tab == std::string::npos ? -1 : std::stoi(shown.substr(tab + 1));
}

// Removes the folders it holds when the test ends, however it ends.
struct Folders {
    std::vector<std::filesystem::path> paths;
    ~Folders() {
        std::error_code ec;
        for (const auto& path : paths)
            if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
};

std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Each key press is one frame's input.
std::string Backspaces(int count) {
    std::string keys;
    for (int i = 0; i < count; ++i) keys += "key press Backspace\n";
    return keys;
}

// The login screen's button rules, then a login, a new character and a walk.
const std::string kPlay = R"(frames 5
click @AccountInput
text "ann x"
frames 2
shot blank
)" + Backspaces(2) + R"(click @PasswordInput
text "secret1"
frames 2
shot login
click @AccountInput
text "abcdefghijklmn"
frames 2
shot long
)" + Backspaces(14) + R"(click @RegisterButton
until @GamePopupPanel 5
frames 2
shot register
click @GamePopupClose
frames 2
click @LoginButton
until @CharacterCreateButton on 20
frames 3
shot nocharacters
click @CharacterCreateButton
until @CreationPanel 5
click @CharacterName
text "Knight7"
frames 2
click @CreateCharacterButton
until @UICharacterSelectionSlot 15
frames 3
shot list
click @SelectButton
until Lv.1 15
wait 1
shot world
key down D
wait 1.5
key up D
wait 0.5
shot moved
quit
)";

constexpr const char* kConnecting = R"(frames 5
click @AccountInput
text "ann"
click @LoginButton
frames 5
shot connecting
click @CancelButton
frames 3
shot cancelled
quit
)";

TEST(SingleServerSystemTest, APersonLogsInCreatesACharacterAndWalksWithoutAMaster) {
    if (!HasDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
    const std::filesystem::path serverData = MakeTempFolder("zarvo-single");
    const std::filesystem::path clientData = MakeTempFolder("zarvo-single-client");
    Folders folders{{serverData, clientData}};
    ASSERT_FALSE(serverData.empty());
    ASSERT_FALSE(clientData.empty());
    ::setenv("ZARVO_DATA_DIR", serverData.c_str(), 1);
    const int port = FreePort();
    testsupport::ChildProcess server(
        {ZARVO_BINARY, "-batchmode", "-kelLoadScene", "SingleServer", "-kelAssignedPort", std::to_string(port)});
    ASSERT_TRUE(server.WaitForOutput("Single server listening on 127.0.0.1:" + std::to_string(port)))
        << server.Output();

    {
        WindowClient client(kPlay, {"-kelLoadScene", "SingleServer", "-kelAssignedPort", std::to_string(port)},
                            clientData);
        ASSERT_EQ(client.Process().WaitForExit(), 0) << client.Output();

        EXPECT_TRUE(Shows(client.Shown("blank"), "ScreensCanvas/UILogin/LoginPanel/LoginBox/LoginButton\tbutton\toff"))
            << client.Shown("blank");
        EXPECT_TRUE(Shows(client.Shown("blank"), "ScreensCanvas/UILogin/LoginPanel/LoginBox/HostButton\tbutton\toff"));
        EXPECT_TRUE(Shows(client.Shown("long"), "ScreensCanvas/UILogin/LoginPanel/LoginBox/LoginButton\tbutton\toff"))
            << "17 characters: " << client.Shown("long");
        EXPECT_TRUE(Shows(client.Shown("long"), "ScreensCanvas/UILogin/LoginPanel/LoginBox/HostButton\tbutton\toff"));
        const std::string login = client.Shown("login");
        EXPECT_TRUE(Shows(login, "ScreensCanvas/UILogin/LoginPanel/LoginBox/LoginButton\tbutton\ton")) << login;
        EXPECT_TRUE(Shows(login, "ScreensCanvas/UILogin/LoginPanel/LoginBox/HostButton\tbutton\ton")) << login;
        EXPECT_TRUE(Shows(login, "ScreensCanvas/UILogin/LoginPanel/LoginBox/ServerDropdown\tlabel\tLocal")) << login;
        EXPECT_EQ(login.find("secret1"), std::string::npos) << "the password field is masked";
        EXPECT_TRUE(Shows(client.Shown("register"),
                          "ScreensCanvas/GamePopup/GamePopupPanel/GamePopupText\tlabel\tFirst time? Just log in and "
                          "we will create an account automatically."))  // the listing shows a line break as a blank
            << client.Shown("register");

        // The login screen as a person sees it, the text fields' caret aside.
        const auto shot = client.Shot("login");
        ASSERT_EQ(shot.width, 1280);
        EXPECT_LE(DifferingPixels(shot, "single-login", {{464, 206, 352, 40}, {464, 280, 352, 40}}),
                  AllowedDifference(shot));

        const std::string empty = client.Shown("nocharacters");
        EXPECT_EQ(empty.find("UICharacterSelectionSlot"), std::string::npos) << "a new account has no characters";
        EXPECT_EQ(empty.find("ScreensCanvas/UILogin/LoginPanel/"), std::string::npos) << "the login screen hid";
        EXPECT_NE(client.Shown("list").find("/SelectionContent/UICharacterSelectionSlot/NameText\tlabel\tKnight7\n"),
                  std::string::npos)
            << client.Shown("list");

        // In the world the character is shown and the camera follows it: walking right moves
        // the shopkeeper left on the screen.
        const std::string world = client.Shown("world"), moved = client.Shown("moved");
        EXPECT_GE(WorldX(world, "Knight7/NameOverlay"), 0) << world;
        EXPECT_EQ(world.find("SelectionPanel"), std::string::npos) << "the selection hid";
        const int before = WorldX(world, "Shopkeeper/NameOverlay"), after = WorldX(moved, "Shopkeeper/NameOverlay");
        ASSERT_GE(before, 0) << world;
        ASSERT_GE(after, 0) << moved;
        EXPECT_LT(after, before - 60) << "the character walked right";
    }
    EXPECT_NE(ReadAll(clientData / "prefs.json").find("\"LastServer\""), std::string::npos)
        << "the screen stored the shown server";

    // The server saved the character where it walked to when its client left.
    ASSERT_TRUE(server.WaitForOutput("saved:Knight7")) << server.Output();
    EXPECT_NE(server.Output().find("login successful: ann"), std::string::npos) << server.Output();
    EXPECT_EQ(server.Output().find("secret1"), std::string::npos) << "no password in the log";
    zarvo::Database::ResetForTests();
    zarvo::Database::OpenAt(serverData / "Database.sqlite");
    const auto stored = zarvo::Database::CharacterLoad("Knight7");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->account, "ann");
    EXPECT_EQ(stored->map, "SingleServer");
    EXPECT_GT(stored->x, 1.0f);
    EXPECT_EQ(ErrorLines(server.Output()), "");
    zarvo::Database::ResetForTests();
}

TEST(SingleServerSystemTest, TheLoginScreenSaysConnectingUntilCancelled) {
    if (!HasDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
    const int port = FreePort();  // nothing answers there
    WindowClient client(kConnecting, {"-kelLoadScene", "SingleServer", "-kelAssignedPort", std::to_string(port)});
    ASSERT_EQ(client.Process().WaitForExit(), 0) << client.Output();
    const std::string connecting = client.Shown("connecting"), cancelled = client.Shown("cancelled");
    EXPECT_TRUE(Shows(connecting, "ScreensCanvas/UILogin/LoginPanel/LoginBox/StatusText\tlabel\tConnecting..."))
        << connecting;
    EXPECT_TRUE(Shows(connecting, "ScreensCanvas/UILogin/LoginPanel/LoginBox/CancelButton\tbutton\ton")) << connecting;
    EXPECT_TRUE(Shows(connecting, "ScreensCanvas/UILogin/LoginPanel/LoginBox/LoginButton\tbutton\toff"))
        << "no second client while one connects";
    EXPECT_EQ(cancelled.find("Connecting..."), std::string::npos) << cancelled;
    EXPECT_EQ(cancelled.find("CancelButton"), std::string::npos) << cancelled;
    EXPECT_TRUE(Shows(cancelled, "ScreensCanvas/UILogin/LoginPanel/LoginBox/LoginButton\tbutton\ton")) << cancelled;
}

}  // namespace
}  // namespace systemtest
