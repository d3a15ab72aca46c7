#pragma once
// The SMTP server, account and sender of a deployment. The scene gives the
// defaults of a development run (never a password); a deployment sets each
// value, over those defaults, from the first of these that holds it:
//   1. an environment variable, when set and not empty (ZARVO_SMTP_HOST, _PORT,
//   _USER,
//      _PASSWORD, _FROM, _SENDER_NAME, _CA_FILE, _TIMEOUT, _TLS);
//   2. the file "smtp-settings" in the persistent data folder: KEY=VALUE lines
//   with the
//      keys host, port, user, password, from, sender-name, ca-file, timeout,
//      tls (blank lines and lines starting with '#' are skipped). It must be
//      usable by its owner alone (mode 0600 or stricter): a file that the group
//      or others may use is refused whole.
// The password never comes from the command line. Problems are reported as
// lines that name the key and where it came from, never a value: the password
// and the account are secrets and are never logged.
//
// tls: "required" (STARTTLS, or TLS from the start on port 465, or the send
// fails) or "when-offered" (STARTTLS when the server offers it). Unset:
// required whenever a user is set, so that a password never travels in the
// clear.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace engine::mail {

struct MailSettings {
    enum class Tls { Default, Required, WhenOffered };

    std::string host;
    int port = 587;
    std::string username;
    std::string password;
    std::string from;  // the sender's address
    std::string senderName = "Awesome Game";
    std::string caFile;          // a CA bundle instead of the system's, for private
                                 // servers and tests
    double timeoutSeconds = 15;  // a whole send, connection included
    Tls tls = Tls::Default;

    static constexpr const char* FileName = "smtp-settings";

    // A host and a sender are set.
    bool Configured() const { return !host.empty() && !from.empty(); }
    bool RequiresTls() const { return tls == Tls::Required || (tls == Tls::Default && !username.empty()); }

    struct Loaded;
    // `defaults` with the deployment's values over them. `environment` looks a
    // variable up (std::getenv in the program); `dataFolder` holds the file.
    static Loaded Load(MailSettings defaults, const std::function<const char*(const char*)>& environment,
                       const std::filesystem::path& dataFolder);
};

struct MailSettings::Loaded {
    MailSettings settings;
    std::vector<std::string> problems;  // one line each, without values
};

}  // namespace engine::mail
