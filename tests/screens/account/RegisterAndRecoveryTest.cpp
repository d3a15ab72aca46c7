// The registration, password-reset and e-mail-confirmation windows against the master's
// accounts module: the client's rules in their order, what the master receives, its answers
// shown where each form shows them, and the loading rows gone before any result.
#include <any>
#include <string>
#include <vector>

#include "engine/core/SceneManager.hpp"
#include "screens/account/EmailConfirmUi.hpp"
#include "screens/account/LoginUi.hpp"
#include "screens/account/PasswordResetUi.hpp"
#include "screens/account/RegisterUi.hpp"
#include "tests/screens/ScreensMasterFixture.hpp"
#include "ui/kit/UIPopup.hpp"

namespace zarvo::screenstest {
namespace {

// Fills in the account forms, clicks their buttons and checks what reaches the master and what the
// player is shown. The set-up subscribes two listeners that the tests share: one records each
// dialog with the number of loading rows visible at that moment, the other records what is handed
// back to the log-in form. A dialog entry starting with "0 " therefore proves that the rows were
// gone before the result appeared. Checks made right after a click see only the client's immediate
// work; the master's answer needs Settle first.
class AccountFormsTest : public ScreensMasterTest {
protected:
    void SetUp() override {
        ScreensMasterTest::SetUp();
        // Needs the canvas from the base set-up, and must come before the listeners, which read
        // the panel whenever a dialog is raised.
        loading = &MakeLoading();
        Kel::Events().SubscribeManual(Kel::EventNames::ShowDialogBox, [this](const std::any& first, const std::any&) {
            dialogs.push_back(std::to_string(loading->VisibleItems().size()) + " " +
                              std::any_cast<DialogBoxData>(first).Message);
        });
        Kel::Events().SubscribeManual(Kel::EventNames::RestoreLoginForm, [this](const std::any& first, const std::any&) {
            const auto& form = std::any_cast<LoginFormData>(first);
            restored.push_back(form.Username + "/" + form.Password);
        });
    }

    RegisterUi& MakeRegister() {
        auto& window = Widget("RegisterUi", *canvas);
        window.SetActive(false);
        for (const char* name : {"Email", "Password", "RepeatPassword", "Username"}) InputIn(name, window);
        LabelIn("Error", window);
        LabelIn("GuestNotice", window);
        ButtonIn("Button", window, "Register");
        auto& popupObject = Widget("Popup", window);
        auto& popup = popupObject.AddComponent<UIPopup>();
        popup.panel = &Widget("Panel", popupObject);
        popup.messageText = &LabelIn("Message", *popup.panel);
        popup.panel->SetActive(false);
        auto& form = window.AddComponent<RegisterUi>();
        // The popup is assigned by hand while the window is still inactive, so the form has it
        // when it wakes.
        form.uiPopup = &popup;
        window.SetActive(true);
        return form;
    }
    // Builds a form of type W from bare inputs and buttons. The names must be the ones W looks up,
    // and the children are made before W is added and the window wakes.
    template <class W>
    W& MakeForm(const char* name, std::vector<const char*> inputs, std::vector<const char*> buttons) {
        auto& window = Widget(name, *canvas);
        window.SetActive(false);
        for (const char* input : inputs) InputIn(input, window);
        for (const char* button : buttons) ButtonIn(button, window);
        auto& form = window.AddComponent<W>();
        window.SetActive(true);
        return form;
    }
    static void Fill(engine::InputField* field, const std::string& text) { field->SetText(text); }
    static std::string Tr(const char* key) { return ScreenWindow::Translate(key); }
    // The code a mail carries in bold.
    static std::string CodeIn(const std::string& mail) {
        // The 3 skips the tag itself: in "<b>AB12</b>" the code starts at index 3 and ends at 7,
        // giving four characters. The mail must hold both tags, and the first pair counts.
        const auto from = mail.find("<b>") + 3;
        return mail.substr(from, mail.find("</b>") - from);
    }

