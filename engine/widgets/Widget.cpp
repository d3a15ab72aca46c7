#include "engine/widgets/Widget.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/widgets/MeshEffect.hpp"
#include "engine/widgets/RectTransform.hpp"

namespace engine {

RectTransform* Widget::Rect() const { return GetComponent<RectTransform>(); }

void Widget::DrawWithEffects(const WidgetDraw& draw) {
    std::vector<const MeshEffect*> effects;
    for (const MeshEffect* e : Owner().GetComponents<MeshEffect>())
        if (e->IsActiveAndEnabled()) effects.push_back(e);
    if (effects.empty()) {
        DrawWidget(draw);
        return;
    }
    std::vector<UIVertex> mesh;
    SpriteRef texture;
    if (BuildMesh(draw, mesh, texture)) {
        for (const MeshEffect* e : effects) e->ModifyMesh(mesh);
        draw.backend.DrawGeometry(texture.get(), mesh);
        return;
    }
    // One quad of the rectangle stands for the widget: each quad the effects make of it is
    // the widget drawn again, moved and recoloured.
    const RectF& r = draw.rect;
    const UIVertex tl{{r.x, r.y}, color, {0, 0}}, tr{{r.x + r.w, r.y}, color, {1, 0}};
    const UIVertex br{{r.x + r.w, r.y + r.h}, color, {1, 1}}, bl{{r.x, r.y + r.h}, color, {0, 1}};
    mesh = {tl, tr, br, br, bl, tl};
    for (const MeshEffect* e : effects) e->ModifyMesh(mesh);
    // A count that does not divide into whole quads falls back to one plain draw; an emptied mesh
    // passes this test and draws nothing.
    if (mesh.size() % 6 != 0) {
        DrawWidget(draw);
        return;
    }
    // DrawWidget takes no colour argument, so the member is changed for each copy and put back
    // after the loop.
    const Color own = color;
    for (std::size_t i = 0; i < mesh.size(); i += 6) {
        WidgetDraw moved = draw;
        // Only the first vertex's shift counts: moved 2 pixels right, the whole widget is drawn 2
        // pixels right at its usual size.
        moved.rect.x += mesh[i].position.x - r.x;
        moved.rect.y += mesh[i].position.y - r.y;
        color = mesh[i].color;
        DrawWidget(moved);
    }
    color = own;
}

}  // namespace engine
