/*
 * Finds the area for a point by testing the table in order, so the earlier entry wins where areas
 * overlap; the collider's bounds are read afresh at each test.
 */
#include "presentation/camera/csMaps.hpp"

#include "engine/physics2d/BoxCollider2D.hpp"

namespace zarvo {

bool MapInfo::Contains(engine::Vector3 point) const {
    engine::GameObject* object = engine::ObjectBeacon::Object(box);
    const auto* collider = object ? object->GetComponent<engine::BoxCollider2D>() : nullptr;
    return collider && collider->Bounds().Contains(point.XY());
}

const MapInfo* csMaps::Find(engine::Vector3 point) const {
    for (const auto& m : mapinfo)
        if (m.Contains(point)) return &m;
    return nullptr;
}

}  // namespace zarvo
