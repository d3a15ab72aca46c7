/*
 * Drives one master connection from typed text and mirrors its state back into the panel. Awake
 * fills the parts, Start settles which connection is used and subscribes to it. From then on the
 * status text follows the event, while the button's visibility is polled each frame. A click only
 * asks for the connection; the outcome comes back through the status.
 */
#include "samples/starters/BasicsClientConnector.hpp"

#include <string>

#include "engine/widgets/Button.hpp"
#include "engine/widgets/InputField.hpp"
#include "engine/widgets/Label.hpp"
#include "framework/sockets/IClientSocket.hpp"
#include "samples/starters/StarterSteps.hpp"
#include "screens/kit/ScreenServices.hpp"

namespace zarvo {

void BasicsClientConnector::Awake() {
    Resolve(ConnectBtn, "ConnectBtn");
    Resolve(Ip, "Ip");
    Resolve(Port, "Port");
    Resolve(StatusText, "StatusText");
    StarterSteps::ShowStartedMasterAddress(Ip, Port);
}

void BasicsClientConnector::Start() {
    if (!Connection) Connection = ScreenServices::Connection();
    if (ConnectBtn) Listen(ConnectBtn->onClick, [this] { OnConnectClick(); });
    if (!Connection) return;
    Listen(Connection->StatusChanged(), [this](ConnectionStatus status) { OnConnectionStatusChanged(status); });
    // Subscribing alone shows nothing until the next change, so the present status is written once
    // here.
    OnConnectionStatusChanged(Connection->Status());
}

void BasicsClientConnector::Update() {
    if (!Connection) return;
    const ConnectionStatus status = Connection->Status();
    StarterSteps::ShowOnlyWhen(ConnectBtn, status == ConnectionStatus::Disconnected || status == ConnectionStatus::None);
}

void BasicsClientConnector::OnConnectionStatusChanged(ConnectionStatus status) {
    if (StatusText) StatusText->text = std::string(ToString(status));
}

void BasicsClientConnector::OnConnectClick() {
    const auto port = StarterSteps::PortOf(Port);
    if (!port || !Connection) return;
    Connection->Connect(TextOf(Ip), *port);
}

}  // namespace zarvo