    LoadingUi* loading = nullptr;
    std::vector<std::string> dialogs;   // "<loading rows at the time> <message>"
    std::vector<std::string> restored;  // "user/password" of each restoreLoginForm
};

TEST_F(AccountFormsTest, RegistrationRulesApplyInOrderAndTheFirstFailureWins) {
    struct Case {
        const char* user;
        const char* password;
        const char* repeated;
        const char* email;
        const char* key;
    };
    // The key is the first broken rule, "" when none is. The order is name length, name
    // characters, password length, repeated password, e-mail. Names and passwords need four
    // characters here, where the log-in form takes three. The Korean name has four characters, so
    // it passes the length rule and fails on its letters; "a@b" is one character too short.
    const std::vector<Case> cases = {
        {"abc", "x", "y", "", "ID_ERROR"},  // whatever else is wrong
        {"ab c", "pass1", "pass1", "a@b.c", "NICKNAME_ERROR4"},
        {"가나다라", "pass1", "pass1", "a@b.c", "NICKNAME_ERROR4"},
        {"abcé", "pass1", "pass1", "a@b.c", "NICKNAME_ERROR4"},
        {"abcd", "abc", "abc", "a@b.c", "PASSWORD_ERROR"},
        {"abcd", "abcd", "abce", "a@b.c", "PASSWORD_ERROR2"},
        {"abcd", "abcd", "abcd", "a@b", "EMAIL_ERROR"},
        {"abcd", "abcd", "abcd", "abcd", ""},  // the client only counts the e-mail's characters
        {"Knight7", "secret", "secret", "k@example.com", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RegisterUi::FirstBrokenRule(c.user, c.password, c.repeated, c.email), c.key)
            << c.user << " " << c.password << " " << c.repeated << " " << c.email;

    RegisterUi& form = MakeRegister();
    // The other fields stay empty. "abc" breaks the name rule; "abcd" passes it, so the second
    // click reports the password instead. The popup still holds the first text, and the second is
    // added after ";\n".
    Fill(form.Username, "abc");
    form.RegisterButton->onClick.Invoke();
    Fill(form.Username, "abcd");
    form.RegisterButton->onClick.Invoke();
    EXPECT_EQ(form.uiPopup->messageText->text, Tr("ID_ERROR") + ";\n" + Tr("PASSWORD_ERROR"));
    EXPECT_TRUE(SentOpCodes().empty());
}

TEST_F(AccountFormsTest, ARegistrationGoesToTheMasterAndItsAnswerShowsWhereTheFormSays) {
    RegisterUi& form = MakeRegister();
    Fill(form.Username, "Kim2");
    Fill(form.Password, "secret2");
    Fill(form.RepeatPassword, "secret2");
    // The fixture's account already uses this address, so the client's rules pass and the master
    // refuses.
    Fill(form.Email, "kim@example.com");  // taken
    form.RegisterButton->onClick.Invoke();
    EXPECT_EQ(loading->VisibleItems().size(), 1u);
    EXPECT_EQ(loading->VisibleItems().begin()->second->Message->text, "Loading...");
    Settle();
    EXPECT_TRUE(loading->VisibleItems().empty());
    EXPECT_TRUE(Shown(form.ErrorText));
    EXPECT_EQ(form.ErrorText->text, Tr("ALREADY_REGISTER"));
    EXPECT_TRUE(form.Owner().ActiveSelf());

    Fill(form.Email, "kim2@example.com");
    form.RegisterButton->onClick.Invoke();
    Settle();
    EXPECT_FALSE(Shown(form.ErrorText));
    EXPECT_FALSE(form.Owner().ActiveSelf());
    // The list was never cleared, so this also shows that the earlier refusal raised no dialog and
    // appeared only in the form's error label.
    EXPECT_EQ(dialogs, std::vector<std::string>{"0 Registration successful!"});
    // The log-in form gets the name as typed and an empty password, while the account below is
    // stored under the lower-case name.
    EXPECT_EQ(restored, std::vector<std::string>{"Kim2/"});
    EXPECT_TRUE(database->accounts.contains("kim2"));
}

TEST_F(AccountFormsTest, TheResetFormChecksInOrderAndSendsTheCleanedAddress) {
    auto& form = MakeForm<PasswordResetUi>("PasswordResetUi", {"Email", "ResetCode", "Password", "PasswordRepeat"},
                                           {"SendCodeButton", "ResetButton"});
    Frames(1);
    struct Case {
        const char* email;
        const char* code;
        const char* password;
        const char* repeated;
        const char* dialog;
    };
    // The order is repeated password, password length, code, address. Each row passes the checks
    // before its own: "ab" twice matches but is too short, and "abc" twice gets as far as the
    // empty code. An address fails without an "@" and also with nothing in front of it.
    const std::vector<Case> cases = {
        {"", "", "abc", "abd", "Passwords do not match"},
        {"", "", "ab", "ab", "Password is too short"},
        {"", "", "abc", "abc", "Invalid code"},  // three characters are enough here
        {"@b", "AB12", "abc", "abc", "Invalid e-mail address provided"},
        {"kimexample.com", "AB12", "abc", "abc", "Invalid e-mail address provided"},
    };
    for (const auto& c : cases) {
        Fill(form.Email, c.email);
        Fill(form.ResetCode, c.code);
        Fill(form.Password, c.password);
        Fill(form.PasswordRepeat, c.repeated);
        dialogs.clear();
        form.ResetButton->onClick.Invoke();
        // The dialog is raised within the click, so no Settle is needed, and the "0 " shows that
        // no loading row was put up for a rejected form.
        EXPECT_EQ(dialogs, std::vector<std::string>{std::string("0 ") + c.dialog}) << c.dialog;
    }
    EXPECT_TRUE(SentOpCodes().empty());

    dialogs.clear();
    // The spaces and capitals must be gone from what is sent.
    Fill(form.Email, "  Kim@Example.COM ");
    form.SendCodeButton->onClick.Invoke();
    // The row has to be read before Settle, because the master's answer removes it.
    EXPECT_EQ(loading->VisibleItems().begin()->second->Message->text, "Requesting reset code");
    Settle();
    const auto bodies = SentBodies(KelOpCodes::PasswordResetCodeRequest);
    ASSERT_EQ(bodies.size(), 1u);
    // The whole body is compared: it is the bare text of the address, with nothing before or after
    // it.
    EXPECT_EQ(std::string(bodies[0].begin(), bodies[0].end()), "kim@example.com");
    EXPECT_EQ(dialogs, std::vector<std::string>{"0 Reset code has been sent to the provided e-mail address."});
    EXPECT_TRUE(form.Owner().ActiveSelf()) << "the window stays for the code";

    // The code from the mail changes the password; a wrong one is the master's refusal.
    const std::string code = CodeIn(mailer->mails.at(0));
    dialogs.clear();
    // Any code that isn't empty passes the client's check, so this one is refused by the master.
    Fill(form.ResetCode, "WRONG");
    Fill(form.Password, "newpass");
    Fill(form.PasswordRepeat, "newpass");
    form.ResetButton->onClick.Invoke();
    Settle();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_NE(dialogs[0], "0 Password changed successfully");
    EXPECT_TRUE(form.Owner().ActiveSelf());
    dialogs.clear();
    // Only the code is replaced: the address and both passwords are still in the form after the
    // refusal, and the wrong attempt did not use up the mailed code.
    Fill(form.ResetCode, code);
    form.ResetButton->onClick.Invoke();
    EXPECT_EQ(loading->VisibleItems().begin()->second->Message->text, "Changing a password");
    Settle();
    EXPECT_EQ(dialogs, std::vector<std::string>{"0 Password changed successfully"});
    // Both parts are empty, so unlike a registration, a reset hands no name to the log-in form.
    EXPECT_EQ(restored, std::vector<std::string>{"/"});
    EXPECT_FALSE(form.Owner().ActiveSelf());
}

TEST_F(AccountFormsTest, TheConfirmationFormRequestsOneCodePerWindowLife) {
    // The code is requested for the account that is logged in, so the log-in has to finish before
    // the form is used.
    auth.LogIn("kim", "secret1", {});
    Settle();
    ASSERT_TRUE(auth.IsLoggedIn());
    auto& form = MakeForm<EmailConfirmUi>("EmailConfirmUi", {"Code"}, {"ConfirmButton", "ResendButton"});

    // The mailer still keeps the mail and reports the failure afterwards, so this request leaves a
    // mail in the list too.
    mailer->failWith = "smtp down";
    form.ResendButton->onClick.Invoke();
    // The button is disabled by the click itself, before the request is answered.
    EXPECT_FALSE(form.ResendButton->interactable);
    Settle();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].rfind("0 Confirmation code request failed: ", 0), 0u) << dialogs[0];
    EXPECT_TRUE(form.ResendButton->interactable) << "a failure enables it again";

