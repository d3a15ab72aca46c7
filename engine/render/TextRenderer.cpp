/*
 * Measures and draws a text with one shared style, so the size used to centre it is the size it is
 * drawn at.
 */
#include "engine/render/TextRenderer.hpp"

#include "engine/render/Camera.hpp"
#include "engine/render/Graphics.hpp"

namespace engine {

// The outline fades with the text: outline alpha 1, colour alpha 0.5 and material alpha 0.5 give
// 0.25.
TextStyle TextRenderer::Style() const {
    return {fontSize, color * GetMaterial().MainColor(), wrapWidth, outline,
            outlineColor.WithAlpha(outlineColor.a * color.a * GetMaterial().MainColor().a)};
}

// The text is sized in pixels, so its world size depends on the main camera: 200 pixels at 100
// pixels per unit span 2 units.
Bounds TextRenderer::GetBounds() const {
    const Vector2 px = Graphics::Backend().MeasureText(text, Style());
    const Camera* camera = Camera::Main();
    const float ppu = camera ? camera->PixelsPerUnit() : 100.0f;
    return Bounds(Owner().Position(), {px.x / ppu, px.y / ppu, 0});
}

void TextRenderer::Draw(const DrawContext& context) {
    if (text.empty()) return;
    const TextStyle style = Style();
    const Vector2 size = context.backend.MeasureText(text, style);
    const Vector2 at = context.ToScreen(Owner().Position());
    context.backend.DrawText(text, {at.x - size.x * 0.5f, at.y - size.y * 0.5f}, style);
}

}  // namespace engine
