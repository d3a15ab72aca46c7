/*
 * Finds the executable and the folder for persistent data. The folder comes from the first usable
 * environment variable, with the working directory as last resort; PersistentDataPath also creates
 * it when it is missing and warns when other users have access.
 */
#include "engine/base/Paths.hpp"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "engine/base/EngineLog.hpp"
#include "engine/base/PrivateFiles.hpp"

namespace engine {
namespace {

std::string Env(const char* name) {
    // getenv returns null for an unset variable; callers treat unset and empty alike.
    const char* value = std::getenv(name);
    return value ? value : "";
}

}  // namespace

std::string Paths::ExecutablePath() {
    std::error_code ec;
    auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : path.string();
}

std::filesystem::path Paths::PersistentDataFolder() {
    // Used exactly as given, relative or not, with no "zarvo" folder added.
    if (auto dir = Env("ZARVO_DATA_DIR"); !dir.empty()) return dir;
    // Relative values are invalid for XDG_DATA_HOME and are ignored.
    if (auto xdg = Env("XDG_DATA_HOME"); !xdg.empty() && xdg.front() == '/') return std::filesystem::path(xdg) / "zarvo";
    if (auto home = Env("HOME"); !home.empty()) return std::filesystem::path(home) / ".local" / "share" / "zarvo";
    std::error_code ec;
    const std::filesystem::path cwd = std::filesystem::current_path(ec);
    // When even the working directory cannot be read, the result is the relative "./.zarvo".
    return (ec ? std::filesystem::path(".") : cwd) / ".zarvo";
}

std::string Paths::PersistentDataPath() {
    const std::filesystem::path folder = PersistentDataFolder();
    std::error_code ec;
    const auto status = std::filesystem::status(folder, ec);
    if (!ec && std::filesystem::is_directory(status)) {
        using std::filesystem::perms;
        // What is left are the permission bits of group and others: mode 0750 leaves 0050, mode
        // 0700 leaves none.
        const perms wide = status.permissions() & (perms::group_all | perms::others_all);
        static std::atomic<bool> warned{false};
        // The flag is exchanged only for a wide folder, so the warning appears once per process
        // however often the path is asked for.
        if (wide != perms::none && !warned.exchange(true)) {
            char mode[8];
            std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(status.permissions() & perms::mask));
            EngineLog::Warn("The data folder " + folder.string() + " has mode " + mode +
                            ": other users may read its keys and database (make it mode 0700)");
        }
    } else if (const std::error_code made = PrivateFiles::CreateFolders(folder)) {
        // A failure is only logged; the path is returned all the same, and the caller meets the
        // error when it uses the folder.
        EngineLog::Error("Persistent data folder " + folder.string() + " could not be created: " + made.message());
    }
    return folder.string();
}

}  // namespace engine
