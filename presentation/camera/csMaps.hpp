#pragma once
// The scene's named map areas, in table order: the follow camera names the first area that
// holds its target. An area is a box in world units (x and y).
#include <string>
#include <vector>

#include "engine/core/Component.hpp"
#include "engine/render/Bounds.hpp"

namespace zarvo {

struct MapInfo {
    std::string name;
    engine::Bounds box;
};

class csMaps : public engine::Component {
public:
    std::vector<MapInfo> maps;

    // The first area whose box holds the point, or none.
    const MapInfo* Find(engine::Vector3 point) const {
        for (const auto& m : maps)
            if (m.box.Contains2D(point)) return &m;
        return nullptr;
    }
};

}  // namespace zarvo
