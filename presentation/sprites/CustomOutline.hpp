#pragma once
// An outline for widget graphics: rewrites a triangle vertex stream (six vertices per
// quad) into eight effect-coloured shadow copies around the graphic and the graphic
// itself on top, optionally colouring a glint band of each quad first. The widget on the
// same object is drawn through it (see engine::MeshEffect); the effect colour's alpha is
// multiplied by the graphic's with useGraphicAlpha.
#include <cstdint>
#include <vector>

#include "engine/base/Color.hpp"
#include "engine/base/Vector2.hpp"
#include "engine/widgets/MeshEffect.hpp"

namespace zarvo {

class CustomOutline : public engine::MeshEffect {
public:
    float m_size = 3;
    bool glintEffect = false;
    std::int32_t glintVertex = 0;
    std::int32_t glintWidth = 0;
    engine::Color glintColor = engine::Color::White();
    engine::Color effectColor{0, 0, 0, 0.5f};
    bool useGraphicAlpha = true;

    void ModifyMesh(std::vector<engine::UIVertex>& vertices) const override;
};

}  // namespace zarvo
