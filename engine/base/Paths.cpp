#include "engine/base/Paths.hpp"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "engine/base/EngineLog.hpp"
#include "engine/base/PrivateFiles.hpp"

namespace engine {
namespace {

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

}  // namespace

std::string Paths::ExecutablePath() {
    std::error_code ec;
    auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : path.string();
}

std::string Paths::PersistentDataPath() {
    std::filesystem::path folder;
    if (auto dir = Env("ZARVO_DATA_DIR"); !dir.empty())
        folder = dir;
    else if (auto xdg = Env("XDG_DATA_HOME"); !xdg.empty())
        folder = std::filesystem::path(xdg) / "zarvo";
    else if (auto home = Env("HOME"); !home.empty())
        folder = std::filesystem::path(home) / ".local" / "share" / "zarvo";
    else
        folder = "zarvo-data";
    if (const std::error_code ec = PrivateFiles::CreateFolders(folder))
        EngineLog::Error("Persistent data folder " + folder.string() + " could not be created: " + ec.message());
    return folder.string();
}

}  // namespace engine
