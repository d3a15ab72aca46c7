#pragma once
// On each room access the client receives from the master: keeps it as the room
// connector's waiting access and, when the access names its scene ("kel.sceneName" in its
// properties) and LoadSceneIfFound holds, loads that scene (whose connector takes the
// access at its start) or, when it is already active, hands the access to the scene's
// connector at once. Only a scene of AllowedScenes (the game's own scenes) is loaded,
// whatever the access names. Main loop only.
#include <string>
#include <vector>

#include "engine/base/Event.hpp"
#include "engine/core/Component.hpp"
#include "framework/packets/RoomAccessPacket.hpp"

namespace zarvo {

class QzLogger;

class SimpleAccessHandler : public engine::Component {
public:
    SimpleAccessHandler();

    bool LoadSceneIfFound = true;
    std::vector<std::string> AllowedScenes;

protected:
    void Awake() override;
    void OnDestroy() override;
    virtual void OnAccessReceived(const RoomAccessPacket& access);

private:
    QzLogger& logger_;
    engine::Event<const RoomAccessPacket&>::Token token_ = 0;
    bool subscribed_ = false;
};

}  // namespace zarvo
