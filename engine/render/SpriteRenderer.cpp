#include "engine/render/SpriteRenderer.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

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

namespace {

// The sprite's quad about its pivot in the object's space (x right, y up), before the
// object's transform: the offset of its centre and its half sizes.
struct Quad {
    Vector3 center;
    Vector2 half;
};

Quad LocalQuad(const Sprite& sprite, Vector2 scale) {
    const Vector2 size = sprite.WorldSize();
    const float w = size.x * std::fabs(scale.x), h = size.y * std::fabs(scale.y);
    return {{(0.5f - sprite.pivot.x) * w, (0.5f - sprite.pivot.y) * h, 0}, {w * 0.5f, h * 0.5f}};
}

}  // namespace

Quaternion SpriteRenderer::Turn() const { return Owner().Rotation() * Quaternion::AngleAxis(rotation, {0, 0, 1}); }

Bounds SpriteRenderer::GetBounds() const {
    const GameObject& o = Owner();
    const Vector3 p = o.Position();
    if (!sprite) return Bounds(p, {0, 0, 0});
    const Quad q = LocalQuad(*sprite, scale);
    const Vector3 lossy = o.LossyScale();
    const Quaternion turn = Turn();
    if (turn.IsIdentity() && lossy == Vector3{1, 1, 1}) return Bounds(p + q.center, {q.half.x * 2, q.half.y * 2, 0});
    // The box around the four turned and scaled corners.
    Vector3 lo{}, hi{};
    for (int i = 0; i < 4; ++i) {
        const Vector3 corner{q.center.x + (i & 1 ? q.half.x : -q.half.x), q.center.y + (i & 2 ? q.half.y : -q.half.y),
                             0};
        const Vector3 w = p + turn * Vector3::Scale(lossy, corner);
        if (i == 0) lo = hi = w;
        lo = {std::min(lo.x, w.x), std::min(lo.y, w.y), std::min(lo.z, w.z)};
        hi = {std::max(hi.x, w.x), std::max(hi.y, w.y), std::max(hi.z, w.z)};
    }
    return Bounds((lo + hi) * 0.5f, hi - lo);
}

void SpriteRenderer::Draw(const DrawContext& context) {
    if (!sprite) return;
    const GameObject& o = Owner();
    const Quad q = LocalQuad(*sprite, scale);
    const Vector3 lossy = o.LossyScale();
    const Quaternion turn = Turn();
    // The turned quad seen along z: its axes' x-y parts give the drawing angle (from the up
    // axis), the foreshortening of each side, and a mirror when it shows its back.
    const Vector3 right = turn * Vector3{1, 0, 0}, up = turn * Vector3{0, 1, 0};
    const bool mirrored = right.x * up.y - right.y * up.x < 0;
    const float angle = std::atan2(up.y, up.x) * 180.0f / std::numbers::pi_v<float> - 90.0f;
    const Vector2 half{q.half.x * std::fabs(lossy.x) * right.XY().Magnitude(),
                       q.half.y * std::fabs(lossy.y) * up.XY().Magnitude()};
    // The quad placed on the turned centre: the back end turns it about its centre, which is
    // the sprite turned about its pivot.
    const Vector3 center = o.Position() + turn * Vector3::Scale(lossy, q.center);
    const Bounds box(center, {half.x * 2, half.y * 2, 0});
    const bool flipXNow = (flipX != ((scale.x < 0) != (lossy.x < 0))) != mirrored;
    context.backend.DrawSprite(*sprite, context.ToScreen(box), color * GetMaterial().MainColor(), flipXNow,
                               flipY != ((scale.y < 0) != (lossy.y < 0)), angle);
}

}  // namespace engine
