#pragma once
// What the minimap camera shows, drawn into the widget's rectangle: a dot per creature
// within the camera's view around the local player (its height twice the camera's
// orthographic size, the width in the rectangle's proportion), the local player in the
// centre. White for the local player, cyan for other players, red for monsters, green
// for NPCs, yellow for pets. Nothing without a local player or a camera. Takes no pointer
// hits. Main loop only.
#include "engine/widgets/Widget.hpp"

namespace engine {
class Camera;
}

namespace zarvo {

class MinimapView : public engine::Widget {
public:
    engine::Camera* minimapCamera = nullptr;
    float dotSize = 5;  // canvas units

    MinimapView() { raycastTarget = false; }
    void DrawWidget(const engine::WidgetDraw& draw) override;
};

}  // namespace zarvo
