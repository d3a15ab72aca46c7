#pragma once
// A coin of the coin game: its Shape turns about the up axis at 180 degrees per second,
// and a player touching it on the server sends it to a random spot within
// _reapperDistance of the world origin on x and z, at the same height (the player counts
// the coin itself). A networked object without synchronised state; it needs a trigger
// collider on its object. Main loop only.
#include "engine/net/NetworkBehaviour.hpp"
#include "engine/physics3d/ITriggerListener3D.hpp"

namespace engine {
class GameObject;
}

namespace zarvo {

class MiniCoin : public engine::net::NetworkBehaviour, public engine::ITriggerListener3D {
public:
    static constexpr float kTurnDegreesPerSecond = 180.0f;
    float _reapperDistance = 8.0f;
    engine::GameObject* Shape = nullptr;

    // The jump to a new spot: x = 2·r1·d − d and z = 2·r2·d − d (r1, r2 uniform in [0, 1]).
    void Reappear();
    void OnTriggerEnter(engine::Collider3D& other) override;

protected:
    void Update() override;
};

}  // namespace zarvo
