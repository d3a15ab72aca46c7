#pragma once
// What the world needs of a player controller of the multiplayer layer: the scene object it
// controls, if any. The replication layer implements it for its connections' controllers.
namespace engine {
class GameObject;
}

namespace zarvo {

class IPlayerController {
public:
    virtual engine::GameObject* ControlledObject() const = 0;

protected:
    ~IPlayerController() = default;
};

}  // namespace zarvo
