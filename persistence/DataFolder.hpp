#pragma once
// The application's persistent data folder, where the game database lives:
// $ZARVO_DATA_DIR when set, else $XDG_DATA_HOME/zarvo, else ~/.local/share/zarvo
// (the working folder's ".zarvo" when not even HOME is set). The folder may not exist yet.
// It is the engine's persistent data folder, where the permission keys live as well.
#include <filesystem>

namespace zarvo {

class DataFolder {
public:
    static std::filesystem::path Path();

    DataFolder() = delete;
};

}  // namespace zarvo
