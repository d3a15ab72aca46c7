// The log-in window, the quick-auth panel and the account-screen controller against the
// master's accounts module: the input rules and their joined texts, what is sent and in
// which order, the remembered name that never includes the password, the guest log-in's
// loading row and dialog, and the windows shown and hidden by log-in and log-out.
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/SceneManager.hpp"
#include "screens/account/AuthUiController.hpp"
#include "screens/account/LoginUi.hpp"
#include "screens/account/QuickAuthUi.hpp"
#include "screens/kit/ScreenWindow.hpp"
#include "tests/screens/ScreensMasterFixture.hpp"

namespace zarvo::screenstest {
namespace {

// Types and clicks in the log-in widgets, or calls the auth client directly, and follows the
// request to the in-memory master and back. A click either stops at the client's own rules or goes
// out through the shared auth client; Settle then carries the frames both ways, and the windows
// react to the changed log-in state. Results are read from the widgets, the preference store, the
// dialog event and the frames sent. After a log-out, Open must connect the client again before
// another log-in.
class LoginScreensTest : public ScreensMasterTest {
protected:
    // The log-in window as a scene holds it, its parts found by child name.
    LoginUi& MakeLogin() {
        auto& window = Widget("LoginUi", *canvas);
        // The window stays inactive until its children exist, because LoginUi looks its parts up
        // by name and must find them when it wakes.
        window.SetActive(false);
        LabelIn("Error", window);
        ButtonIn("Button", window, "Log in");
        InputIn("Password", window).password = true;
        ToggleIn("Remember", window);
        InputIn("Username", window);
        auto& login = window.AddComponent<LoginUi>();
        window.SetActive(true);
        return login;
    }
    void Type(LoginUi& login, const std::string& user, const std::string& password) {
        login.Username->SetText(user);
        login.Password->SetText(password);
    }
    static std::string Tr(const char* key) { return ScreenWindow::Translate(key); }
    static std::string PrefsFileText(const engine::Prefs& p) {
        std::ifstream in(p.FilePath());
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

TEST_F(LoginScreensTest, TheInputRulesShowTheirJoinedTextsAndOnlyValidInputIsSent) {
    struct Case {
        const char* user;
        const char* password;
        std::string error;  // "" when the form is sent
    };
    // A key that translated to nothing would let an empty label pass for the expected text, so
    // both texts must exist first.
    ASSERT_FALSE(Tr("ID_ERROR").empty());
    ASSERT_FALSE(Tr("PASSWORD_ERROR").empty());
    // Two characters fail and three pass, for name and password alike: "ki" with "abc" gives the
    // name's error alone. The last name is two characters but six bytes in UTF-8, so it fails only
    // because characters are counted, not bytes.
    const std::vector<Case> cases = {
        {"ki", "abc", Tr("ID_ERROR")},
        {"kim", "ab", Tr("PASSWORD_ERROR")},
        {"ki", "ab", Tr("ID_ERROR") + "\n" + Tr("PASSWORD_ERROR")},
        {"", "", Tr("ID_ERROR") + "\n" + Tr("PASSWORD_ERROR")},
        {"가나", "abc", Tr("ID_ERROR")},
    };
    LoginUi& login = MakeLogin();
    // The first frame fills in the remembered values and empties the password field, so typing has
    // to wait until it has run.
    Frames(1);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.user) + " / " + c.password);
        Type(login, c.user, c.password);
        login.LoginButton->onClick.Invoke();
        Settle();
        EXPECT_TRUE(Shown(login.ErrorText));
        EXPECT_EQ(login.ErrorText->text, c.error);
        EXPECT_TRUE(SentOpCodes().empty()) << "invalid input never reaches the master";
    }
    // This password is long enough for the client's rule, so the refusal has to come from the
    // master.
    Type(login, "kim", "wrong-password");
    login.LoginButton->onClick.Invoke();
    Settle();
    // The list covers everything sent since the connection opened: the five rejected forms added
    // nothing, and the key request goes out before the log-in.
    EXPECT_EQ(SentOpCodes(), (std::vector<std::int16_t>{KelOpCodes::AesKeyRequest, KelOpCodes::LogIn}));
    EXPECT_FALSE(auth.IsLoggedIn());
    EXPECT_TRUE(Shown(login.ErrorText)) << "the master's refusal shows under the form";
    EXPECT_FALSE(login.ErrorText->text.empty());

