#pragma once
// Sends HTML mails over SMTP, one after the other on a worker thread of its
// own, and hands each outcome back through `deliver` (the caller's way of
// queueing an action for the main loop), so the outcome runs on the main loop.
//
// The dialogue: "smtp://host:port" with STARTTLS (required or when offered, see
// MailSettings), or TLS from the start on port 465; the server's certificate is
// checked by name and chain; AUTH with the account when a user is set; a whole
// send is bounded by the settings' time-out. An address holding anything that
// could end or break a line of the dialogue or a header (control characters,
// '<', '>', not exactly one '@', more than 254 bytes) is refused before
// anything is sent. Header texts (sender name, subject) are sent as UTF-8
// encoded words and the body as Base64, so no text of a mail can inject headers
// or commands.
//
// Limits: at most `maxWaiting` mails wait or travel at once; more fail at once
// ("the mail queue is full"). Stop (called on destruction) aborts the send
// under way within a moment, drops what waits and hands back nothing more. Send
// and Stop belong to the main loop.
#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/mail/MailSettings.hpp"
#include "engine/work/WorkerPool.hpp"

namespace engine::mail {

struct MailMessage {
    std::string to;
    std::string subject;
    std::string htmlBody;
};

class SmtpClient {
public:
    // None on success, else why the mail was not sent (never a secret).
    using Done = std::function<void(std::optional<std::string> error)>;
    using Deliver = work::WorkerPool::Deliver;

    SmtpClient(MailSettings settings, Deliver deliver, std::size_t maxWaiting = 64);
    ~SmtpClient();
    SmtpClient(const SmtpClient&) = delete;
    SmtpClient& operator=(const SmtpClient&) = delete;

    void Send(MailMessage message, Done done);
    void Stop();

    const MailSettings& Settings() const { return settings_; }
    std::size_t Waiting() const { return waiting_; }

    // An address the dialogue may carry (see above).
    static bool IsSafeAddress(std::string_view address);
    // The message as sent (headers, a blank line, the Base64 body, CRLF line
    // ends); none with `error` set when an address is refused.
    static std::optional<std::string> Compose(const MailSettings& settings, const MailMessage& message,
                                              std::string& error);

private:
    // Runs on the worker: the whole SMTP dialogue of one mail.
    static std::optional<std::string> Transfer(const MailSettings& settings, const std::string& recipient,
                                               const std::string& text, const std::atomic<bool>& abort);

    MailSettings settings_;
    std::size_t maxWaiting_;
    Deliver deliver_;
    std::size_t waiting_ = 0;  // main loop only
    std::shared_ptr<std::atomic<bool>> abort_ = std::make_shared<std::atomic<bool>>(false);
    std::unique_ptr<work::WorkerPool> pool_;
    std::shared_ptr<void> alive_ = std::make_shared<char>(0);
};

}  // namespace engine::mail
