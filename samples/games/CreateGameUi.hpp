#pragma once
// The sample create-game form: a game name (trimmed, MinNameLength..MaxNameLength
// characters), a maximum number of players (MaxPlayersLowerLimit..MaxPlayersUpperLimit)
// and a map of Maps. Create asks the master's spawners for a game server with the options
// "kel.maxPlayers", "kel.roomName", "kel.mapName", "kel.sceneName" (in that order) and
// hands the request to the progress window; a refusal shows "Failed to create a game: "
// with the master's text. With no map selected nothing is sent ("Invalid map
// selection"). Errors go to the dialog window. Parts unset in the scene are found by
// child name, the progress window as the scene's first. Main loop only.
#include <string>
#include <vector>

#include "screens/kit/ScreenWindow.hpp"

namespace engine {
class Button;
class Dropdown;
class Image;
class InputField;
}  // namespace engine

namespace zarvo {

class CreateGameProgressUi;
class KelSpawnersClient;

class CreateGameUi : public ScreenWindow {
public:
    struct MapSelection {
        std::string Name;    // shown and sent
        std::string Scene;   // the game server's scene
        std::string Sprite;  // the preview picture's resource path
    };

    engine::InputField* RoomName = nullptr;
    int MinNameLength = 3;
    int MaxNameLength = 14;
    engine::Dropdown* MaxPlayers = nullptr;
    int MaxPlayersLowerLimit = 2;
    int MaxPlayersUpperLimit = 10;
    engine::Dropdown* Map = nullptr;
    engine::Image* MapImage = nullptr;
    std::vector<MapSelection> Maps;
    CreateGameProgressUi* ProgressUi = nullptr;
    bool RequireAuthentication = true;
    bool SetAsLastSiblingOnEnable = true;
    engine::Button* CreateButton = nullptr;
    engine::Button* CloseButton = nullptr;

    // The spawners client, before creation (tests; the hub's by default).
    void UseClient(KelSpawnersClient& spawners) { spawners_ = &spawners; }

    void OnCreateClick();
    void OnMapChange();
    // The first map whose name is the map drop-down's caption; none when no map matches.
    const MapSelection* GetSelectedMap() const;
    void ShowError(const std::string& text);

protected:
    void Awake() override;
    void OnEnable() override;

private:
    KelSpawnersClient* spawners_ = nullptr;
};

}  // namespace zarvo
