// A person's play through the real processes: the master with its spawner and both map
// servers, as ./run.sh starts them (on ports chosen now), and the real client in a window
// driven by a UI script. Each step is judged by what the client showed (the texts and
// buttons of its screenshots, and their pixels against reference images) and, at the end,
// by the master's database.
#include <gtest/gtest.h>

#include "tests/system/SpawningMaster.hpp"
#include "tests/system/WindowClient.hpp"

namespace systemtest {
namespace {

// The player's account and character.
constexpr const char* kUser = "hero42";
constexpr const char* kPassword = "secret99";
constexpr const char* kCharacter = "용사단";

// Title, registration, log-in, character creation and the character list.
const std::string kScript = std::string(R"(
until "버전 1.0" 60
frames 2
shot title
until "Connected" 30
until @RegisterButton 30
click @RegisterButton
until @RegisterUi 10
click @RegisterUi/Username
text ")") + kUser + R"("
click @RegisterUi/Password
text ")" + kPassword + R"("
click @RegisterUi/RepeatPassword
text ")" + kPassword + R"("
click @RegisterUi/Email
text "hero42@example.test"
frames 2
shot register
click @RegisterUi/Button
until "Registration successful!" 30
frames 2
shot registered
click @DialogButton3
click @QuickAuthUi/LoginButton
until @LoginUi 10
click @LoginUi/Username
text ")" + kUser + R"("
click @LoginUi/Password
text ")" + kPassword + R"("
move 20 700
frames 2
shot login
click @LoginUi/Button
until "캐릭터 선택" 30
move 20 700
frames 5
shot selection-empty
click @CharacterCreateButton
until @CreationPanel 10
click @CharacterName
text ")" + kCharacter + R"("
move 20 700
frames 2
shot creation
click @CreateCharacterButton
until @SelectionContent/SelectButton 30
move 20 700
frames 10
shot selection
quit
)";

class PlaySystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!HasDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
        ASSERT_TRUE(lock_.Held());
        root_ = MakeTempFolder("zarvo-play");
        ASSERT_FALSE(root_.empty());
        ::setenv("ZARVO_DATA_DIR", (root_ / "data").c_str(), 1);
        versionPort_ = FreePort();
        master_ = StartMasterWithSpawner(masterPort_, {"-kelVersionPort", std::to_string(versionPort_)});
        ASSERT_TRUE(master_->WaitForOutput("Spawner successfully created")) << master_->Output();
        ASSERT_TRUE(master_->WaitForOccurrences("map spawn status: Finalized", 2)) << master_->Output();
    }
    void TearDown() override {
        master_.reset();
        std::error_code ec;
        if (!root_.empty()) std::filesystem::remove_all(root_, ec);
    }
    std::vector<std::string> ClientArgs() const {
        return {"-kelMasterPort", std::to_string(masterPort_), "-kelVersionUrl",
                "http://127.0.0.1:" + std::to_string(versionPort_) + "/mmo/zarvo.txt"};
    }
    std::string Query(const std::string& sql) const { return QueryOne(root_ / "data" / "Database.sqlite", sql); }

    // The screenshot `shot` matches the reference image `reference`.
    static void ExpectLooksLike(const WindowClient& client, const std::string& shot, const std::string& reference) {
        const auto image = client.Shot(shot);
        ASSERT_EQ(image.width, 1280) << shot;
        ASSERT_EQ(image.height, 720) << shot;
        const int off = DifferingPixels(image, reference);
        EXPECT_GE(off, 0) << "tests/system/reference/" << reference << ".png is missing";
        EXPECT_LE(off, AllowedDifference(image)) << shot << " differs from tests/system/reference/" << reference << ".png";
    }
    static bool Shows(const std::string& shown, const std::string& line) {
        return shown.find(line + "\n") != std::string::npos;
    }

    SpawnPortsLock lock_;
    std::filesystem::path root_;
    int masterPort_ = 0;
    int versionPort_ = 0;
    std::unique_ptr<testsupport::ChildProcess> master_;
};

TEST_F(PlaySystemTest, RegisterLogInAndCreateACharacterInTheWindow) {
    WindowClient client(kScript, ClientArgs());
    ASSERT_EQ(client.Process().WaitForExit(), 0) << client.Output();
    EXPECT_EQ(client.Output().find("[Error"), std::string::npos) << client.Output();

    // The title, then the registration form filled in, its password hidden.
    ExpectLooksLike(client, "title", "title");
    const std::string form = client.Shown("register");
    EXPECT_TRUE(Shows(form, std::string("ScreensCanvas/AuthUi/RegisterUi/UsernameBox/Username\tinput\t") + kUser)) << form;
    EXPECT_TRUE(Shows(form, "ScreensCanvas/AuthUi/RegisterUi/PasswordBox/Password\tinput\t********")) << form;
    EXPECT_EQ(form.find(kPassword), std::string::npos) << "the password never shows";
    EXPECT_TRUE(Shows(client.Shown("registered"), "ScreensCanvas/KelUi/DialogBox/DialogText\tlabel\tRegistration successful!"));

    // The log-in form with the new account, then the empty character list.
    const std::string login = client.Shown("login");
    EXPECT_TRUE(Shows(login, std::string("ScreensCanvas/AuthUi/LoginUi/UsernameBox/Username\tinput\t") + kUser)) << login;
    EXPECT_TRUE(Shows(login, "ScreensCanvas/AuthUi/ConnectionStatus/ConnectionStatusText\tlabel\tConnected")) << login;
    ExpectLooksLike(client, "login", "login");
    const std::string empty = client.Shown("selection-empty");
    EXPECT_TRUE(Shows(empty, "ScreensCanvas/CharacterSelectionUi/SelectionPanel/SelectionTitle\tlabel\t캐릭터 선택"));
    EXPECT_EQ(empty.find("UICharacterSelectionSlot/NameText"), std::string::npos) << "no character yet: " << empty;
    EXPECT_EQ(empty.find("LoginUi"), std::string::npos) << "the account screens are gone: " << empty;

    // The creation form, then the list holding the new character.
    ExpectLooksLike(client, "creation", "character-creation");
    const std::string list = client.Shown("selection");
    EXPECT_TRUE(Shows(list, std::string("ScreensCanvas/CharacterSelectionUi/SelectionPanel/SelectionContent/"
                                        "UICharacterSelectionSlot/NameText\tlabel\t") +
                                kCharacter))
        << list;

    EXPECT_EQ(Query(std::string("SELECT name FROM accounts WHERE name = '") + kUser + "'"), kUser);
    EXPECT_EQ(Query(std::string("SELECT account FROM characters WHERE name = '") + kCharacter + "'"), kUser);
}

}  // namespace
}  // namespace systemtest
