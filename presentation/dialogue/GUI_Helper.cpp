/*
 * Changes alpha, scale or rotation over time and spells out a line of text, as coroutines that
 * suspend between frames. The tweens share one loop: write SmoothStep of the progress x, wait a
 * frame, add Step, and stop once x reaches 1. A target can be destroyed during a wait, so its weak
 * handle is tested again before the next write.
 */
#include "presentation/dialogue/GUI_Helper.hpp"

#include <algorithm>

#include "engine/time/Time.hpp"
#include "engine/widgets/RectTransform.hpp"

namespace zarvo::Mossgate {
namespace {

// The share of the duration covered by this frame: 0.02 s of 0.5 s gives 0.04, so about 25 frames.
// A zero or negative duration gives 1, which ends the loop after one frame and avoids dividing by
// zero.
float Step(float duration) { return duration > 0 ? static_cast<float>(engine::Time::DeltaTime()) / duration : 1.0f; }

}  // namespace

float GUI_Helper::SmoothStep(float a, float b, float x) {
    // Clamping keeps the result between a and b. From 0 to 1, x = 0.25 gives 0.1875 - 0.03125 =
    // 0.15625, a slow start.
    x = std::clamp(x, 0.0f, 1.0f);
    return a + (b - a) * (3 * x * x - 2 * x * x * x);
}

engine::Routine GUI_Helper::FadeImage(engine::WeakHandle<engine::Image> image, float fadeTime, float from, float to) {
    if (!image) co_return;
    // Taken once, so a colour set elsewhere during the fade is overwritten in the next frame.
    const engine::Color start = image.Get()->color;
    for (float x = 0; x < 1;) {
        if (!image) co_return;
        image.Get()->color = start.WithAlpha(SmoothStep(from, to, x));
        co_await engine::NextFrame{};
        x += Step(fadeTime);
    }
    // The loop exits without drawing x = 1, so the exact end value is written here.
    if (engine::Image* i = image.Get()) i->color.a = to;
}

engine::Routine GUI_Helper::FadeText(engine::WeakHandle<engine::Label> text, float fadeTime, float from, float to) {
    if (!text) co_return;
    const engine::Color start = text.Get()->color;
    for (float x = 0; x < 1;) {
        if (!text) co_return;
        text.Get()->color = start.WithAlpha(SmoothStep(from, to, x));
        co_await engine::NextFrame{};
        x += Step(fadeTime);
    }
    if (engine::Label* t = text.Get()) t->color.a = to;
}

engine::Routine GUI_Helper::GrowShrinkImage(engine::WeakHandle<engine::Image> image, float resizeTime, float fromX,
                                            float fromY, float toX, float toY) {
    // Looked up again for each use, because the image or its RectTransform may be gone after a
    // wait.
    auto rect = [&]() -> engine::RectTransform* {
        engine::Image* i = image.Get();
        return i ? i->GetComponent<engine::RectTransform>() : nullptr;
    };
    for (float x = 0; x < 1;) {
        engine::RectTransform* rt = rect();
        if (!rt) co_return;
        rt->localScale = {SmoothStep(fromX, toX, x), SmoothStep(fromY, toY, x)};
        co_await engine::NextFrame{};
        x += Step(resizeTime);
    }
    if (engine::RectTransform* rt = rect()) rt->localScale = {toX, toY};
}

engine::Routine GUI_Helper::RotateSprite(engine::WeakHandle<engine::SpriteRenderer> sprite, float rotateTime,
                                         float rotateFrom, float rotateTo) {
    for (float x = 0; x < 1;) {
        if (!sprite) co_return;
        sprite.Get()->rotation = SmoothStep(rotateFrom, rotateTo, x);
        co_await engine::NextFrame{};
        x += Step(rotateTime);
    }
}

engine::Routine GUI_Helper::TypeText(engine::WeakHandle<engine::Label> text, float pauseTime, std::string dialogue,
                                     std::string) {
    if (!text) co_return;
    text.Get()->text.clear();
    // The UTF-8 prefixes at every UTF-16 unit count that ends on a whole code point.
    std::vector<std::size_t> cuts{0};
    // The lead byte gives the length of each code point. "é!" has bytes 2 + 1, so the cuts are 0,
    // 2, 3; min keeps a truncated last character inside the string.
    for (std::size_t i = 0; i < dialogue.size();) {
        const unsigned char c = static_cast<unsigned char>(dialogue[i]);
        const std::size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        i = std::min(dialogue.size(), i + len);
        cuts.push_back(i);
    }
    for (std::size_t cut : cuts) {
        if (!text) co_return;
        text.Get()->text = dialogue.substr(0, cut);
        co_await engine::WaitSeconds{pauseTime};
        co_await engine::NextFrame{};
    }
}

}  // namespace zarvo::Mossgate
