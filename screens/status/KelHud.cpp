/*
 * Keeps the HUD's panels in step with counts and states read afresh from their sources; events
 * mostly serve as a signal to recompute. Awake takes the connection and the stored expansion, then
 * Start subscribes and draws everything once. The views share IsExpanded, which gates their
 * panels, so a change to it has to be followed by UpdateAllViews.
 */
#include "screens/status/KelHud.hpp"

#include "engine/prefs/Prefs.hpp"
#include "engine/widgets/Button.hpp"
#include "engine/widgets/Label.hpp"
#include "framework/client/KelRoomsServer.hpp"
#include "framework/client/KelSecurity.hpp"
#include "framework/client/KelSpawnersServer.hpp"
#include "framework/hub/Kel.hpp"
#include "framework/hub/KelServer.hpp"
#include "framework/master/host/MasterServerBehaviour.hpp"
#include "framework/sockets/IClientSocket.hpp"
#include "screens/kit/ScreenServices.hpp"

namespace zarvo {
namespace {

void SetText(engine::Label* label, const std::string& text) {
    if (label != nullptr) label->text = text;
}

}  // namespace

void KelHud::Awake() {
    if (!Kel::Runtime().IsEditor && EditorOnly) Owner().SetActive(false);
    connection_ = ScreenServices::Connection();
    // With nothing stored the default 1 gives an expanded HUD; 0 or less gives a collapsed one.
    IsExpanded = ScreenServices::Prefs().GetInt(HudExpansionPrefKey, 1) > 0;
}

void KelHud::Start() {
    SetText(VersionText, std::string(Kel::Version));
    if (connection_) Listen(connection_->StatusChanged(), [this](ConnectionStatus s) { OnConnectionStatusChanged(s); });
    // One handler serves both events because it asks the host whether it runs instead of relying
    // on which event fired.
    const auto master = [this](MasterServerBehaviour& host) { UpdateRunningMasterView(host.IsRunning()); };
    Listen(MasterServerBehaviour::MasterStarted(), master);
    Listen(MasterServerBehaviour::MasterStopped(), master);
    KelServer& server = Kel::Server();
    // The arguments are ignored: the views count the whole list again, so a missed or repeated
    // event cannot make the number drift.
    Listen(server.Rooms.RoomRegistered, [this](const auto&) { UpdateRoomsView(); });
    Listen(server.Rooms.RoomDestroyed, [this](const auto&) { UpdateRoomsView(); });
    Listen(server.Spawners.SpawnerRegistered, [this](const auto&) { UpdateSpawnersView(); });
    Listen(server.Spawners.SpawnerStopped, [this](const auto&) { UpdateSpawnersView(); });
    if (ToggleButton != nullptr) Listen(ToggleButton->onClick, [this] { ToggleFullWindow(); });
    // Draws what happened before the subscriptions above, such as a master that already runs.
    UpdateAllViews();
}

void KelHud::UpdateAllViews() {
    UpdateRunningMasterView(MasterServerBehaviour::IsMasterRunning());
    UpdateConnectionStatusView();
    UpdateRoomsView();
    UpdateSpawnersView();
    // The disclaimer depends on the expansion alone, so no event handler has to touch it.
    SetShown(Disclaimer, IsExpanded);
}

void KelHud::UpdateRunningMasterView(bool running) { SetShown(MasterRunning, running && IsExpanded); }

void KelHud::UpdateSpawnersView() {
    const std::size_t n = Kel::Server().Spawners.GetLocallyCreatedSpawners().size();
    // Two spawners in an expanded HUD show the panel with "Started Spawners: 2"; with none it is
    // hidden, though its text is still set.
    SetShown(Spawners, n > 0 && IsExpanded);
    SetText(SpawnersText, "Started Spawners: " + std::to_string(n));
}

void KelHud::UpdateRoomsView() {
    const std::size_t n = Kel::Server().Rooms.GetLocallyCreatedRooms().size();
    SetShown(Rooms, n > 0 && IsExpanded);
    SetText(RoomsText, "Created Rooms: " + std::to_string(n));
}

void KelHud::UpdateConnectionStatusView() {
    const ConnectionStatus status = connection_ ? connection_->Status() : ConnectionStatus::None;
    switch (status) {
        case ConnectionStatus::Connecting:
            SetText(ConnectionStatusText, "Connecting...");
            // connection_ cannot be null here, since without one the status is None.
            SetText(ConnectionPermissionsText,
                    "To " + connection_->ConnectionIp() + ":" + std::to_string(connection_->ConnectionPort()));
            break;
        case ConnectionStatus::Disconnected:
            SetText(ConnectionStatusText, "Not Connected");
            break;
        case ConnectionStatus::Connected:
            SetText(ConnectionStatusText, "Connected To Master");
            // The level is read when this view updates, so a change of level without a status
            // event shows at the next update.
            SetText(ConnectionPermissionsText,
                    "Permission Level: " + std::to_string(Kel::Security().CurrentPermissionLevel()));
            break;
        default:
            break;
    }
    SetShown(MasterConnection, IsExpanded && status != ConnectionStatus::Disconnected);
}

void KelHud::OnConnectionStatusChanged(ConnectionStatus) {
    UpdateConnectionStatusView();
    // Overrides the visibility set by the call above: after a drop the expanded HUD goes on
    // showing "Not Connected", until a full update hides the panel.
    SetShown(MasterConnection, IsExpanded);
}

void KelHud::ToggleFullWindow() {
    // Flipped before the update because the views read it.
    IsExpanded = !IsExpanded;
    UpdateAllViews();
    ScreenServices::Prefs().SetInt(HudExpansionPrefKey, IsExpanded ? 1 : 0);
}

}  // namespace zarvo
