#pragma once
// Animation routines of the dialogue boxes, each advancing once per frame: x runs from 0
// by frame time ÷ duration, values follow the smooth step s(a, b, x) = a + (b − a)(3x² − 2x³)
// with x clamped to 0..1, the value for x = 0 is set in the first frame, and the end value
// once x reaches 1. A routine whose target is missing or destroyed ends at once.
#include <string>

#include "engine/render/SpriteRenderer.hpp"
#include "engine/routines/Routine.hpp"
#include "engine/widgets/Image.hpp"
#include "engine/widgets/Label.hpp"

namespace zarvo::Mossgate {

class GUI_Helper {
public:
    static float SmoothStep(float a, float b, float x);
    static engine::Routine FadeImage(engine::WeakHandle<engine::Image> image, float fadeTime, float from, float to);
    static engine::Routine FadeText(engine::WeakHandle<engine::Label> text, float fadeTime, float from, float to);
    static engine::Routine GrowShrinkImage(engine::WeakHandle<engine::Image> image, float resizeTime, float fromX,
                                           float fromY, float toX, float toY);
    static engine::Routine RotateSprite(engine::WeakHandle<engine::SpriteRenderer> sprite, float rotateTime,
                                        float rotateFrom, float rotateTo);
    // Shows the first 0, 1, ... units of the line (UTF-16 units, never half a surrogate
    // pair), each for pauseTime seconds and one more frame. The sound is not played.
    static engine::Routine TypeText(engine::WeakHandle<engine::Label> text, float pauseTime, std::string dialogue,
                                    std::string typeSound = {});

    GUI_Helper() = delete;
};

}  // namespace zarvo::Mossgate
