// The SMTP client: what a composed mail holds and which addresses are refused before
// anything is sent, then real sends to aiosmtpd on loopback: delivered mails read back,
// STARTTLS with a certificate checked against a test CA, a refused certificate, TLS
// required where the server offers none, and a server that is not there.
#include "engine/mail/SmtpClient.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tests/engine/EngineTestSupport.hpp"
#include "tests/support/MainLoopQueue.hpp"
#include "tests/support/SmtpTestServer.hpp"

namespace enginetest {
namespace {

using engine::mail::MailMessage;
using engine::mail::MailSettings;
using engine::mail::SmtpClient;

using MainLoop = testsupport::MainLoopQueue;

// The sender's name holds quotes and an address in angle brackets, so each send also shows that it
// stays a display name and does not become a second address. No user name is set, so plain SMTP is
// allowed unless a test changes that.
MailSettings LocalSettings(int port) {
    MailSettings settings;
    settings.host = "127.0.0.1";
    settings.port = port;
    settings.from = "noreply@zarvo.test";
    settings.senderName = "Zarvo \"Team\" <x@y.z>";
    settings.timeoutSeconds = 10;
    return settings;
}

// Sends one mail and waits for its outcome: none on success, else the reason.
std::optional<std::string> SendAndWait(const MailSettings& settings, const MailMessage& message) {
    // The loop is declared before the client so that it is destroyed after it; the client delivers
    // into it.
    MainLoop loop;
    SmtpClient client(settings, loop.Deliver());
    bool done = false;
    std::optional<std::string> error;
    client.Send(message, [&](std::optional<std::string> result) {
        error = std::move(result);
        done = true;
    });
    // The callback runs on this thread, inside RunUntil, so done and error need no lock.
    EXPECT_TRUE(loop.RunUntil([&] { return done; })) << "no outcome";
    // A mail stops counting as waiting by the time its outcome has been delivered.
    EXPECT_EQ(client.Waiting(), 0u);
    return error;
}

TEST(SmtpComposeTest, AddressesThatCouldBreakTheDialogueAreRefused) {
    const MailSettings settings = LocalSettings(25);
    // A line break would start a new SMTP command or header, an angle bracket would end the
    // address early, and a comma would separate two recipients. The long one is over the limit by
    // one: 243 characters and the 12 of @example.com make 255.
    for (const std::string& to :
         std::vector<std::string>{"kim@example.com>\r\nRCPT TO:<other@example.com", "kim@example.com\nBcc: x@y.z",
                                  "<kim@example.com>", "kim@x@example.com", "kim.example.com", "kim @example.com",
                                  "a,b@example.com", std::string(243, 'k') + "@example.com", "@example.com"}) {
        std::string error;
        EXPECT_FALSE(SmtpClient::Compose(settings, {to, "s", "b"}, error)) << to;
        // The reason is the same for each case and does not repeat the address.
        EXPECT_EQ(error, "the recipient's address cannot be used in a mail") << to;
    }
    std::string error;
    // 242 + 12 = 254 characters, the longest length accepted.
    EXPECT_TRUE(SmtpClient::Compose(settings, {std::string(242, 'k') + "@example.com", "s", "b"}, error)) << error;
}

TEST(SmtpComposeTest, HeaderTextsAndTheBodyCannotAddHeaders) {
    std::string error;
    const auto text = SmtpClient::Compose(LocalSettings(25),
                                          {"kim@example.com", "코드\r\nBcc: x@y.z", "<p>line\r\n.\r\nQUIT</p>"}, error);
    ASSERT_TRUE(text) << error;
    // Parses the composed text as a receiver would, so the checks below can compare the raw form
    // with the decoded one.
    const testsupport::ReceivedMail mail{*text};
    // The subject's line break must not reach the raw text, where it would begin a Bcc header of
    // its own.
    EXPECT_EQ(text->find("\r\nBcc:"), std::string::npos);
    // QUIT is missing from the raw text because the body is encoded; the line with a single dot
    // before it would otherwise end the mail's data early.
    EXPECT_EQ(text->find("QUIT"), std::string::npos);
    // Decoding gives back the subject unchanged: the line break is carried as text, not stripped.
    EXPECT_EQ(mail.DecodedHeader("Subject"), "코드\r\nBcc: x@y.z");
    EXPECT_EQ(mail.Header("To"), "<kim@example.com>");
    EXPECT_EQ(mail.Header("Content-Type"), "text/html; charset=UTF-8");
    EXPECT_EQ(mail.Header("X-Priority"), "1");
    EXPECT_EQ(mail.Body(), "<p>line\r\n.\r\nQUIT</p>");
}

// These tests need a Python that can run the SMTP server and are skipped without one. A skip in
// SetUp keeps the test body from running, so python holds a value wherever a body dereferences it.
// The compose tests above need no server and run regardless.
class SmtpClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        python = testsupport::SmtpServerPython();
        if (!python) GTEST_SKIP() << testsupport::kNoSmtpServer;
    }
    std::optional<std::string> python;
};

TEST_F(SmtpClientTest, AMailArrivesAsSent) {
    testsupport::SmtpTestServer server(*python);
    ASSERT_TRUE(server.Started()) << server.Output();
    const auto error = SendAndWait(LocalSettings(server.Port()),
                                   {"kim@example.com", "Password Reset Code", "<h1>코드</h1><p><b>3f9a</b></p>"});
    // The reason is dereferenced only when the check fails, which is when there is one.
    ASSERT_FALSE(error) << *error;
    const auto mails = server.Mails();
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0].Header("To"), "<kim@example.com>");
    EXPECT_EQ(mails[0].DecodedHeader("Subject"), "Password Reset Code");
    // Searched, not compared whole, because the sender's display name stands before the address.
    EXPECT_NE(mails[0].Header("From").find("<noreply@zarvo.test>"), std::string::npos) << mails[0].Header("From");
    EXPECT_EQ(mails[0].Body(), "<h1>코드</h1><p><b>3f9a</b></p>");
}

