#pragma once
// A starter panel that connects the master connection by hand: the typed address and
// port (at first the master address the process was started with, where it was given one), the connection's status by name ("None", "Connecting", "Connected",
// "Disconnected"), and the connect button shown only while nothing is connected or
// connecting. Parts unset in the scene are found by child name. Main loop only.
#include <memory>

#include "framework/sockets/ConnectionStatus.hpp"
#include "screens/kit/ScreenWindow.hpp"

namespace engine {
class Button;
class InputField;
class Label;
}  // namespace engine

namespace zarvo {

class IClientSocket;

class BasicsClientConnector : public ScreenWindow {
public:
    engine::Button* ConnectBtn = nullptr;
    engine::InputField* Ip = nullptr;
    engine::InputField* Port = nullptr;
    engine::Label* StatusText = nullptr;
    // The connection to drive (the hub's unless set before the first frame).
    std::shared_ptr<IClientSocket> Connection;

    void OnConnectClick();
    void OnConnectionStatusChanged(ConnectionStatus status);

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
};

}  // namespace zarvo
