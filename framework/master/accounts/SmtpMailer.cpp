/*
 * Builds an SMTP client from the fields and the deployment's settings and hands each mail to it.
 * Awake makes the client, or the first SendMail does if Awake has not run. Outcomes are posted
 * through STimer, logged when they are failures, and then passed to the caller's callback.
 */
#include "framework/master/accounts/SmtpMailer.hpp"

#include <cstdlib>
#include <utility>

#include "engine/base/Paths.hpp"
#include "engine/mail/SmtpClient.hpp"
#include "framework/logging/LogManager.hpp"
#include "framework/loop/STimer.hpp"

namespace zarvo {

SmtpMailer::SmtpMailer() : logger_(LogManager::GetLogger("SmtpMailer")) {}

// Defined here because the header only forward-declares SmtpClient, and unique_ptr needs the
// complete type to delete it.
SmtpMailer::~SmtpMailer() = default;

void SmtpMailer::Awake() { SetupSmtpClient(); }

void SmtpMailer::SetupSmtpClient() {
    engine::mail::MailSettings defaults;
    defaults.host = SmtpHost;
    defaults.port = SmtpPort;
    defaults.username = SmtpUsername;
    defaults.from = EmailFrom;
    defaults.senderName = SenderDisplayName;
    defaults.timeoutSeconds = SmtpTimeoutSeconds;
    auto loaded = engine::mail::MailSettings::Load(
        std::move(defaults), [](const char* name) { return std::getenv(name); }, engine::Paths::PersistentDataPath());
    // Problems found while loading are only logged; a client is still made from whatever settings
    // came back.
    for (const auto& problem : loaded.problems) logger_.Error(problem);
    const auto& settings = loaded.settings;
    // Unset, every send fails with the reason in the log; a process that never mails says nothing.
    if (settings.Configured())
        logger_.Info("Mails go through " + settings.host + ":" + std::to_string(settings.port) +
                     (settings.RequiresTls() ? " with TLS required" : " with STARTTLS when offered"));
    client_ = std::make_unique<engine::mail::SmtpClient>(
        settings, [](std::function<void()> action) { STimer::ExecuteOnMainThread(std::move(action)); });
}

void SmtpMailer::SendMail(const std::string& to, const std::string& subject, const std::string& body, SendDone done) {
    if (!client_) SetupSmtpClient();
    // The logger lives as long as the process: an outcome may arrive after this
    // mailer.
    client_->Send({to, subject, body},
                  [&logger = logger_, to, done = std::move(done)](std::optional<std::string> error) {
                      // Logged before the callback runs, because the next line moves the error
                      // away.
                      if (error) logger.Error("A mail to " + to + " was not sent: " + *error);
                      if (done) done(std::move(error));
                  });
}

void SmtpMailer::OnDestroy() {
    // The client exists only after Awake or a first send, hence the null test.
    if (client_) client_->Stop();
    Mailer::OnDestroy();
}

}  // namespace zarvo
