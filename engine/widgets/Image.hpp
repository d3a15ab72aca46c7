#pragma once
// A sprite (or a plain colour without one) stretched over the widget's rectangle. A filled
// image shows only `fillAmount` (0..1) of itself, from the left or from the bottom.
#include "engine/render/Sprite.hpp"
#include "engine/widgets/Widget.hpp"

namespace engine {

class Image : public Widget {
public:
    enum class Fill { None, Horizontal, Vertical };

    SpriteRef sprite;
    Fill fill = Fill::None;
    float fillAmount = 1;

    void DrawWidget(const WidgetDraw& draw) override;
    bool BuildMesh(const WidgetDraw& draw, std::vector<UIVertex>& vertices, SpriteRef& texture) const override;
};

}  // namespace engine
