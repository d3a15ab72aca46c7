#pragma once
// An outline for widget graphics: rewrites a triangle vertex stream (six vertices per
// quad) into eight effect-coloured shadow copies around the graphic and the graphic
// itself on top, optionally colouring a glint band of each quad first.
#include <cstdint>
#include <vector>

#include "engine/base/Color.hpp"
#include "engine/base/Vector2.hpp"
#include "engine/core/Component.hpp"

namespace zarvo {

struct UIVertex {
    engine::Vector2 position;
    engine::Color color;
};

class CustomOutline : public engine::Component {
public:
    float m_size = 3;
    bool glintEffect = false;
    std::int32_t glintVertex = 0;
    std::int32_t glintWidth = 0;
    engine::Color glintColor = engine::Color::White();
    engine::Color effectColor{0, 0, 0, 0.5f};
    bool useGraphicAlpha = true;

    void ModifyMesh(std::vector<UIVertex>& vertices) const;
};

}  // namespace zarvo
