#include "presentation/sprites/CustomOutline.hpp"

#include <array>

namespace zarvo {

void CustomOutline::ModifyMesh(std::vector<engine::UIVertex>& verts) const {
    if (!IsActiveAndEnabled()) return;
    const std::size_t count = verts.size();
    verts.reserve(count * 5);
    if (glintEffect) {
        for (std::size_t i = 0; i < count; ++i) {
            const int slot = static_cast<int>(i % 6);
            for (int k = -glintWidth; k <= glintWidth; ++k) {
                if (slot == (((k + glintVertex) % 6) + 6) % 6) {
                    verts[i].color = glintColor;
                    break;
                }
            }
        }
    }
    const float d = m_size;
    const std::array<engine::Vector2, 8> offsets{
        {{d, d}, {d, -d}, {-d, d}, {-d, -d}, {0, 1.5f * d}, {1.5f * d, 0}, {-1.5f * d, 0}, {0, -1.5f * d}}};
    std::size_t start = 0, end = count;
    for (const auto& offset : offsets) {
        // The vertices of the step before become the shifted copy in place; unchanged
        // copies go to the end, so the graphic itself is drawn last.
        for (std::size_t i = start; i < end; ++i) {
            const engine::UIVertex original = verts[i];
            verts.push_back(original);
            engine::UIVertex& shadow = verts[i];
            shadow.position += offset;
            shadow.color = effectColor;
            if (useGraphicAlpha) shadow.color.a = effectColor.a * original.color.a;
        }
        start = end;
        end = verts.size();
    }
}

}  // namespace zarvo
