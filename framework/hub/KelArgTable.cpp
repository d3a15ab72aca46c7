/*
 * Describes the program's arguments in constant tables and derives the help text, the start-up
 * check and the spelling suggestions from them, so one new row in kArguments serves all three.
 * Check looks an item up with Find and tests its value with the parser for its kind; an unknown
 * item of a known family goes to ClosestName, which ranks the rows by EditDistance. The parsers
 * are public, so that code which reads a value can apply the same rules as the check. The tables
 * are constant, so the functions need no order of calls.
 */
#include "framework/hub/KelArgTable.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <numeric>

#include "framework/hub/KelArgNames.hpp"

namespace zarvo {
namespace {

using N = KelArgNames;
using K = ArgKind;

// Text for the help. ProcessName picks the role with its own tests, so a new role needs a change
// in both places.
constexpr RoleSpec kRoles[] = {
    {"master", "-kelStartMaster (with -kelStartSpawner it also spawns the map servers)"},
    {"spawner", "-kelStartSpawner alone: starts map servers for a master at -kelMasterIp"},
    {"map:SCENE", "-kelLoadScene SCENE, normally started by a spawner"},
    {"bot", "-kelBot NAME: a headless client that plays the road"},
    {"client", "none of the above: the game in a window"},
};

// The kind decides whether Check takes the next item as a value: a Flag takes none, the other
// kinds take one. The third column is help text; no code here applies it as a value, so changing
// it does not change what the program uses. Row order is the order of the help and settles ties in
// ClosestName.
constexpr ArgSpec kArguments[] = {
    {"-batchmode", K::Flag, "", "run without a window or sound"},
    {"-nographics", K::Flag, "", "run without a window"},
    {N::StartMaster, K::Flag, "", "start the master server"},
    {N::StartSpawner, K::Flag, "", "start a spawner of map servers"},
    {N::MasterPort, K::Integer, "5000", "the master's port (WebSocket, path /w)"},
    {N::MasterIp, K::Text, "127.0.0.1", "the master's address, for spawners, map servers and clients"},
    {N::MachineIp, K::Text, "127.0.0.1", "the public address that clients reach this machine's map servers at"},
    {N::ListenIp, K::Text, "0.0.0.0", "the address the master and the map servers listen on"},
    {N::SpawnPortsFrom, K::Integer, "1500", "the first game port the spawner gives a map server"},
    {N::SpawnPortsTo, K::Integer, "65535", "the last game port the spawner gives a map server"},
    {N::MaxProcesses, K::Integer, "0", "the most map servers a spawner runs at once (0: no limit)"},
    {N::LoadScene, K::Text, "", "the scene to load first (a map scene makes a map server)"},
    {N::DestroyUi, K::Flag, "", "remove the user interface from the loaded scene"},
    {N::DontSpawnInBatchmode, K::Flag, "", "spawned map servers open a window"},
    {N::ExecutablePath, K::Text, "this executable", "the program a spawner starts"},
    {N::SpawnId, K::Integer, "-1", "set by the spawner: the spawned process's id"},
    {N::AssignedPort, K::Integer, "-1", "set by the spawner: the spawned process's game port"},
    {N::SpawnCode, K::Text, "", "set by the spawner: the one-time code (normally in ZARVO_SPAWN_CODE)"},
    {N::LobbyId, K::Integer, "-1", "set for a lobby's game server: the lobby's id"},
    {N::DbConnectionString, K::Text, "", "the master's database connection string"},
    {N::HashThreads, K::Count, "0", "the master's threads for password hashes and key exchanges (0: one per usable core)"},
    {N::WebGl, K::Flag, "", "the game port over WebSocket (TCP, path /w) instead of UDP: map servers serve it, spawners hand it to theirs, clients and bots connect over it"},
    {"-wsMaxConnectionsPerAddress", K::Count, "64", "WebSocket connections one address may hold (0: no limit)"},
    {"-wsIoThreads", K::Count, "0", "WebSocket io threads (0: half the usable cores)"},
    {"-wsMaxQueuedBytes", K::Count, "4194304", "the most one WebSocket connection may have queued"},
    {"-wsIdleSeconds", K::Count, "120", "seconds a silent WebSocket connection stays open (0: forever)"},
    {N::LogLevel, K::Level, "Info", "the lowest level written: All, Trace, Debug, Info, Warn, Error, Fatal, Off"},
    {N::LogFile, K::Text, "", "also write the log to this file (SIGHUP opens it again)"},
    {"-kelBot", K::Text, "", "play the road as a bot of this account name"},
    {"-kelBotPassword", K::Text, "the sample password", "the bot's password"},
    {"-kelBotClass", K::Text, "", "the class of the bot's new character"},
    {"-kelBotTradeWith", K::Text, "", "the bot that this bot trades with"},
    {"-kelBotTrades", K::Text, "1", "how many times the two bots trade"},
    {"-kelUiScript", K::Text, "", "the client replays this script of input steps and screenshots"},
    {"-kelShots", K::Text, "the current folder", "where the script's screenshots are written"},
    {"-kelVersionUrl", K::Text, "", "the version file the title checks instead of the title scene's (empty: no check)"},
    {"-kelVersionPort", K::Integer, "0", "the master serves the version file on this loopback port (0: off)"},
};

// Listed in the help; Check does not look at the environment, so a bad value here raises no error
// at this point.
constexpr EnvSpec kEnvironment[] = {
    {"ZARVO_DATA_DIR", "the data folder (database, keys, settings); default ~/.local/share/zarvo"},
    {"XDG_DATA_HOME", "its parent folder when ZARVO_DATA_DIR is not set"},
    {"ZARVO_CONTENT_DIR", "the content folder (scenes, templates, tables)"},
    {"ZARVO_PERMISSION_KEYS", "the permission keys of servers, instead of the key file"},
    {"ZARVO_STORE_PUBLIC_KEY", "the store's receipt key of map servers (Base64), instead of the key file"},
    {"ZARVO_SPAWN_CODE", "set by the spawner: the one-time spawn code"},
    {"ZARVO_DB_CONNECTION_STRING", "the MongoDB connection string"},
    {"ZARVO_DB_CONNECTION_STRING_FILE", "a file holding the MongoDB connection string"},
    {"ZARVO_SMTP_HOST", "the mail server of the account mails (with PORT, USER, PASSWORD, FROM, ...)"},
    {"ZARVO_FONT", "the font file of the client"},
    {KelArgTable::LogLevelVariable, "the log level when -logLevel is not given (default Info)"},
};

// Names of the families the check knows: anything else passes unchecked.
constexpr std::string_view kFamilies[] = {"-kel", "-ws", "-log"};

// Counts the fewest insertions, deletions and replacements that turn a into b, keeping a single
// row of the usual table. After round i, row[j] is the distance from the first i characters of a
// to the first j of b. Example: "-loglevel" and "-logLevel" differ in one replaced letter, so the
// result is 1.
std::size_t EditDistance(std::string_view a, std::string_view b) {
    std::vector<std::size_t> row(b.size() + 1);
    std::iota(row.begin(), row.end(), std::size_t{0});
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            // Saved before it is overwritten: this old value is the diagonal neighbour of the next
            // column.
            const std::size_t above = row[j];
            // In order: drop a character of a, insert one of b, or step diagonally, which is free
            // when the two characters match.
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// Text passes whatever it holds, the empty string included. Flags have no value to test, and Check
// skips them before it gets here.
bool Parses(ArgKind kind, std::string_view value) {
    switch (kind) {
        case K::Integer:
            return KelArgTable::ParseInteger(value).has_value();
        case K::Count:
            return KelArgTable::ParseCount(value).has_value();
        case K::Level:
            return KelArgTable::ParseLevel(value).has_value();
        case K::Flag:
        case K::Text:
            break;
    }
    return true;
}

// The words fit between "NAME needs" and the rest of Check's messages, so they carry no capital or
// full stop.
std::string_view KindWords(ArgKind kind) {
    switch (kind) {
        case K::Integer:
            return "a whole number";
        case K::Count:
            return "a whole number of at least 0";
        case K::Level:
            return "a log level (All, Trace, Debug, Info, Warn, Error, Fatal or Off)";
        case K::Flag:
        case K::Text:
            break;
    }
    return "a value";
}

// The leading space belongs to the hint because HelpText joins it straight to the name, giving
// "-kelMasterPort N"; a flag adds nothing.
std::string_view ValueHint(ArgKind kind) {
    switch (kind) {
        case K::Flag:
            return "";
        case K::Text:
            return " TEXT";
        case K::Integer:
        case K::Count:
            return " N";
        case K::Level:
            return " LEVEL";
    }
    return "";
}

}  // namespace

std::span<const RoleSpec> KelArgTable::Roles() { return kRoles; }
std::span<const ArgSpec> KelArgTable::Arguments() { return kArguments; }
std::span<const EnvSpec> KelArgTable::EnvironmentVariables() { return kEnvironment; }

// Matches the whole name, case included. The pointer leads into the constant table and stays
// valid; null means that the name is unknown.
const ArgSpec* KelArgTable::Find(std::string_view name) {
    for (const ArgSpec& spec : kArguments)
        if (spec.name == name) return &spec;
    return nullptr;
}

std::string KelArgTable::HelpText() {
    std::string text = "Usage: zarvo [ARGUMENT...]\nOne program plays every role, chosen by its arguments.\n\nRoles:\n";
    const auto column = [&](std::string left, std::string_view right) {
        // Pads the left text to 36 characters, or by two spaces when it is longer than 34, so the
        // columns never run together. "-kelMasterPort N" has 16 characters and gets 20 spaces.
        left.resize(std::max<std::size_t>(left.size() + 2, 36), ' ');
        text += "  " + left + std::string(right) + "\n";
    };
    for (const RoleSpec& role : kRoles) column(std::string(role.name), role.startedBy);
    text += "\nArguments:\n";
    for (const ArgSpec& spec : kArguments) {
        std::string help(spec.help);
        if (!spec.defaultText.empty()) help += " (default: " + std::string(spec.defaultText) + ")";
        column(std::string(spec.name) + std::string(ValueHint(spec.kind)), help);
    }
    column("--help, -h", "print this help and exit");
    text += "\nEnvironment variables:\n";
    for (const EnvSpec& env : kEnvironment) column(std::string(env.name), env.help);
    text += "\nSignals: SIGINT and SIGTERM stop in order; SIGHUP opens the log file again, or stops without one.\n";
    return text;
}

// Skips the program path in item 0; the min keeps the start within the range when the list is
// empty. The request counts wherever it stands, even after an argument that takes a value.
bool KelArgTable::WantsHelp(const std::vector<std::string>& items) {
    return std::any_of(items.begin() + std::min<std::size_t>(1, items.size()), items.end(),
                       [](const std::string& item) { return item == "--help" || item == "-h"; });
}

// Stops at the first error, with the warnings gathered up to there still in the result. Unknown
// names only warn, and both lists stay empty for an empty command line.
ArgCheck KelArgTable::Check(const std::vector<std::string>& items) {
    ArgCheck result;
    for (std::size_t i = 1; i < items.size(); ++i) {
        const std::string& item = items[i];
        if (const ArgSpec* spec = Find(item)) {
            if (spec->kind == K::Flag) continue;
            if (i + 1 == items.size()) {
                result.error = item + " needs " + std::string(KindWords(spec->kind)) + " after it";
                return result;
            }
            // The next item is the value even if it looks like a name, and the loop then steps
            // past it. For "-kelMasterPort -batchmode" the integer test fails, and the message
            // quotes "-batchmode" as the bad value.
            const std::string& value = items[++i];
            if (!Parses(spec->kind, value)) {
                result.error = item + " needs " + std::string(KindWords(spec->kind)) + ", not \"" + value + "\"";
                return result;
            }
            continue;
        }
        // Items outside the families may belong to the engine or the platform and pass silently.
        // An unknown argument's value is not skipped: it comes round as an item of its own and
        // normally passes here too.
        const bool inFamily = std::any_of(std::begin(kFamilies), std::end(kFamilies),
                                          [&](std::string_view family) { return item.starts_with(family); });
        if (inFamily)
            result.warnings.push_back("Unknown argument " + item + " is ignored; did you mean " +
                                      std::string(ClosestName(item)) + "?");
    }
    return result;
}

std::string KelArgTable::ProcessName(const std::vector<std::string>& items) {
    const auto has = [&](std::string_view name) { return std::find(items.begin(), items.end(), name) != items.end(); };
    // The order of the tests settles combinations: a master that also spawns is "master", and a
    // bot that is given a scene is "bot".
    if (has(N::StartMaster)) return "master";
    if (has(N::StartSpawner)) return "spawner";
    if (has("-kelBot")) return "bot";
    const auto scene = std::find(items.begin(), items.end(), std::string_view(N::LoadScene));
    // A scene argument that stands last has no value to name the map, so the process counts as
    // "client".
    if (scene != items.end() && std::next(scene) != items.end()) return "map:" + *std::next(scene);
    return "client";
}

std::string_view KelArgTable::ClosestName(std::string_view name) {
    std::string_view best;
    // The largest std::size_t, so the first row is taken whatever its distance and the result is
    // not empty. The strict comparison below keeps the earlier row on a tie. There is no upper
    // limit: even a remote name gets a suggestion.
    std::size_t bestDistance = static_cast<std::size_t>(-1);
    for (const ArgSpec& spec : kArguments) {
        const std::size_t distance = EditDistance(name, spec.name);
        if (distance < bestDistance) bestDistance = distance, best = spec.name;
    }
    return best;
}

std::optional<std::int32_t> KelArgTable::ParseInteger(std::string_view text) {
    // std::from_chars reads a minus but rejects a plus, so one plus is taken off by hand. "+5"
    // gives 5 and "-1" gives -1, while "+", "++5" and "+-5" give none.
    const bool plus = !text.empty() && text.front() == '+';
    if (plus) text.remove_prefix(1);
    if (text.empty() || text.front() == '+' || (plus && text.front() == '-')) return std::nullopt;
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Requires the whole text to be used: "50x" stops at the x, and 2147483648 is out of range for
    // 32 bits. Leading spaces fail as well, since from_chars does not skip them.
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Any sign is refused, so "-0" and "+5" give none. The result has 64 bits, so byte limits above
// 2147483647 can be read.
std::optional<std::int64_t> KelArgTable::ParseCount(std::string_view text) {
    if (text.empty() || text.front() == '-' || text.front() == '+') return std::nullopt;
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<LogLevel> KelArgTable::ParseLevel(std::string_view text) {
    const auto same = [](std::string_view a, std::string_view b) {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
                   // std::tolower is defined for unsigned char values and EOF; the casts keep a
                   // non-ASCII byte, which may be a negative char, within that range.
                   return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
               });
    };
    // Compares with the names that LogLevelName returns, ignoring case but not length, so a
    // shortened name matches nothing. A level added to the enumeration must be added to this list
    // to be accepted.
    for (const LogLevel level : {LogLevel::All, LogLevel::Trace, LogLevel::Debug, LogLevel::Info, LogLevel::Warn,
                                 LogLevel::Error, LogLevel::Fatal, LogLevel::Off})
        if (same(text, LogLevelName(level))) return level;
    return std::nullopt;
}

}  // namespace zarvo
