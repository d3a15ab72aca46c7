#pragma once
// Where the process's files are: its own executable and the persistent data folder, which
// holds the database, the permission keys and the settings.
#include <filesystem>
#include <string>

namespace engine {

class Paths {
public:
    // The running executable's absolute path, or empty when the system cannot tell.
    static std::string ExecutablePath();
    // The persistent data folder: $ZARVO_DATA_DIR when set, else $XDG_DATA_HOME/zarvo
    // (an absolute XDG_DATA_HOME only), else ~/.local/share/zarvo, else, with not even
    // HOME set, the working folder's ".zarvo". Read anew at each call; not created.
    static std::filesystem::path PersistentDataFolder();
    // That folder, created (private, 0700) when missing. A folder that exists with rights
    // for its group or others keeps them (it may be shared on purpose) and gets one
    // warning line per process.
    static std::string PersistentDataPath();
};

}  // namespace engine
