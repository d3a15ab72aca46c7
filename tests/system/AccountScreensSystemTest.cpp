// The account and character screens in the real client's window against a real master,
// driven through the input layer by a UI script as a person would use them: register,
// a refused log-in input, log in, a refused character name, create a character, and the
// selection listing it. Judged by what the screens show and by the badge's pixels.
#include <gtest/gtest.h>

#include <string>

#include "tests/system/MasterProcess.hpp"
#include "tests/system/Translations.hpp"
#include "tests/system/WindowClient.hpp"

namespace systemtest {
namespace {

// The colour of a screenshot's pixel, as 0xRRGGBB.
unsigned Pixel(const engine::Screenshot& shot, int x, int y) {
    const std::size_t i = (static_cast<std::size_t>(y) * shot.width + x) * 4;
    return (unsigned(shot.rgba[i]) << 16) | (unsigned(shot.rgba[i + 1]) << 8) | shot.rgba[i + 2];
}

bool Holds(const std::string& shown, const std::string& line) { return shown.find(line + "\n") != std::string::npos; }

constexpr const char* kScript = R"(until Connected 30
frames 2
shot connected
click @RegisterButton
frames 2
click @Username
text "player1"
click @Password
text "secret1"
click @RepeatPassword
text "secret1"
click @Email
text "player1@example.com"
click @Button
until "Registration successful!" 15
frames 2
shot registered
click @DialogButton3
frames 2
click @LoginButton
frames 2
click @Username
text "player1"
click @Password
text "se"
click @Button
frames 3
shot refused
click @Password
text "cret1"
click @Button
until @SelectionPanel 15
frames 3
click @CharacterCreateButton
frames 3
click @CharacterName
text "ab"
click @CreateCharacterButton
until @GamePopupPanel 5
frames 2
shot short
click @GamePopupClose
frames 2
click @CharacterName
text "c"
click @CreateCharacterButton
until @UICharacterSelectionSlot 15
frames 3
shot selection
quit
)";

TEST(AccountScreensSystemTest, APersonRegistersLogsInAndCreatesACharacter) {
    if (!HasDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
    const int versionPort = FreePort();
    MasterProcess master({"-kelVersionPort", std::to_string(versionPort)});
    ASSERT_TRUE(master.Started()) << master.Output();
    WindowClient client(kScript, {"-kelMasterPort", std::to_string(master.Port()), "-kelVersionUrl",
                                  "http://127.0.0.1:" + std::to_string(versionPort) + "/mmo/zarvo.txt"});
    ASSERT_EQ(client.Process().WaitForExit(), 0) << client.Output();

    const auto connected = client.Shot("connected");
    ASSERT_EQ(connected.width, 1280);
    EXPECT_TRUE(Holds(client.Shown("connected"), "ScreensCanvas/AuthUi/ConnectionStatus/ConnectionStatusText\tlabel\tConnected"))
        << client.Shown("connected");
    EXPECT_EQ(Pixel(connected, 1090, 40), 0x72C650u) << "the badge is green";

    EXPECT_TRUE(Holds(client.Shown("registered"), "ScreensCanvas/KelUi/DialogBox/DialogText\tlabel\tRegistration successful!"))
        << client.Shown("registered");
    EXPECT_TRUE(Holds(client.Shown("refused"), "ScreensCanvas/AuthUi/LoginUi/Error\tlabel\t" + Korean("PASSWORD_ERROR")))
        << client.Shown("refused");
    EXPECT_TRUE(Holds(client.Shown("short"),
                      "ScreensCanvas/KelUi/GamePopup/GamePopupPanel/GamePopupText\tlabel\t" + Korean("NICKNAME_ERROR2")))
        << client.Shown("short");
    const std::string selection = client.Shown("selection");
    EXPECT_NE(selection.find("/SelectionContent/UICharacterSelectionSlot/NameText\tlabel\tabc\n"), std::string::npos)
        << selection;
    EXPECT_EQ(selection.find("ScreensCanvas/AuthUi/"), std::string::npos) << "the account screens are hidden";
}

}  // namespace
}  // namespace systemtest
