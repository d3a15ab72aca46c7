#pragma once
// The account screens' badge of the master connection: from its first frame to its end it
// shows the connection's status as a colour on its image (and on its label while
// ChangeTextColor) and a word: Connecting "Connecting", Disconnected "Offline", Connected
// "Connected", anything else "Unknown". Main loop only.
#include <memory>

#include "engine/base/Color.hpp"
#include "screens/kit/ScreenWindow.hpp"

namespace engine {
class Image;
class Label;
}  // namespace engine

namespace zarvo {

class IClientSocket;
enum class ConnectionStatus : std::uint8_t;

class ClientConnectionStatusUi : public ScreenWindow {
public:
    engine::Image* Image = nullptr;
    engine::Label* Text = nullptr;
    engine::Color UnknownColor = {90 / 255.0f, 90 / 255.0f, 90 / 255.0f, 1};
    engine::Color OnlineColor = {114 / 255.0f, 198 / 255.0f, 80 / 255.0f, 1};
    engine::Color ConnectingColor = {220 / 255.0f, 160 / 255.0f, 50 / 255.0f, 1};
    engine::Color OfflineColor = {200 / 255.0f, 60 / 255.0f, 60 / 255.0f, 1};
    bool ChangeTextColor = true;

    virtual void UpdateStatusView(ConnectionStatus status);
    // The connection to watch: the master connection by default.
    virtual std::shared_ptr<IClientSocket> GetConnection();

protected:
    void Start() override;

private:
    std::shared_ptr<IClientSocket> connection_;
};

}  // namespace zarvo
