/*
 * Turns a mail into message text on the caller's thread and sends it with libcurl on a single
 * worker. Send refuses what it can before queueing, then gives the worker its own copies, so
 * Transfer never touches the client object. The outcome comes back through the deliver function,
 * where the waiting count drops and the caller's callback runs. Two shared objects cover shutdown:
 * abort_ tells a running transfer to end, and alive_ tells late outcomes that the client has
 * stopped.
 */
#include "engine/mail/SmtpClient.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <mutex>
#include <span>
#include <utility>

#include "engine/base/Hex.hpp"
#include "engine/crypto/Base64.hpp"
#include "engine/crypto/SecureRandom.hpp"

namespace engine::mail {
namespace {

constexpr std::size_t kMaxAddressBytes = 254;
// 76 characters is the MIME limit for an encoded line and holds 57 bytes of the body.
constexpr std::size_t kBodyLine = 76;  // Base64 characters per body line

void InitializeCurl() {
    // libcurl's global set-up has to come before its other calls; the flag keeps it to one run
    // however many clients are made.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::string Base64Of(std::string_view text) {
    return crypto::Base64::Encode({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

// A header text as one UTF-8 encoded word: nothing in it can end the header.
std::string EncodedWord(std::string_view text) { return "=?UTF-8?B?" + Base64Of(text) + "?="; }

std::string DateHeader() {
    const std::time_t now = std::time(nullptr);
    // UTC lets the offset be a fixed +0000, and gmtime_r fills this local struct instead of the
    // shared one of gmtime.
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[64];
    std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S +0000", &utc);
    return text;
}

// The address must contain an '@', or substr would throw; Compose checks this before calling.
std::string MessageId(const std::string& from) {
    std::string id = "<";
    std::uint8_t bytes[16];
    if (crypto::SecureRandom::Fill(bytes))
        id += Hex::Encode(bytes);
    else
        id += std::to_string(std::time(nullptr));
    return id + from.substr(from.find('@')) + ">";
}

// Borrows the text, which must outlive the transfer.
struct Upload {
    const std::string* text;
    std::size_t offset = 0;
};

std::size_t ReadUpload(char* buffer, std::size_t size, std::size_t count, void* user) {
    auto& upload = *static_cast<Upload*>(user);
    // Hands out the text in pieces as large as libcurl's buffer allows: 1000 bytes through a
    // 400-byte buffer go as 400, 400 and 200. The next call returns 0, which marks the end of the
    // mail.
    const std::size_t n = std::min(size * count, upload.text->size() - upload.offset);
    std::memcpy(buffer, upload.text->data() + upload.offset, n);
    upload.offset += n;
    return n;
}

int Progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<const std::atomic<bool>*>(user)->load() ? 1 : 0;  // non-zero aborts
}

// The host is pasted into a URL, where '/', '@', '?' or '#' would shift the borders between its
// parts. Taking unsigned char keeps UTF-8 bytes from turning negative and counting as control
// characters.
bool SafeHost(std::string_view host) {
    return !host.empty() && std::none_of(host.begin(), host.end(), [](unsigned char c) {
        return c <= ' ' || c == 0x7F || c == '/' || c == '@' || c == '?' || c == '#';
    });
}

}  // namespace

// A limit of 0 becomes 1, as otherwise no mail could ever be queued. deliver_ takes its copy here,
// before the body moves the parameter into the pool; Send needs its own for refusals.
SmtpClient::SmtpClient(MailSettings settings, Deliver deliver, std::size_t maxWaiting)
    : settings_(std::move(settings)), maxWaiting_(std::max<std::size_t>(maxWaiting, 1)), deliver_(deliver) {
    InitializeCurl();
    // One thread, so mails leave one at a time.
    pool_ = std::make_unique<work::WorkerPool>(std::move(deliver), 1);
}

SmtpClient::~SmtpClient() { Stop(); }

void SmtpClient::Stop() {
    // The flag goes up before the pool is stopped, so a transfer under way can give up early.
    // Resetting alive_ then makes an outcome that is already queued return without touching this
    // object. Running this twice, by hand and from the destructor, is expected.
    abort_->store(true);
    alive_.reset();
    if (pool_) pool_->Stop();
}

bool SmtpClient::IsSafeAddress(std::string_view address) {
    if (address.empty() || address.size() > kMaxAddressBytes) return false;
    if (std::count(address.begin(), address.end(), '@') != 1 || address.front() == '@' || address.back() == '@')
        return false;
    // ',' and ';' separate addresses in mail headers, so one recipient cannot turn into several.
    return std::none_of(address.begin(), address.end(), [](unsigned char c) {
        return c <= ' ' || c == 0x7F || c == '<' || c == '>' || c == '"' || c == ',' || c == ';';
    });
}

std::optional<std::string> SmtpClient::Compose(const MailSettings& settings, const MailMessage& message,
                                               std::string& error) {
    // Both addresses go into the headers as they are, unlike the name and subject, so they are
    // checked before any text is built.
    if (!IsSafeAddress(message.to)) {
        error = "the recipient's address cannot be used in a mail";
        return std::nullopt;
    }
    if (!IsSafeAddress(settings.from)) {
        error = "the sender's address cannot be used in a mail";
        return std::nullopt;
    }
    std::string text;
    const auto header = [&](std::string_view name, const std::string& value) {
        text.append(name).append(": ").append(value).append("\r\n");
    };
    header("Date", DateHeader());
    header("From",
           (settings.senderName.empty() ? "" : EncodedWord(settings.senderName) + " ") + "<" + settings.from + ">");
    header("To", "<" + message.to + ">");
    header("Subject", EncodedWord(message.subject));
    header("Message-ID", MessageId(settings.from));
    header("MIME-Version", "1.0");
    header("Content-Type", "text/html; charset=UTF-8");
    header("Content-Transfer-Encoding", "base64");
    header("X-Priority", "1");
    header("Importance", "High");
    text += "\r\n";
    const std::string body = Base64Of(message.htmlBody);
    // append stops at the end of the body, so 100 characters give lines of 76 and 24, and an empty
    // body gives none.
    for (std::size_t i = 0; i < body.size(); i += kBodyLine) text.append(body, i, kBodyLine).append("\r\n");
    return text;
}

void SmtpClient::Send(MailMessage message, Done done) {
    // A refusal too is handed back later, as every outcome is.
    const auto fail = [&](std::string why) {
        if (done && deliver_) deliver_([done, why = std::move(why)] { done(why); });
    };
    if (!pool_ || pool_->Stopped()) return fail("the mailer is stopped");
    if (!settings_.Configured()) return fail("no SMTP server or sender address is configured");
    if (!SafeHost(settings_.host)) return fail("the SMTP host setting is not a host name");
    // A mail counts from here until its outcome runs on the main loop, so the one being sent is
    // included.
    if (waiting_ >= maxWaiting_) return fail("the mail queue is full");
    std::string error;
    // Composing now means a refused address takes no place in the queue. It also makes the Date
    // header the time of Send, not of the transfer.
    auto text = Compose(settings_, message, error);
    if (!text) return fail(error);

    // Raised only after the last possible refusal, so it pairs with the decrement in the outcome.
    ++waiting_;
    std::weak_ptr<void> alive = alive_;
    pool_->Run<std::optional<std::string>>(
        [settings = settings_, to = std::move(message.to), text = std::move(*text), abort = abort_] {
            return Transfer(settings, to, text, *abort);
        },
        [this, alive, done = std::move(done)](work::WorkerPool::Outcome<std::optional<std::string>> outcome) {
            // Must come before any member is used, since the client may be gone by now.
            if (alive.expired()) return;
            // Lowered before the callback, so a callback that sends the next mail finds the place
            // free.
            --waiting_;
            if (!done) return;
            // There are two layers: an empty outer value means the job itself failed, while the
            // inner one is Transfer's answer, none when the mail was sent.
            if (!outcome.value) return done("the mail thread failed: " + outcome.error);
            done(std::move(*outcome.value));
        });
}

std::optional<std::string> SmtpClient::Transfer(const MailSettings& settings, const std::string& recipient,
                                                const std::string& text, const std::atomic<bool>& abort) {
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
    if (!curl) return "libcurl could not make a handle";
    CURL* handle = curl.get();
    char detail[CURL_ERROR_SIZE] = {};
    const bool implicitTls = settings.port == 465;
    const std::string url =
        std::string(implicitTls ? "smtps://" : "smtp://") + settings.host + ":" + std::to_string(settings.port);
    const std::string from = "<" + settings.from + ">";
    curl_slist* recipients = curl_slist_append(nullptr, ("<" + recipient + ">").c_str());
    // libcurl keeps a pointer to this list instead of copying it, so the list has to live until
    // the transfer is over.
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> recipientList(recipients, &curl_slist_free_all);
    Upload upload{&text};
    const long timeoutMs = static_cast<long>(settings.timeoutSeconds * 1000);

    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    // Keeps libcurl from using signals for time-outs, which does not suit a worker thread.
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, detail);
    // CURLUSESSL_ALL fails the send when TLS cannot be had; CURLUSESSL_TRY carries on without it.
    const long tls = settings.RequiresTls() ? CURLUSESSL_ALL : CURLUSESSL_TRY;
    curl_easy_setopt(handle, CURLOPT_USE_SSL, tls);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!settings.caFile.empty()) curl_easy_setopt(handle, CURLOPT_CAINFO, settings.caFile.c_str());
    if (!settings.username.empty()) {
        curl_easy_setopt(handle, CURLOPT_USERNAME, settings.username.c_str());
        curl_easy_setopt(handle, CURLOPT_PASSWORD, settings.password.c_str());
    }
    curl_easy_setopt(handle, CURLOPT_MAIL_FROM, from.c_str());
    curl_easy_setopt(handle, CURLOPT_MAIL_RCPT, recipients);
    curl_easy_setopt(handle, CURLOPT_READFUNCTION, &ReadUpload);
    curl_easy_setopt(handle, CURLOPT_READDATA, &upload);
    curl_easy_setopt(handle, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, timeoutMs);
    // Connecting may take 10 seconds at most and never more than the whole send: a limit of 15
    // seconds gives 10, one of 5 gives 5.
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, std::min(timeoutMs, 10000L));
    // Progress is called only when this is 0; without it, Stop could not interrupt a transfer.
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, &Progress);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &abort);

    const CURLcode code = curl_easy_perform(handle);
    if (code == CURLE_OK) return std::nullopt;
    std::string why = curl_easy_strerror(code);
    // The buffer often says more than the general text for the code, so it is added in brackets
    // unless both are the same.
    if (detail[0] != '\0' && why != detail) why += " (" + std::string(detail) + ")";
    return why;
}

}  // namespace engine::mail