    mailer->failWith.reset();
    dialogs.clear();
    form.ResendButton->onClick.Invoke();
    Settle();
    EXPECT_EQ(dialogs, std::vector<std::string>{
                           "0 Confirmation code was sent to your e-mail. It should arrive within few minutes"});
    EXPECT_FALSE(form.ResendButton->interactable);
    // Invoke is called on a button that is already disabled. The count of two below is the failed
    // request and the successful one, so this click sent nothing.
    form.ResendButton->onClick.Invoke();
    Settle();
    EXPECT_EQ(SentOpCodes().back(), KelOpCodes::RequestEmailConfirmCode);
    EXPECT_EQ(SentBodies(KelOpCodes::RequestEmailConfirmCode).size(), 2u) << "a second click does nothing";

    dialogs.clear();
    form.Code->SetText("NOPE");
    form.ConfirmButton->onClick.Invoke();
    Settle();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].rfind("0 Confirmation failed: ", 0), 0u) << dialogs[0];
    // The last mail is the one to read: the first belongs to the request that was reported as
    // failed.
    form.Code->SetText(CodeIn(mailer->mails.back()));
    dialogs.clear();
    form.ConfirmButton->onClick.Invoke();
    Settle();
    EXPECT_EQ(dialogs, std::vector<std::string>{"0 Email confirmed successfully"});
    EXPECT_FALSE(form.Owner().ActiveSelf());
}

}  // namespace
}  // namespace zarvo::screenstest
