// The single-server login screen with its manager and no network: it shows while no
// client is connected, its login and host buttons follow the account name's rules, the
// fields reach the manager, and the stored "LastServer" picks the server at the first
// frame and is written back when the screen goes.
#include <string>
#include <vector>

#include "engine/prefs/Prefs.hpp"
#include "engine/widgets/Dropdown.hpp"
#include "screens/single/UILogin.hpp"
#include "tests/screens/ScreensTestSupport.hpp"
#include "zones/single/NetworkManagerMMO.hpp"

namespace zarvo::screenstest {
namespace {

// Drives the screen one frame at a time. SetUp registers the preferences and a manager with two
// servers, then a test calls MakeLogin, which builds and wires the widgets and runs the first
// frame. After that a test changes a widget, runs a frame and reads the buttons or the manager's
// fields. A stored server name has to be set before MakeLogin, since later frames follow the
// dropdown instead.
class UILoginTest : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        ScreenServices::UsePrefs(&prefs);
        manager = &engine::GameObject::Create("NetworkManager").AddComponent<NetworkManagerMMO>();
        manager->serverList = {{"Local", "127.0.0.1"}, {"Second", "10.0.0.2"}};
    }
    UILogin& MakeLogin() {
        auto& root = Widget("UILogin", *canvas);
        // Inactive while the fields are filled in, so that the screen first runs with its manager
        // and widgets already assigned.
        root.SetActive(false);
        auto& login = root.AddComponent<UILogin>();
        login.manager = manager;
        auto& panel = Widget("LoginPanel", root);
        login.panel = &panel;
        login.statusText = &LabelIn("StatusText", panel);
        login.accountInput = &InputIn("AccountInput", panel);
        login.passwordInput = &InputIn("PasswordInput", panel);
        login.serverDropdown = &Widget("ServerDropdown", panel).AddComponent<engine::Dropdown>();
        login.loginButton = &ButtonIn("LoginButton", panel);
        login.registerButton = &ButtonIn("RegisterButton", panel);
        login.hostButton = &ButtonIn("HostButton", panel);
        login.dedicatedButton = &ButtonIn("DedicatedButton", panel);
        login.cancelButton = &ButtonIn("CancelButton", panel);
        login.quitButton = &ButtonIn("QuitButton", panel);
        root.SetActive(true);
        Frames(1);
        return login;
    }

    // Must stay declared before prefs, whose initializer reads the folder's path; members are
    // built in declaration order and destroyed in reverse.
    enginetest::TempFolder folder;
    engine::Prefs prefs{folder.Path().string()};
    NetworkManagerMMO* manager = nullptr;
};

TEST_F(UILoginTest, LoginAndHostAreUsableForAnAllowedAccountName) {
    UILogin& login = MakeLogin();
    EXPECT_TRUE(Shown(login.statusText)) << "the panel shows while no client is connected";
    EXPECT_EQ(login.statusText->text, "");
    EXPECT_FALSE(Shown(login.cancelButton)) << "cancel shows only while connecting";
    EXPECT_TRUE(login.dedicatedButton->interactable);
    EXPECT_EQ(login.registerMessage, "First time? Just log in and we will\ncreate an account automatically.");
    struct Case {
        std::string account;
        bool usable;
    };
    // The length limit lies between the second and third names: a to p is 16 characters and
    // passes, a to q is 17 and fails. A space, an exclamation mark and an empty name fail at any
    // length.
    const std::vector<Case> cases{
        {"ann", true}, {"abcdefghijklmnop", true}, {"abcdefghijklmnopq", false}, {"an n", false}, {"", false},
        {"ann!", false},
    };
    for (const Case& c : cases) {
        login.accountInput->SetText(c.account);
        Frames(1);
        EXPECT_EQ(login.loginButton->interactable, c.usable) << c.account;
        EXPECT_EQ(login.hostButton->interactable, c.usable) << c.account;
    }
    login.accountInput->SetText("ann");
    login.passwordInput->SetText("secret1");
    Frames(1);
    EXPECT_EQ(manager->loginAccount, "ann");
    EXPECT_EQ(manager->loginPassword, "secret1");
}

TEST_F(UILoginTest, TheLastServerIsChosenAtTheFirstFrameAndStoredAtTheEnd) {
    prefs.SetString("LastServer", "Second");
    UILogin& login = MakeLogin();
    EXPECT_EQ(login.serverDropdown->options, (std::vector<std::string>{"Local", "Second"}));
    EXPECT_EQ(login.serverDropdown->Value(), 1);
    EXPECT_EQ(manager->networkAddress, "10.0.0.2");
    EXPECT_TRUE(login.serverDropdown->interactable) << "no network is active";

    login.serverDropdown->SetValue(0);
    Frames(1);
    EXPECT_EQ(manager->networkAddress, "127.0.0.1");
    engine::Destroy(login.Owner());
    Frames(1);
    EXPECT_EQ(prefs.GetString("LastServer"), "Local");
    // A second Prefs on the same folder shares no memory with the fixture's one, so it finds Local
    // only if the value reached the disk.
    EXPECT_EQ(engine::Prefs(folder.Path().string()).GetString("LastServer"), "Local") << "saved to the file";
}

TEST_F(UILoginTest, AnUnknownLastServerKeepsTheFirstEntry) {
    // Matches neither Local nor Second, so index 0 stays selected and its address still has to
    // reach the manager.
    prefs.SetString("LastServer", "Gone");
    UILogin& login = MakeLogin();
    EXPECT_EQ(login.serverDropdown->Value(), 0);
    EXPECT_EQ(manager->networkAddress, "127.0.0.1");
}

}  // namespace
}  // namespace zarvo::screenstest
