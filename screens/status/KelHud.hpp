#pragma once
// The developer HUD: a corner panel telling whether this process runs a master, how many
// spawners and rooms it registered, and the master connection's state with the permission
// level, under the version text. Expanded or collapsed (ToggleButton), the state kept in
// the stored preference "kel.hudExpanded" (1 or 0; 1 when none). A collapsed HUD hides its
// five panels. The spawner count follows every spawner start and stop of this process.
// EditorOnly, on in release builds, keeps it hidden outside the scene editor (which this
// build has not). Main loop only.
#include <memory>
#include <string>

#include "screens/kit/ScreenWindow.hpp"

namespace engine {
class Button;
class Label;
}  // namespace engine

namespace zarvo {

class IClientSocket;
class MasterServerBehaviour;
enum class ConnectionStatus : std::uint8_t;

class KelHud : public ScreenWindow {
public:
    static constexpr const char* HudExpansionPrefKey = "kel.hudExpanded";

    bool IsExpanded = true;
    engine::GameObject* MasterRunning = nullptr;
    engine::GameObject* Spawners = nullptr;
    engine::GameObject* Rooms = nullptr;
    engine::GameObject* MasterConnection = nullptr;
    engine::GameObject* Disclaimer = nullptr;
    engine::Label* ConnectionStatusText = nullptr;
    engine::Label* ConnectionPermissionsText = nullptr;
    engine::Label* SpawnersText = nullptr;
    engine::Label* RoomsText = nullptr;
    engine::Label* VersionText = nullptr;
    engine::Button* ToggleButton = nullptr;
#ifdef NDEBUG
    bool EditorOnly = true;
#else
    bool EditorOnly = false;
#endif

    void ToggleFullWindow();
    void UpdateAllViews();
    void UpdateRunningMasterView(bool running);
    void UpdateSpawnersView();
    void UpdateRoomsView();
    void UpdateConnectionStatusView();

protected:
    void Awake() override;
    void Start() override;

private:
    void OnConnectionStatusChanged(ConnectionStatus status);
    std::shared_ptr<IClientSocket> connection_;
};

}  // namespace zarvo
