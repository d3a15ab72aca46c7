// Account recovery as a user meets it: the real master mailing through a real SMTP server
// on loopback (aiosmtpd), driven over WebSocket by the framework's client. A reset code
// is asked for, read from the delivered mail and used; wrong codes end a code; the
// e-mail address is confirmed with a mailed code; a mail server that is gone is reported
// to the requester and logged. Expiry is shown where the clock can be moved: the module's
// own tests.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "framework/messages/KelOpCodes.hpp"
#include "tests/support/SmtpTestServer.hpp"
#include "tests/system/MasterClient.hpp"
#include "tests/system/MasterProcess.hpp"
#include "tests/system/Translations.hpp"

namespace systemtest {
namespace {

using zarvo::KelOpCodes;
using zarvo::ResponseStatus;

std::vector<std::uint8_t> Text(const std::string& text) { return {text.begin(), text.end()}; }

// The code in a mail's body (between <b> and </b>).
std::string CodeIn(const testsupport::ReceivedMail& mail) {
    const std::string body = mail.Body();
    const auto from = body.find("<b>");
    const auto to = body.find("</b>");
    return from == std::string::npos || to == std::string::npos ? std::string() : body.substr(from + 3, to - from - 3);
}

class RecoverySystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto python = testsupport::SmtpServerPython();
        if (!python) GTEST_SKIP() << testsupport::kNoSmtpServer;
        smtp = std::make_unique<testsupport::SmtpTestServer>(*python);
        ASSERT_TRUE(smtp->Started()) << smtp->Output();
        // The deployment's mail settings, as the master reads them from its environment.
        ::setenv("ZARVO_SMTP_HOST", "127.0.0.1", 1);
        ::setenv("ZARVO_SMTP_PORT", std::to_string(smtp->Port()).c_str(), 1);
        ::setenv("ZARVO_SMTP_FROM", "noreply@zarvo.test", 1);
        ::setenv("ZARVO_SMTP_TIMEOUT", "5", 1);
        master = std::make_unique<MasterProcess>();
        for (const char* name : {"ZARVO_SMTP_HOST", "ZARVO_SMTP_PORT", "ZARVO_SMTP_FROM", "ZARVO_SMTP_TIMEOUT"})
            ::unsetenv(name);
        ASSERT_TRUE(master->Started()) << master->Output();
    }

    zarvo::StringDictionary Change(const std::string& code, const std::string& password) {
        return {{"email", "mina@zarvo.test"}, {"code", code}, {"password", password}};
    }
    Answer AskForResetCode(const std::string& address) {
        MasterClient client;
        EXPECT_TRUE(client.Connect(master->Port()));
        return client.Request(KelOpCodes::PasswordResetCodeRequest, Text(address));
    }
    bool LogsIn(const std::string& password) {
        MasterClient client;
        EXPECT_TRUE(client.Connect(master->Port()));
        return client.LogIn("Mina", password).account != nullptr;
    }

    std::unique_ptr<testsupport::SmtpTestServer> smtp;
    std::unique_ptr<MasterProcess> master;
};