TEST_F(SmtpClientTest, StartTlsWithTheServersCertificateChecked) {
    TempFolder folder;
    ASSERT_TRUE(testsupport::MakeTestCertificates(folder.Path())) << "openssl could not make the test certificates";
    testsupport::SmtpTestServer server(*python, {"--tlscert", (folder.Path() / "server.pem").string(), "--tlskey",
                                                 (folder.Path() / "server.key").string()});
    ASSERT_TRUE(server.Started()) << server.Output();
    MailSettings settings = LocalSettings(server.Port());

    const auto untrusted = SendAndWait(settings, {"kim@example.com", "s", "b"});  // the system's CAs only
    ASSERT_TRUE(untrusted);
    // The send fails at the check of the certificate, and the empty mailbox below shows that the
    // client did not fall back to sending without TLS.
    EXPECT_NE(untrusted->find("certificate"), std::string::npos) << *untrusted;
    EXPECT_TRUE(server.Mails().empty());

    // The same server is accepted once the CA that goes with its certificate is given. With
    // Required, a success cannot come from an unencrypted send.
    settings.caFile = (folder.Path() / "ca.pem").string();
    settings.tls = MailSettings::Tls::Required;
    const auto error = SendAndWait(settings, {"kim@example.com", "s", "b"});
    ASSERT_FALSE(error) << *error << "\n" << server.Output();
    EXPECT_EQ(server.Mails().size(), 1u);  // the server takes no mail before STARTTLS
}

TEST_F(SmtpClientTest, APasswordNeverTravelsWithoutTls) {
    testsupport::SmtpTestServer server(*python);  // offers no STARTTLS
    ASSERT_TRUE(server.Started()) << server.Output();
    MailSettings settings = LocalSettings(server.Port());
    // The user name alone makes TLS required; settings.tls is left as it was.
    settings.username = "mailer";
    settings.password = "s3cret-password";
    const auto error = SendAndWait(settings, {"kim@example.com", "s", "b"});
    ASSERT_TRUE(error);
    // The reason names what is missing without the password, and the server's own output shows
    // that no login was tried.
    EXPECT_NE(error->find("STARTTLS"), std::string::npos) << *error;
    EXPECT_EQ(error->find("s3cret"), std::string::npos);
    EXPECT_EQ(server.Output().find("AUTH"), std::string::npos) << server.Output();
    EXPECT_TRUE(server.Mails().empty());
}

TEST_F(SmtpClientTest, FailuresComeBackAsReasons) {
    const testsupport::SilentListener silent;  // accepts, never greets
    // Nobody listens on this port, so the connection is refused long before the time-out of 10
    // seconds.
    MailSettings settings = LocalSettings(testsupport::FreeLoopbackPort());
    const auto refused = SendAndWait(settings, {"kim@example.com", "s", "b"});
    ASSERT_TRUE(refused);
    EXPECT_NE(refused->find("connect"), std::string::npos) << *refused;

    settings.port = silent.port;
    // Here the connection succeeds and no greeting follows, so the time-out alone can end the
    // send; half a second keeps the test short.
    settings.timeoutSeconds = 0.5;
    const auto silentServer = SendAndWait(settings, {"kim@example.com", "s", "b"});
    ASSERT_TRUE(silentServer);
    // Leaves out the first letter to match either case.
    EXPECT_NE(silentServer->find("imeout"), std::string::npos) << *silentServer;

    // Without a host there is nothing to connect to, yet the reason comes through the callback
    // like other failures.
    settings.host.clear();
    EXPECT_EQ(SendAndWait(settings, {"kim@example.com", "s", "b"}), "no SMTP server or sender address is configured");
}

TEST_F(SmtpClientTest, AFullQueueRefusesAtOnceAndStopDropsWhatWaits) {
    const testsupport::SilentListener silent;
    MailSettings settings = LocalSettings(silent.port);
    settings.timeoutSeconds = 30;
    MainLoop loop;
    // Declared before the client, since the callbacks write to it by reference.
    std::vector<std::optional<std::string>> outcomes;
    {
        // Room for two mails. The send under way counts too: the first is stuck at the silent
        // server, the second waits behind it and the third is refused, which leaves two waiting.
        SmtpClient client(settings, loop.Deliver(), 2);
        for (int i = 0; i < 3; ++i)
            client.Send({"kim@example.com", "s", "b"}, [&](std::optional<std::string> e) { outcomes.push_back(e); });
        EXPECT_TRUE(loop.RunUntil([&] { return !outcomes.empty(); }));
        // The refusal is the one outcome so far; the first send has 30 seconds before it gives up.
        ASSERT_EQ(outcomes.size(), 1u);
        EXPECT_EQ(outcomes[0], "the mail queue is full");
        EXPECT_EQ(client.Waiting(), 2u);
        const auto before = std::chrono::steady_clock::now();
        client.Stop();  // aborts the send under way long before its time-out
        EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(10));
    }
    // Neither Stop nor the destructor runs the callbacks of the two dropped mails.
    EXPECT_EQ(outcomes.size(), 1u);
}

}  // namespace
}  // namespace enginetest
