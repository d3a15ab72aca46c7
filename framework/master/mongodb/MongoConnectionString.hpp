#pragma once
// Where the MongoDB connection string comes from, first found first: the command line
// (-kelDbConnectionString), the environment (ZARVO_DB_CONNECTION_STRING), a file that only
// its owner may read (ZARVO_DB_CONNECTION_STRING_FILE, else "db-connection-string" in the
// persistent data folder; its first line), else the factory's default. A file that others
// may read is refused: the string may hold a password. The string itself is never logged;
// Source says where it came from.
#include <optional>
#include <string>

namespace zarvo {

struct MongoConnectionString {
    std::string value;
    std::string source;   // "the command line", "the environment", "<file>", "the default"
    std::string refusal;  // set when a file was found but refused (then value is empty)

    static constexpr const char* kEnvironment = "ZARVO_DB_CONNECTION_STRING";
    static constexpr const char* kFileEnvironment = "ZARVO_DB_CONNECTION_STRING_FILE";
    static constexpr const char* kFileName = "db-connection-string";

    static MongoConnectionString Find(const std::optional<std::string>& commandLine, const std::string& fallback);
};

}  // namespace zarvo
