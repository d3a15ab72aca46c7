// The deployment's mail settings: the environment over the owner-only file over the
// scene's defaults, refusals of a shared file and malformed values, and no value in any
// problem line.
#include "engine/mail/MailSettings.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <string>

#include "tests/engine/EngineTestSupport.hpp"

namespace enginetest {
namespace {

using engine::mail::MailSettings;

// Takes the place of the process environment. An unset name gives null, which differs from a
// variable set to an empty text; the returned pointer stays valid as long as the map entry does.
struct Environment {
    std::map<std::string, std::string> values;
    const char* operator()(const char* name) const {
        const auto it = values.find(name);
        return it != values.end() ? it->second.c_str() : nullptr;
    }
};

class MailSettingsTest : public ::testing::Test {
protected:
    // The mode is set after writing, so the process's umask has no say in it. 0600 gives access to
    // the owner alone.
    void WriteFile(const std::string& text, mode_t mode = 0600) {
        data.Write(MailSettings::FileName, text);
        ::chmod((data.Path() / MailSettings::FileName).c_str(), mode);
    }
    // The defaults play the scene's part and set just host and from; other fields start as
    // MailSettings leaves them.
    MailSettings::Loaded Load(const Environment& environment = {}) {
        MailSettings defaults;
        defaults.host = "scene.example";
        defaults.from = "scene@example.com";
        return MailSettings::Load(defaults, environment, data.Path());
    }
    TempFolder data;
};

TEST_F(MailSettingsTest, TheEnvironmentOverTheFileOverTheScene) {
    WriteFile(
        "# the deployment's mail server\nhost = smtp.example.com\nport=2525\nuser=mailer\npassword=s3cret=x\n"
        "sender-name=Zarvo 운영팀\ntls=when-offered\n");
    // Each layer wins once: the port 465 hides the file's 2525, the sender hides the scene's, and
    // the host comes from the file because the environment does not name one.
    const auto loaded = Load(Environment{{{"ZARVO_SMTP_PORT", "465"}, {"ZARVO_SMTP_FROM", "noreply@zarvo.test"}}});
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(loaded.problems.empty()) << loaded.problems.front();
    const MailSettings& s = loaded.settings;
    EXPECT_EQ(s.host, "smtp.example.com");
    EXPECT_EQ(s.port, 465);
    EXPECT_EQ(s.username, "mailer");
    EXPECT_EQ(s.password, "s3cret=x");  // split at the first '='
    EXPECT_EQ(s.from, "noreply@zarvo.test");
    EXPECT_EQ(s.senderName, "Zarvo 운영팀");
    // The file's when-offered lifts the need for TLS that its user name would otherwise bring.
    EXPECT_FALSE(s.RequiresTls());
    EXPECT_TRUE(s.Configured());
}

TEST_F(MailSettingsTest, AUserMeansTlsUnlessTheDeploymentSaysOtherwise) {
    EXPECT_FALSE(Load().settings.RequiresTls());
    EXPECT_TRUE(Load(Environment{{{"ZARVO_SMTP_USER", "mailer"}}}).settings.RequiresTls());
    EXPECT_TRUE(Load(Environment{{{"ZARVO_SMTP_TLS", "required"}}}).settings.RequiresTls());
}

TEST_F(MailSettingsTest, ASharedFileIsRefusedWhole) {
    // 0644 lets the group and others read the file. The harmless host is dropped along with the
    // password, so no setting of such a file takes effect.
    WriteFile("host=evil.example\npassword=s3cret\n", 0644);
    const auto loaded = Load();
    EXPECT_EQ(loaded.settings.host, "scene.example");
    EXPECT_EQ(loaded.settings.password, "");
    ASSERT_EQ(loaded.problems.size(), 1u);
    EXPECT_NE(loaded.problems[0].find("may be used by other users than its owner"), std::string::npos);
}

// The environment's port hides the file's, so seventy is not reported. That leaves five problems:
// password without an equals sign, the unknown key hostname, the port 99999 above 65535, the
// negative timeout and the tls word. The fields concerned keep their defaults.
TEST_F(MailSettingsTest, MalformedValuesAreReportedWithoutTheirText) {
    WriteFile("port=seventy\npassword\nhostname=x\ntimeout=-1\ntls=sometimes-s3cret\n");
    const auto loaded = Load(Environment{{{"ZARVO_SMTP_PORT", "99999"}}});
    EXPECT_EQ(loaded.settings.port, 587);
    EXPECT_EQ(loaded.settings.timeoutSeconds, 15);
    ASSERT_EQ(loaded.problems.size(), 5u);  // two unusable lines, three malformed values
    for (const auto& problem : loaded.problems) {
        // The secret text sits inside the tls value, so a problem that quoted the value would show
        // it.
        EXPECT_EQ(problem.find("s3cret"), std::string::npos) << problem;
        EXPECT_EQ(problem.find("99999"), std::string::npos) << problem;
    }
    // The problem names the variable, so an operator can find the value without seeing it printed.
    EXPECT_EQ(std::count_if(loaded.problems.begin(), loaded.problems.end(),
                            [](const std::string& p) { return p.find("ZARVO_SMTP_PORT") != std::string::npos; }),
              1);
}

}  // namespace
}  // namespace enginetest
