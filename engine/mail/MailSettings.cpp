/*
 * Lays a deployment's values over the given defaults, key by key. Load reads the file once into a
 * map, then walks the key table, picks one text for each key and has Apply convert and check it.
 * Nothing here stops the start of the program: a refused file, line or value adds a line to the
 * problems, and the setting keeps what it had.
 */
#include "engine/mail/MailSettings.hpp"

#include <sys/stat.h>

#include <charconv>
#include <fstream>
#include <map>
#include <string_view>

namespace engine::mail {
namespace {

struct Key {
    const char* name;      // in the file
    const char* variable;  // in the environment
};
// This table decides which keys a file line may use and which variables are looked up. A new
// setting needs an entry here and a branch in Apply, which returns true without storing anything
// for a key it does not know.
constexpr Key kKeys[] = {
    {"host", "ZARVO_SMTP_HOST"},         {"port", "ZARVO_SMTP_PORT"},       {"user", "ZARVO_SMTP_USER"},
    {"password", "ZARVO_SMTP_PASSWORD"}, {"from", "ZARVO_SMTP_FROM"},       {"sender-name", "ZARVO_SMTP_SENDER_NAME"},
    {"ca-file", "ZARVO_SMTP_CA_FILE"},   {"timeout", "ZARVO_SMTP_TIMEOUT"}, {"tls", "ZARVO_SMTP_TLS"},
};

// Strips the carriage return too, so a file with CRLF line ends reads the same. Spaces inside the
// text stay.
std::string_view Trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

bool IsKey(std::string_view name) {
    for (const Key& key : kKeys)
        if (name == key.name) return true;
    return false;
}

// The file's values by key; none when it is absent or refused.
std::map<std::string, std::string> FromFile(const std::filesystem::path& path, std::vector<std::string>& problems) {
    std::map<std::string, std::string> values;
    struct stat status {};
    // A file that is not there is a normal case, so nothing is reported.
    if (::stat(path.c_str(), &status) != 0) return values;
    // Any permission bit of group or others refuses the file: 0640 fails, while 0600 and 0400
    // pass.
    if ((status.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        problems.push_back("The mail settings file " + path.string() +
                           " may be used by other users than its owner: it is "
                           "ignored (make it mode 0600)");
        return values;
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        problems.push_back("The mail settings file " + path.string() + " cannot be read: it is ignored");
        return values;
    }
    std::string line;
    // Blank and comment lines are counted as well, so the reported number matches an editor's.
    for (std::size_t number = 1; std::getline(file, line); ++number) {
        const std::string_view entry = Trimmed(line);
        if (entry.empty() || entry.front() == '#') continue;
        // Only the first '=' splits the line, so "password=a=b" gives the password "a=b".
        const auto equals = entry.find('=');
        const std::string_view name = equals == std::string_view::npos ? entry : Trimmed(entry.substr(0, equals));
        if (equals == std::string_view::npos || !IsKey(name)) {
            // The line is named by its number and not quoted, since a mistyped one may hold the
            // password.
            problems.push_back("Line " + std::to_string(number) + " of " + path.string() +
                               " is not KEY=VALUE with a known key: it is ignored");
            continue;
        }
        // The last of several lines with the same key wins. An empty value is stored too, so
        // "host=" clears a default host.
        values[std::string(name)] = std::string(Trimmed(entry.substr(equals + 1)));
    }
    return values;
}

// Sets one value; false when it does not parse.
bool Apply(MailSettings& settings, std::string_view key, const std::string& value) {
    // The whole text must be a number: "25x" stops at the 'x' and is refused, as are an empty text
    // and a value too large for the type.
    const auto number = [&](auto& into) {
        const auto end = value.data() + value.size();
        auto [ptr, error] = std::from_chars(value.data(), end, into);
        return error == std::errc() && ptr == end;
    };
    if (key == "host")
        settings.host = value;
    else if (key == "user")
        settings.username = value;
    else if (key == "password")
        settings.password = value;
    else if (key == "from")
        settings.from = value;
    else if (key == "sender-name")
        settings.senderName = value;
    else if (key == "ca-file")
        settings.caFile = value;
    else if (key == "port") {
        // Parsed into a local first, so a refused value leaves the setting untouched.
        int port = 0;
        if (!number(port) || port < 1 || port > 65535) return false;
        settings.port = port;
    } else if (key == "timeout") {
        double seconds = 0;
        // Written as !(seconds > 0) because from_chars accepts "nan", which would pass a test for
        // seconds <= 0.
        if (!number(seconds) || !(seconds > 0) || seconds > 600) return false;
        settings.timeoutSeconds = seconds;
    } else if (key == "tls") {
        if (value == "required")
            settings.tls = MailSettings::Tls::Required;
        else if (value == "when-offered")
            settings.tls = MailSettings::Tls::WhenOffered;
        else
            return false;
    }
    return true;
}

}  // namespace

MailSettings::Loaded MailSettings::Load(MailSettings defaults,
                                        const std::function<const char*(const char*)>& environment,
                                        const std::filesystem::path& dataFolder) {
    Loaded loaded{std::move(defaults), {}};
    const auto file = FromFile(dataFolder / FileName, loaded.problems);
    for (const Key& key : kKeys) {
        // Calling an empty std::function would throw, so without a lookup only the file counts.
        const char* variable = environment ? environment(key.variable) : nullptr;
        std::string where;
        std::string value;
        if (variable != nullptr && *variable != '\0') {
            value = variable;
            where = key.variable;
        } else if (auto it = file.find(key.name); it != file.end()) {
            value = it->second;
            where = std::string("\"") + key.name + "\" of " + (dataFolder / FileName).string();
        } else {
            continue;
        }
        // A malformed variable does not fall back to the file: with "abc" as the port variable and
        // port=25 in the file, the default port stays.
        if (!Apply(loaded.settings, key.name, value))
            loaded.problems.push_back("The mail setting " + where + " is malformed: it is ignored");
    }
    return loaded;
}

}  // namespace engine::mail
