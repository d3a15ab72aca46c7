#pragma once
// The scene's named map areas, in table order: the follow camera names the first area that
// holds its target. An area is the bounds of the 2D box collider on its `box` object (the
// collider may be disabled, keeping it out of the physics world); an area whose object is
// gone or has no box collider holds nothing. min_x to max_y are kept
// with the record for content and not read.
#include <string>
#include <vector>

#include "engine/base/Vector3.hpp"
#include "engine/core/Component.hpp"
#include "engine/render/ObjectBeacon.hpp"

namespace zarvo {

struct MapInfo {
    std::string name;
    engine::WeakHandle<engine::ObjectBeacon> box;
    float min_x = 0, max_x = 0, min_y = 0, max_y = 0;

    void SetBox(engine::GameObject* object) { box = engine::ObjectBeacon::On(object); }
    // Inside or on the border of the area, in x and y.
    bool Contains(engine::Vector3 point) const;
};

class csMaps : public engine::Component {
public:
    std::vector<MapInfo> mapinfo;

    // The first area that holds the point, or none.
    const MapInfo* Find(engine::Vector3 point) const;
};

}  // namespace zarvo
