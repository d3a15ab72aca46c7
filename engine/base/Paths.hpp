#pragma once
// Where the process's files are: its own executable and the persistent data folder.
#include <string>

namespace engine {

class Paths {
public:
    // The running executable's absolute path, or empty when the system cannot tell.
    static std::string ExecutablePath();
    // The persistent data folder, created (private, 0700) when missing: $ZARVO_DATA_DIR when set, else
    // $XDG_DATA_HOME/zarvo, else ~/.local/share/zarvo. Read anew at each call.
    static std::string PersistentDataPath();
};

}  // namespace engine