    Type(login, "kim", "secret1");
    login.LoginButton->onClick.Invoke();
    Settle();
    EXPECT_TRUE(auth.IsLoggedIn());
    EXPECT_FALSE(login.Owner().ActiveSelf()) << "LoggedIn hides the window";

    std::vector<std::string> dialogs;
    Kel::Events().SubscribeManual(Kel::EventNames::ShowDialogBox, [&](const std::any& first, const std::any&) {
        dialogs.push_back(std::any_cast<DialogBoxData>(first).Message);
    });
    // The window is hidden by now, so the handler is called directly. It answers at once from the
    // client's own state, which is why no Settle comes before the checks.
    login.OnLoginClick();
    EXPECT_EQ(dialogs, std::vector<std::string>{Tr("ALREADY_LOGIN")});
    EXPECT_EQ(logs.Messages("Logs", LogLevel::Error), std::vector<std::string>{"You're already logged in"});
}

TEST_F(LoginScreensTest, RememberKeepsTheNameAndNeverThePassword) {
    LoginUi& login = MakeLogin();
    Frames(1);
    EXPECT_FALSE(login.Remember->IsOn()) << "nothing stored reads as off";
    login.Remember->SetIsOn(true);
    Type(login, "kim", "secret1");
    login.LoginButton->onClick.Invoke();
    Settle();
    EXPECT_EQ(prefs.GetString("kel.auth.username"), "kim");
    EXPECT_EQ(prefs.GetInt("kel.auth.remember", -1), 1);
    // The store is written out first, so that the search of its file covers the values just
    // remembered.
    ASSERT_TRUE(prefs.Save());
    EXPECT_EQ(PrefsFileText(prefs).find("secret1"), std::string::npos);

    // The next window fills the name and the toggle, and leaves the password empty.
    engine::Destroy(login.Owner());
    // A log-out ends the client's connection. Settle lets that finish, and Open has the host
    // accept a new one for the next window's log-in.
    auth.LogOut();
    Settle();
    Open();
    LoginUi& again = MakeLogin();
    // Planted before the first frame, so an empty field afterwards shows that the window cleared
    // it, not that it was never filled.
    again.Password->SetText("left over");
    Frames(1);
    EXPECT_EQ(again.Username->Text(), "kim");
    EXPECT_TRUE(again.Remember->IsOn());
    EXPECT_EQ(again.Password->Text(), "");

    again.Remember->SetIsOn(false);
    // "bad" passes the three-character rule but is not the password, so the master refuses it. The
    // stored keys go all the same: removing them does not depend on a successful log-in.
    Type(again, "kim", "bad");
    again.LoginButton->onClick.Invoke();
    Settle();
    EXPECT_FALSE(prefs.HasKey("kel.auth.username"));
    EXPECT_FALSE(prefs.HasKey("kel.auth.remember"));
}

TEST_F(LoginScreensTest, AFailedGuestLogInRemovesItsLoadingRowBeforeTheDialog) {
    authModule->EnableGuestLogin = false;
    MakeLoading();
    auto& panel = Widget("QuickAuthUi", *canvas);
    // The panel is active, so QuickAuthUi wakes as soon as it is added; the button has to be there
    // before it.
    ButtonIn("GuestButton", panel, "Guest");
    auto& quick = panel.AddComponent<QuickAuthUi>();
    LoadingUi* loading = engine::SceneManager::FindObjectOfType<LoadingUi>(true);
    std::vector<std::string> seen;
    // The rows are counted inside the listener because only that shows the order. A count taken
    // after Settle would be zero even if the dialog had come first.
    Kel::Events().SubscribeManual(Kel::EventNames::ShowDialogBox, [&](const std::any& first, const std::any&) {
        seen.push_back(std::to_string(loading->VisibleItems().size()) + " rows, " +
                       std::any_cast<DialogBoxData>(first).Message);
    });
    quick.GuestButton->onClick.Invoke();
    // The click adds the row at once, before any frame is delivered. The size is asserted because
    // the next line reads the first item.
    ASSERT_EQ(loading->VisibleItems().size(), 1u);
    EXPECT_EQ(loading->VisibleItems().begin()->second->Message->text, "Logging in");
    Settle();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].rfind("0 rows, ", 0), 0u) << seen[0];
    EXPECT_EQ(logs.Messages("Logs", LogLevel::Error).size(), 1u);
    EXPECT_TRUE(panel.ActiveSelf());
}

