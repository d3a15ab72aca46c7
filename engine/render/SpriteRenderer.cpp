#include "engine/render/SpriteRenderer.hpp"

#include <cmath>

namespace engine {

void SpriteRenderer::SetSpriteByPath(const std::string& path) {
    const auto hash = path.find('#');
    if (hash == std::string::npos) {
        const auto& all = SpriteLibrary::Load(path);
        sprite = all.empty() ? nullptr : all.front();
    } else {
        sprite = SpriteLibrary::Find(path.substr(0, hash), path.substr(hash + 1));
    }
}

Bounds SpriteRenderer::GetBounds() const {
    const Vector3 p = Owner().Position();
    if (!sprite) return Bounds(p, {0, 0, 0});
    const Vector2 size = sprite->WorldSize();
    const float w = size.x * std::fabs(scale.x), h = size.y * std::fabs(scale.y);
    const Vector3 center{p.x + (0.5f - sprite->pivot.x) * w, p.y + (0.5f - sprite->pivot.y) * h, p.z};
    return Bounds(center, {w, h, 0});
}

void SpriteRenderer::Draw(const DrawContext& context) {
    if (!sprite) return;
    context.backend.DrawSprite(*sprite, context.ToScreen(GetBounds()), color * GetMaterial().MainColor(),
                               flipX != (scale.x < 0), flipY != (scale.y < 0), rotation);
}

}  // namespace engine
