/*
 * Checks and applies a requested move on the server, then carries the position to observers
 * through a dirty bit that the writer and the reader interpret alike.
 */
#include "zones/mapserver/StandInMover.hpp"

#include <cmath>

#include "engine/core/GameObject.hpp"

namespace zarvo {

void StandInMover::CmdMoveTo(engine::Vector2 position) {
    // Needed before the distance test: a NaN distance compares false with maxStep and would pass.
    if (!std::isfinite(position.x) || !std::isfinite(position.y)) return;
    const engine::Vector3 here = Owner().Position();
    const float dx = position.x - here.x, dy = position.y - here.y;
    // With maxStep 50, a move from (0, 0) to (30, 40) is exactly 50 and accepted; (30, 41) is
    // refused.
    if (std::sqrt(dx * dx + dy * dy) > maxStep) return;
    Owner().SetPosition({position.x, position.y, here.z});
    SetDirtyBits(PositionBit);
}

bool StandInMover::OnSerialize(engine::NetworkWriter& writer, bool initialState) {
    const std::uint32_t mask = DirtyMask();
    // Written even when it is zero, because the reader takes a mask from every update.
    if (!initialState) writer.WritePackedUInt32(mask);
    if (initialState || (mask & PositionBit) != 0) {
        const engine::Vector3 at = Owner().Position();
        writer.WriteFloat(at.x);
        writer.WriteFloat(at.y);
    }
    return initialState || (mask & PositionBit) != 0;
}

void StandInMover::OnDeserialize(engine::NetworkReader& reader, bool initialState) {
    const std::uint32_t mask = initialState ? PositionBit : reader.ReadPackedUInt32();
    if ((mask & PositionBit) == 0) return;
    const float x = reader.ReadFloat();
    const float y = reader.ReadFloat();
    Owner().SetPosition({x, y, Owner().Position().z});
}

}  // namespace zarvo
