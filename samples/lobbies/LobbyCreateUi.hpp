#pragma once
// The sample create-lobby window: a lobby name, a lobby type (LobbyFactories: the factory id
// sent and the title shown) and a map (Maps: its scene and title). Create sends the
// properties "kel.lobbyName", "kel.sceneName", "kel.mapName" (in that order, the lobbies
// client adds "kel.lobbyFactory") and joins the lobby made; on success the window hides
// and the lobby window becomes the lobby's listener. With no map or no type matching the
// captions nothing is sent ("Invalid map selection", "Invalid lobby type"). Parts unset
// in the scene are found by child name, the lobby window as the scene's first LobbyUi.
// Main loop only.
#include <string>
#include <vector>

#include "screens/kit/ScreenWindow.hpp"

namespace engine {
class Button;
class Dropdown;
class InputField;
}  // namespace engine

namespace zarvo {

class KelLobbiesClient;
class LobbyUi;

class LobbyCreateUi : public ScreenWindow {
public:
    struct CustomPair {
        std::string Key;    // the factory id
        std::string Value;  // the title shown
    };
    struct MapEntry {
        std::string SceneName;
        std::string MapTitle;
    };

    engine::Dropdown* TypeDropdown = nullptr;
    engine::Dropdown* MapDropdown = nullptr;
    engine::InputField* Name = nullptr;
    zarvo::LobbyUi* LobbyUi = nullptr;
    engine::Button* CreateButton = nullptr;
    engine::Button* CloseButton = nullptr;
    std::vector<CustomPair> LobbyFactories;
    std::vector<MapEntry> Maps;

    // The lobbies client, before creation (tests; the hub's by default).
    void UseClient(KelLobbiesClient& lobbies) { lobbies_ = &lobbies; }

    virtual void OnCreateClick();

protected:
    void Awake() override;
    void Start() override;

private:
    KelLobbiesClient* lobbies_ = nullptr;
};

}  // namespace zarvo
