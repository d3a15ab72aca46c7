/*
 * Shows a connection's status as a colour and a word. Start takes the connection from
 * GetConnection, which a subclass can override, and both the status event and the first draw go
 * through UpdateStatusView.
 */
#include "screens/status/ClientConnectionStatusUi.hpp"

#include "engine/widgets/Image.hpp"
#include "engine/widgets/Label.hpp"
#include "framework/sockets/IClientSocket.hpp"
#include "screens/kit/ScreenServices.hpp"

namespace zarvo {

std::shared_ptr<IClientSocket> ClientConnectionStatusUi::GetConnection() { return ScreenServices::Connection(); }

void ClientConnectionStatusUi::Start() {
    connection_ = GetConnection();
    // Without a connection the badge keeps the look it was given in the scene.
    if (!connection_) return;
    Listen(connection_->StatusChanged(), [this](ConnectionStatus status) { UpdateStatusView(status); });
    // The event reports later changes, so the present status has to be drawn once by hand.
    UpdateStatusView(connection_->Status());
}

void ClientConnectionStatusUi::UpdateStatusView(ConnectionStatus status) {
    // These defaults stand for a status that has no case below.
    engine::Color color = UnknownColor;
    const char* word = "Unknown";
    switch (status) {
        case ConnectionStatus::Connecting:
            color = ConnectingColor;
            word = "Connecting";
            break;
        case ConnectionStatus::Disconnected:
            color = OfflineColor;
            word = "Offline";
            break;
        case ConnectionStatus::Connected:
            color = OnlineColor;
            word = "Connected";
            break;
        default:
            break;
    }
    if (Image != nullptr) Image->color = color;
    if (Text == nullptr) return;
    if (ChangeTextColor) Text->color = color;
    Text->text = word;
}

}  // namespace zarvo
