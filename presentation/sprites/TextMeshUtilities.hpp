#pragma once
// World texts that copy another's text each frame, and that fade out after a delay at the
// rate that empties the starting alpha in `duration` (unclamped: it keeps falling).
#include "engine/render/TextRenderer.hpp"
#include "engine/time/Time.hpp"

namespace zarvo {

class TextMeshCopyText : public engine::Component {
public:
    engine::TextRenderer* source = nullptr;
    engine::TextRenderer* destination = nullptr;

protected:
    void Update() override {
        if (source && destination) destination->text = source->text;
    }
};

class TextMeshFadeAlpha : public engine::Component {
public:
    engine::TextRenderer* textMesh = nullptr;
    float delay = 0;
    float duration = 1;
    float perSecond = 0;
    float startTime = 0;

protected:
    void Start() override {
        if (!textMesh) textMesh = GetComponent<engine::TextRenderer>();
        if (textMesh && duration != 0) perSecond = textMesh->color.a / duration;
        startTime = static_cast<float>(engine::Time::GameTime()) + delay;
    }
    void Update() override {
        if (!textMesh || engine::Time::GameTime() < startTime) return;
        textMesh->color.a -= perSecond * static_cast<float>(engine::Time::DeltaTime());
    }
};

}  // namespace zarvo
