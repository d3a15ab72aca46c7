#pragma once
// Carries a coin-game object's place (position and turn about the up axis) to the clients.
// An object a client owns (its player) is placed by that client: the owner's client sends
// its place (MiniNetworkManager's Move message) at most every sendInterval seconds while
// it moves, the server takes it and passes it on; the owner ignores the server's copy of
// its own place after the first state. An object of the server's (a coin) is sent when
// the server moves it.
//
// Part: first state and update alike one byte (1: a place follows, 0: none; a first state
// always has one), then position x, y, z and the turn in degrees, 4-byte floats. A place
// that is not finite is refused. Main loop only.
#include <cstdint>
#include <optional>

#include "engine/base/Vector3.hpp"
#include "engine/net/NetworkBehaviour.hpp"

namespace zarvo {

class MiniNetworkTransform : public engine::net::NetworkBehaviour {
public:
    static constexpr std::uint32_t kPlaceBit = 0x1;
    float sendInterval = 0.05f;

    MiniNetworkTransform() { syncInterval = 0.05f; }

    // The turn about the up axis of the object's forward direction, degrees.
    float Yaw() const;
    // Server: the owner's client reports its place.
    bool ApplyFromOwner(engine::Vector3 position, float yaw);

    bool OnSerialize(engine::NetworkWriter& writer, bool initialState) override;
    void OnDeserialize(engine::NetworkReader& reader, bool initialState) override;

protected:
    void Update() override;
    void LateUpdate() override;

private:
    void Place(engine::Vector3 position, float yaw);
    std::optional<engine::Vector3> sentPosition_;
    float sentYaw_ = 0;
    double lastReport_ = -1e9;
};

}  // namespace zarvo
