#pragma once
// A text in the world (a text mesh): centred on its object's position, in the Korean
// font, `fontSize` pixels high on the screen, wrapped at `wrapWidth` pixels (0: only at
// line breaks), with an optional outline.
#include <string>

#include "engine/render/Renderer.hpp"

namespace engine {

class TextRenderer : public Renderer {
public:
    std::string text;
    int fontSize = 24;
    Color color = Color::White();
    int wrapWidth = 0;
    int outline = 0;
    Color outlineColor = Color::Black();

    TextStyle Style() const;
    Bounds GetBounds() const override;
    void Draw(const DrawContext& context) override;
};

}  // namespace engine
