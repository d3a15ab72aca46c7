#pragma once
// A box obstacle of the 2D map that carves the navigation mesh while `carve` is on: the box
// of `size` around the object's position plus `center`, grown by the agent radius. Every
// frame the settings are applied; a moved or resized obstacle carves again. A non-carving
// obstacle changes nothing (the crowd steers round agents only). `shape` is kept for content
// and is always box (1).
#include <cstdint>

#include "engine/base/Vector2.hpp"
#include "engine/base/Vector3.hpp"
#include "engine/core/Component.hpp"

namespace zarvo {

class NavMeshObstacle2D : public engine::Component {
public:
    static constexpr int kBoxShape = 1;
    engine::Vector2 center{0, 0};
    engine::Vector2 size{1, 1};
    bool carve = false;

    int shape() const { return kBoxShape; }
    // Any other shape goes back to box.
    void SetShape(int) {}
    // The obstacle does not move on its own.
    engine::Vector2 velocity() const { return {}; }
    bool IsCarving() const { return obstacle_ != 0; }

protected:
    void Update() override;
    void OnDisable() override;

private:
    void Apply();
    void Lift();

    std::uint32_t obstacle_ = 0;
    std::uint64_t generation_ = 0;
    engine::Vector3 carvedCenter_;
    engine::Vector3 carvedHalf_;
};

}  // namespace zarvo