TEST_F(RecoverySystemTest, AMailedCodeResetsThePasswordAndWrongCodesEndIt) {
    {
        MasterClient registering;
        ASSERT_TRUE(registering.Connect(master->Port()));
        ASSERT_EQ(registering.Register("Mina", "first-pass", "Mina@Zarvo.test"), std::nullopt);
    }

    // A first code, guessed at until it ends: the right one is refused after five wrong tries.
    const Answer first = AskForResetCode("MINA@zarvo.test");
    ASSERT_EQ(first.status, ResponseStatus::Success) << first.text;
    auto mails = smtp->Mails();
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0].Header("To"), "<mina@zarvo.test>");
    EXPECT_EQ(mails[0].DecodedHeader("Subject"), "Password Reset Code");
    const std::string dead = CodeIn(mails[0]);
    ASSERT_EQ(dead.size(), 4u) << mails[0].Body();
    EXPECT_EQ(mails[0].Body(), "<h1>Password Reset Code</h1><p>Your password reset code is: <b>" + dead + "</b> </p>");
    {
        MasterClient guesser;
        ASSERT_TRUE(guesser.Connect(master->Port()));
        const std::string wrong = dead == "0000" ? "1111" : "0000";
        for (int i = 0; i < 5; ++i) {
            const Answer answer = guesser.EncryptedRequest(KelOpCodes::PasswordChange, Change(wrong, "second-pass"));
            EXPECT_EQ(answer.status, ResponseStatus::Unauthorized);
            EXPECT_EQ(answer.text, "Invalid code provided");
        }
        EXPECT_EQ(guesser.EncryptedRequest(KelOpCodes::PasswordChange, Change(dead, "second-pass")).text,
                  "Invalid code provided");
    }
    EXPECT_TRUE(LogsIn("first-pass"));

    // A new code sets the new password once.
    ASSERT_EQ(AskForResetCode("mina@zarvo.test").status, ResponseStatus::Success);
    mails = smtp->Mails();
    ASSERT_EQ(mails.size(), 2u);
    const std::string code = CodeIn(mails[1]);
    {
        MasterClient changing;
        ASSERT_TRUE(changing.Connect(master->Port()));
        const Answer changed = changing.EncryptedRequest(KelOpCodes::PasswordChange, Change(code, "second-pass"));
        EXPECT_EQ(changed.status, ResponseStatus::Success) << changed.text;
        EXPECT_EQ(changing.EncryptedRequest(KelOpCodes::PasswordChange, Change(code, "third-pass")).text,
                  "Invalid code provided");
    }
    EXPECT_FALSE(LogsIn("first-pass"));
    EXPECT_TRUE(LogsIn("second-pass"));

    const Answer unknown = AskForResetCode("nobody@zarvo.test");
    EXPECT_EQ(unknown.status, ResponseStatus::Unauthorized);
    EXPECT_EQ(unknown.text, "No such e-mail in the system");
}

TEST_F(RecoverySystemTest, AConfirmationCodeByMailAndAMailServerThatIsGone) {
    MasterClient user;
    ASSERT_TRUE(user.Connect(master->Port()));
    ASSERT_EQ(user.Register("Joon", "joon-pass", "joon@zarvo.test"), std::nullopt);
    const LogInResult loggedIn = user.LogIn("Joon", "joon-pass");
    ASSERT_NE(loggedIn.account, nullptr) << loggedIn.error;

    const Answer asked = user.Request(KelOpCodes::RequestEmailConfirmCode, {});
    ASSERT_EQ(asked.status, ResponseStatus::Success) << asked.text;
    const auto mails = smtp->Mails();
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0].DecodedHeader("Subject"), "E-mail confirmation");
    const std::string code = CodeIn(mails[0]);
    ASSERT_EQ(code.size(), 6u) << mails[0].Body();
    EXPECT_EQ(user.Request(KelOpCodes::ConfirmEmail, Text("nope42")).text, "Invalid activation code");
    EXPECT_EQ(user.Request(KelOpCodes::ConfirmEmail, Text(code)).status, ResponseStatus::Success);
    EXPECT_EQ(user.Request(KelOpCodes::ConfirmEmail, Text(code)).text, "Your email is already confirmed");

    // A mail that cannot be sent is not reported as sent, and the log says why.
    smtp->Stop();
    const Answer failed = AskForResetCode("joon@zarvo.test");
    EXPECT_EQ(failed.status, ResponseStatus::Default);
    EXPECT_EQ(failed.text, "Couldn't send an activation code to your e-mail");
    EXPECT_EQ(master->Stop(), 0);
    EXPECT_NE(master->Output().find("[Error | SmtpMailer] A mail to joon@zarvo.test was not sent: "), std::string::npos)
        << master->Output();
}

}  // namespace
}  // namespace systemtest
