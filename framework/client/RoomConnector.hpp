#pragma once
// The scene component that takes a room access and connects the client to the room's game
// server. One connector per scene is the Instance while it exists. Main loop only.
#include <optional>

#include "engine/core/Component.hpp"
#include "framework/packets/RoomAccessPacket.hpp"

namespace zarvo {

class RoomConnector : public engine::Component {
public:
    static RoomConnector* Instance() { return instance_; }
    // The last access handed to Connect.
    static const std::optional<RoomAccessPacket>& AccessData() { return accessData_; }

    // Hands the access to the scene's connector; logs an error when the scene has none.
    static void Connect(const RoomAccessPacket& access);
    virtual void ConnectToGame(const RoomAccessPacket& access) = 0;

protected:
    void Awake() override { instance_ = this; }
    void OnDestroy() override {
        if (instance_ == this) instance_ = nullptr;
    }

private:
    static inline RoomConnector* instance_ = nullptr;
    static inline std::optional<RoomAccessPacket> accessData_;
};

}  // namespace zarvo
