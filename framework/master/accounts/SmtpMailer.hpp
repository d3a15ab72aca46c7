#pragma once
// The mailer that sends over SMTP (engine/mail's SmtpClient): STARTTLS, the
// server's certificate checked, one mail at a time on a thread of its own, each
// outcome back on the main loop. Its fields are the defaults of a development
// run; the deployment's settings (environment or the owner-only file of the
// data folder, see MailSettings) replace them when it is created, and the SMTP
// password comes from there alone. A mail that cannot be sent is logged at
// Error level on the logger "SmtpMailer" with the reason.
#include <memory>
#include <string>

#include "framework/master/accounts/Mailer.hpp"

namespace engine::mail {
class SmtpClient;
}

namespace zarvo {

class QzLogger;

class SmtpMailer : public Mailer {
public:
    std::string SmtpHost;
    std::int32_t SmtpPort = 587;
    std::string SmtpUsername;
    std::string EmailFrom;
    std::string SenderDisplayName = "Awesome Game";
    // A whole send, connection included, in seconds; the requester's answer waits
    // for it.
    double SmtpTimeoutSeconds = 15;

    SmtpMailer();
    ~SmtpMailer() override;

    void Awake() override;
    void SendMail(const std::string& to, const std::string& subject, const std::string& body, SendDone done) override;

protected:
    // Reads the deployment's settings over the fields and makes the client.
    virtual void SetupSmtpClient();
    void OnDestroy() override;

private:
    QzLogger& logger_;
    std::unique_ptr<engine::mail::SmtpClient> client_;
};

}  // namespace zarvo
