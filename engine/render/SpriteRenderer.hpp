#pragma once
// Draws one sprite at its object's position, tinted by `color` times the material's
// "_Color", optionally flipped, turned about z and scaled, under its object's rotation and
// scale. The bounds hold the turned quad in 3D; the drawing shows it seen along z: turned
// about z, narrowed by a turn about x or y, mirrored when it shows its back.
#include "engine/render/Renderer.hpp"
#include "engine/render/Sprite.hpp"

namespace engine {

class SpriteRenderer : public Renderer {
public:
    SpriteRef sprite;
    Color color = Color::White();
    bool flipX = false;
    bool flipY = false;
    float rotation = 0;  // degrees about z
    Vector2 scale{1, 1};

    // Scene setter: "sprite" is "resource#name" (an atlas entry) or a resource path alone.
    void SetSpriteByPath(const std::string& path);

    Bounds GetBounds() const override;
    // The object's world rotation, then `rotation` about z.
    Quaternion Turn() const;
    void Draw(const DrawContext& context) override;
};

}  // namespace engine
