/*
 * Picks the connection string by trying its sources in order and returning at the first usable
 * one, together with where it came from. Empty values count as absent.
 */
#include "framework/master/mongodb/MongoConnectionString.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/base/Paths.hpp"

namespace zarvo {

MongoConnectionString MongoConnectionString::Find(const std::optional<std::string>& commandLine,
                                                  const std::string& fallback) {
    if (commandLine && !commandLine->empty()) return {*commandLine, "the command line", {}};
    if (const char* text = std::getenv(kEnvironment); text != nullptr && *text != '\0')
        return {text, "the environment", {}};
    std::filesystem::path file;
    if (const char* path = std::getenv(kFileEnvironment); path != nullptr && *path != '\0') {
        file = path;
    } else {
        file = std::filesystem::path(engine::Paths::PersistentDataPath()) / kFileName;
    }
    struct stat info {};
    if (::stat(file.c_str(), &info) == 0) {
        // The file must belong to the effective user and grant nothing to group or others: mode
        // 0600 passes, 0640 is refused. A refusal ends the search, so the default does not quietly
        // take over.
        if (info.st_uid != ::geteuid() || (info.st_mode & (S_IRWXG | S_IRWXO)) != 0)
            return {{}, file.string(), file.string() + " may be read by others than its owner: it is not used"};
        std::ifstream in(file);
        std::string line;
        std::getline(in, line);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        // A blank first line, like a missing file, falls through to the default.
        if (!line.empty()) return {line, file.string(), {}};
    }
    return {fallback, "the default", {}};
}

}  // namespace zarvo
