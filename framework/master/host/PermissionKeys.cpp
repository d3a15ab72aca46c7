/*
 * Reads KEY=LEVEL entries from an environment value or an owner-only file, and can write a first
 * key file with a random key. Load uses one source: a non-empty variable hides the file
 * completely. Both readers trim each entry and hand it to one shared step that parses it or warns.
 * An empty list means that a source was there but held no usable entry, which callers treat
 * differently from no result.
 */
#include "framework/master/host/PermissionKeys.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>

#include "engine/base/Hex.hpp"
#include "engine/base/PrivateFiles.hpp"
#include "engine/crypto/SecureRandom.hpp"

namespace zarvo {
namespace {

using Entries = std::vector<ServerBehaviour::PermissionEntry>;

// Returns a view into `text`, valid only as long as that text. Stripping '\r' lets a file with
// CRLF line ends parse like one with LF.
std::string_view Trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// Adds the entry, or warns with its position (`where`) when it is malformed.
void Take(std::string_view text, const std::string& where, Entries& entries, QzLogger& logger) {
    if (auto entry = ServerBehaviour::PermissionEntry::Parse(text)) {
        // Duplicate keys are kept in source order. With "k=1,k=2" both entries stay, and the
        // permission check lets the last match win, so level 2 applies.
        entries.push_back(std::move(*entry));
        return;
    }
    logger.Warn("Permission key " + where + " is not KEY=LEVEL: it is ignored");
}

Entries FromVariable(std::string_view value, QzLogger& logger) {
    Entries entries;
    std::size_t position = 0;
    for (std::size_t from = 0; from <= value.size();) {
        // Without a further comma, find gives npos and min turns it into the end of the text. In
        // "a=1,,b=2" the commas are at 3 and 4, the last entry ends at 8, and `from` becomes 9,
        // which ends the loop.
        const std::size_t comma = std::min(value.find(',', from), value.size());
        const std::string_view entry = Trimmed(value.substr(from, comma - from));
        // Counted before the empty test, so the position in a warning matches the value as
        // written: "b=2" above is entry 3.
        ++position;
        if (!entry.empty())
            Take(entry, "entry " + std::to_string(position) + " of " + PermissionKeys::EnvironmentVariable, entries,
                 logger);
        from = comma + 1;
    }
    return entries;
}

std::optional<Entries> FromFile(const std::filesystem::path& path, QzLogger& logger, bool* refused) {
    struct stat status {};
    // A missing file is no refusal: `refused` stays false and the caller goes on.
    if (::stat(path.c_str(), &status) != 0) return std::nullopt;
    // One bit for the group or others is enough to refuse: 0640 fails, 0600 and 0400 pass.
    if ((status.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        logger.Error("The permission key file " + path.string() +
                     " may be used by other users than its owner: it is ignored (make it mode 0600)");
        if (refused) *refused = true;
        return std::nullopt;
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        logger.Error("The permission key file " + path.string() + " cannot be read: it is ignored");
        if (refused) *refused = true;
        return std::nullopt;
    }
    Entries entries;
    std::string line;
    for (std::size_t number = 1; std::getline(file, line); ++number) {
        const std::string_view entry = Trimmed(line);
        if (entry.empty() || entry.front() == '#') continue;
        Take(entry, "line " + std::to_string(number) + " of " + path.string(), entries, logger);
    }
    return entries;
}

}  // namespace

std::optional<Entries> PermissionKeys::Load(const char* environment, const std::filesystem::path& dataFolder,
                                            QzLogger& logger, bool* refused) {
    if (refused) *refused = false;
    if (environment != nullptr && *environment != '\0') return FromVariable(environment, logger);
    return FromFile(dataFolder / FileName, logger, refused);
}

std::optional<Entries> PermissionKeys::CreateFirstKey(const std::filesystem::path& dataFolder, QzLogger& logger) {
    const std::filesystem::path path = dataFolder / FileName;
    const auto bytes = engine::crypto::SecureRandom::Generate(32);
    if (!bytes) {
        logger.Error("No permission key could be made: the random generator failed");
        return std::nullopt;
    }
    const ServerBehaviour::PermissionEntry entry{engine::Hex::Encode(*bytes), 1};
    // The first line starts with '#', which FromFile skips, so the file reads back as one entry.
    const std::string text = "# Written by the master at its first start: KEY=LEVEL, owner-only.\n" + entry.Key + "=" +
                             std::to_string(entry.PermissionLevel) + "\n";
    engine::PrivateFiles::CreateFolders(dataFolder);
    // O_EXCL: a file that appeared meanwhile (or any existing one) is never replaced.
    const int fd = engine::PrivateFiles::OpenForWriting(path, O_WRONLY | O_EXCL);
    if (fd < 0) {
        // A file that is already there is no write fault, so it gives no error line.
        if (errno != EEXIST)
            logger.Error("The permission key file " + path.string() + " cannot be written: " + std::strerror(errno));
        return std::nullopt;
    }
    const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    // Checked as well as the write, since some file systems report a delayed write error only at
    // close.
    const bool closed = ::close(fd) == 0;
    if (!written || !closed) {
        logger.Error("The permission key file " + path.string() + " could not be written whole: it is removed");
        std::error_code ignored;
        // A partial file left behind would make O_EXCL fail at the next attempt and could be
        // loaded with a cut-off entry.
        std::filesystem::remove(path, ignored);
        return std::nullopt;
    }
    logger.Info("No permission key was set: a new one was written to " + path.string() + " (mode 0600)");
    return Entries{entry};
}

}  // namespace zarvo
