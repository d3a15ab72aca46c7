#pragma once
// The bootstrap of a sample game-server process: each time its master connection comes up
// (at once when it is up already) it loads the scene named by -kelLoadScene, or logs "A
// scene to load was not provided" and stays. Main loop only.
#include <memory>

#include "framework/sockets/IClientSocket.hpp"
#include "screens/kit/ScreenWindow.hpp"

namespace zarvo {

class QuickGameServerScene : public ScreenWindow {
public:
    // The master connection (the hub's unless set before the first frame).
    std::shared_ptr<IClientSocket> Connection;

    void OnConnectedToMaster();

protected:
    void Start() override;
    void OnDestroy() override;

private:
    IClientSocket::ListenerToken listener_ = 0;
};

}  // namespace zarvo