TEST_F(LoginScreensTest, TheControllerAndThePanelFollowLogInAndLogOut) {
    auto& quickObject = Widget("QuickAuthUi", *canvas);
    auto& quick = quickObject.AddComponent<QuickAuthUi>();
    auto& onLogIn = Widget("LogOutButton", *canvas);
    onLogIn.SetActive(false);
    auto& offOnLogOut = Widget("ConfirmEmail", *canvas);
    auto& controllerObject = engine::GameObject::Create("AuthUi");
    controllerObject.SetActive(false);
    auto& controller = controllerObject.AddComponent<AuthUiController>();
    // Either list may hold null entries. In the second one the null comes first, so the object
    // behind it is hidden only if the controller skips the null and carries on.
    controller.EnableObjectsOnLogIn = {&onLogIn, nullptr};
    controller.DisableObjectsOnLogout = {nullptr, &offOnLogOut};
    controllerObject.SetActive(true);
    EXPECT_EQ(AuthUiController::Instance(), &controller);
    // Nothing here assigns QuickAuth; the controller finds the panel in the scene by itself.
    EXPECT_EQ(controller.QuickAuth, &quick);

    auth.LogIn("kim", "secret1", {});
    Settle();
    ASSERT_TRUE(auth.IsLoggedIn());
    EXPECT_TRUE(onLogIn.ActiveSelf());
    EXPECT_FALSE(quickObject.ActiveSelf());

    controller.LogOut();
    Settle();
    EXPECT_TRUE(quickObject.ActiveSelf());
    EXPECT_FALSE(offOnLogOut.ActiveSelf());
    Open();

    // Windows made while logged in behave as after LoggedIn, at once.
    std::string refusal;
    // Keeps the master's reason, or "" on success, so that a failed assertion below can print it.
    auth.LogIn("kim", "secret1", [&](const auto&, const std::optional<std::string>& e) { refusal = e.value_or(""); });
    Settle();
    ASSERT_TRUE(auth.IsLoggedIn()) << refusal;
    // The old controller must be gone, and its instance cleared, before the second one is made;
    // the frame lets the destruction finish.
    engine::Destroy(controllerObject);
    Frames(1);
    EXPECT_EQ(AuthUiController::Instance(), nullptr);
    // The first log-in left this object shown, so it is hidden by hand to make the second
    // controller's effect visible.
    onLogIn.SetActive(false);
    auto& panel2 = Widget("QuickAuthUi2", *canvas);
    panel2.AddComponent<QuickAuthUi>();
    // No frame or Settle comes between, so the panel reads the log-in state while it wakes and
    // does not wait for an event.
    EXPECT_FALSE(panel2.ActiveSelf());
    auto& second = engine::GameObject::Create("AuthUi2");
    second.SetActive(false);
    second.AddComponent<AuthUiController>().EnableObjectsOnLogIn = {&onLogIn};
    second.SetActive(true);
    EXPECT_TRUE(onLogIn.ActiveSelf());
}

}  // namespace
}  // namespace zarvo::screenstest
