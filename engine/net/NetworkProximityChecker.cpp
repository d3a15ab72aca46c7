/*
 * Picks observers by distance on the server: the rebuild and the check of a single connection both
 * go through PlayerInRange, which measures from the connection's player object to this one. The
 * identity on the same object supplies the owner. The two serialization methods carry no state and
 * only keep the stream aligned.
 */
#include "engine/net/NetworkProximityChecker.hpp"

#include <cmath>

#include "engine/core/GameObject.hpp"
#include "engine/net/NetworkIdentity.hpp"
#include "engine/net/ServerObjects.hpp"

namespace engine::net {

bool NetworkProximityChecker::OnRebuildObservers(const ServerObjects& objects, std::set<std::uint32_t>& observers,
                                                 bool initialize) {
    (void)initialize;
    if (forceHidden) {
        // An object without an owner connection adds nobody, yet the answer is still true, so the
        // caller's default rule does not show it.
        if (const NetworkIdentity* identity = Identity(); identity && identity->OwnerConnection())
            observers.insert(*identity->OwnerConnection());
        return true;
    }
    if (checkMethod != Physics3D) return false;
    for (const auto& [id, connection] : objects.Server().Connections())
        if (connection->IsReady() && PlayerInRange(objects, id)) observers.insert(id);
    return true;
}

bool NetworkProximityChecker::OnCheckObserver(const ServerObjects& objects, const NetworkConnection& connection) {
    return !forceHidden && PlayerInRange(objects, connection.Id());
}

bool NetworkProximityChecker::PlayerInRange(const ServerObjects& objects, std::uint32_t connection) const {
    const NetworkIdentity* player = objects.PlayerObject(connection);
    // A connection without a player object is never in range, however large visRange is.
    if (!player) return false;
    const Vector3 a = player->Owner().Position();
    const Vector3 b = Owner().Position();
    const double dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    // Strictly nearer: with visRange 10, an offset of (6, 8, 0) gives exactly 10 and is out of
    // range.
    return std::sqrt(dx * dx + dy * dy + dz * dz) < visRange;
}

std::size_t NetworkProximityChecker::ObserverCount() const {
    const NetworkIdentity* identity = Identity();
    return identity ? identity->Observers().size() : 0;
}

bool NetworkProximityChecker::OnSerialize(engine::NetworkWriter& writer, bool initialState) {
    // OnDeserialize consumes this value under the same condition; change both together, or the
    // reader goes out of step.
    if (!initialState) writer.WritePackedUInt32(0);
    return false;
}

void NetworkProximityChecker::OnDeserialize(engine::NetworkReader& reader, bool initialState) {
    if (!initialState) reader.ReadPackedUInt32();
}

}  // namespace engine::net
