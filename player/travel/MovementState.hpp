#pragma once
// What the player's state machine keeps between updates beside the Player's fields: the
// answer to a respawn that travels to the start scene, until the dead state consumes it.
namespace zarvo {

struct MovementState {
    enum class Respawn { None, Waiting, Revived };
    Respawn respawn = Respawn::None;
};

}  // namespace zarvo
