#pragma once
// The game room sample's admission: the scene's objects in EnableObjectsOnAdmission show
// on a client only once the game server's room has admitted its player (the master
// confirmed the token and the account), not as soon as the scene loads.
//
// On the game server (the scene's VantricGameRoom serves on a GameServerPort) each player
// the room admits gets one message of type AdmittedMsgType, without payload, on its game
// connection. On a client (the scene's GameClientPort) that message shows the objects. The
// room and the ports are the scene's first unless set before the first frame. Main loop only.
#include <cstdint>
#include <memory>
#include <vector>

#include "screens/kit/ScreenWindow.hpp"

namespace zarvo {

class GameClientPort;
class GameServerPort;
class VantricGameRoom;

class GameRoomAdmission : public ScreenWindow {
public:
    static constexpr std::uint16_t AdmittedMsgType = 3001;

    std::vector<engine::GameObject*> EnableObjectsOnAdmission;
    VantricGameRoom* Room = nullptr;
    GameServerPort* ServerPort = nullptr;
    GameClientPort* ClientPort = nullptr;

    void OnAdmitted();

protected:
    void Start() override;

private:
    std::shared_ptr<char> alive_ = std::make_shared<char>(0);
};

}  // namespace zarvo
