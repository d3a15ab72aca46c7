#pragma once
// Every command-line argument of the executable and every environment variable it reads,
// declared once: the help text, the start-up check of the command line and the values'
// parsing all follow from these tables.
//
// The start-up check reads the items (program path first) as a person wrote them: an
// argument with a value takes the next item as its value, which must parse as the
// argument's kind (a missing or malformed value is an error that ends the start); an
// item of the framework's families ("-kel...", "-ws...", "-log...") that is not in the
// table is a warning naming the closest known argument. Other items pass unchecked.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "framework/logging/LogLevel.hpp"

namespace zarvo {

// What an argument's value must be.
enum class ArgKind : std::uint8_t {
    Flag,     // no value
    Text,     // any item
    Integer,  // a decimal 32-bit integer, optionally signed
    Count,    // a decimal whole number of at least 0
    Level,    // a log level name: All, Trace, Debug, Info, Warn, Error, Fatal or Off
};

struct ArgSpec {
    std::string_view name;
    ArgKind kind;
    std::string_view defaultText;  // as the help shows it; empty: none
    std::string_view help;
};

struct EnvSpec {
    std::string_view name;
    std::string_view help;
};

struct RoleSpec {
    std::string_view name;
    std::string_view startedBy;
};

struct ArgCheck {
    std::vector<std::string> warnings;
    std::optional<std::string> error;  // the start ends with exit code 2
};

class KelArgTable {
public:
    // The log level when -logLevel is not given.
    static constexpr char LogLevelVariable[] = "ZARVO_LOG_LEVEL";

    static std::span<const RoleSpec> Roles();
    static std::span<const ArgSpec> Arguments();
    static std::span<const EnvSpec> EnvironmentVariables();
    static const ArgSpec* Find(std::string_view name);

    // "zarvo --help": roles, arguments with their defaults, environment variables.
    static std::string HelpText();
    // True when the items ask for the help ("--help" or "-h").
    static bool WantsHelp(const std::vector<std::string>& items);
    static ArgCheck Check(const std::vector<std::string>& items);
    // The process's role (and scene) in its log lines: "master", "spawner", "bot",
    // "map:SCENE" or "client", as the roles above say.
    static std::string ProcessName(const std::vector<std::string>& items);
    // The known argument nearest to `name` by edit distance (letter case counts one).
    static std::string_view ClosestName(std::string_view name);

    // Value parsers of the kinds; none when the text does not parse.
    static std::optional<std::int32_t> ParseInteger(std::string_view text);
    static std::optional<std::int64_t> ParseCount(std::string_view text);
    static std::optional<LogLevel> ParseLevel(std::string_view text);

    KelArgTable() = delete;
};

}  // namespace zarvo
