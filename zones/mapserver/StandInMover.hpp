#pragma once
// The stand-in player's movement: its owning client sends CmdMoveTo with a position, the
// server places the object there and every observer gets the position. State: bit 0x1, the
// position as two floats (first state: the position; update: the packed mask, then the
// position when the bit is set). A position that is not finite or lies farther than
// maxStep from the current one is refused. Main loop only.
#include <cstdint>

#include "engine/base/Vector2.hpp"
#include "engine/net/NetworkBehaviour.hpp"
#include "engine/net/RemoteCalls.hpp"

namespace zarvo {

class StandInMover : public engine::net::NetworkBehaviour {
public:
    static constexpr std::uint32_t PositionBit = 0x1;
    // The farthest one command may move the object.
    float maxStep = 50;

    void CmdMoveTo(engine::Vector2 position);

    bool OnSerialize(engine::NetworkWriter& writer, bool initialState) override;
    void OnDeserialize(engine::NetworkReader& reader, bool initialState) override;
};

namespace standin {
inline constexpr engine::net::Remote<&StandInMover::CmdMoveTo> kCmdMoveTo{engine::net::RemoteKind::Command, 0x4d6f7665,
                                                                          "CmdMoveTo", 0};
}  // namespace standin

}  // namespace zarvo
