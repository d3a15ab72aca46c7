#pragma once
// Keeps its widget's rectangle on the screen, after each frame's updates. With P the
// rectangle's lower-left corner in screen pixels (y up) and S its size, P.x is clamped to
// [0, screen width - S.x] and P.y to [0, screen height - S.y], the lower bound tested
// first: a value below 0 becomes 0, otherwise one above the upper bound becomes it. So a
// widget larger than the screen gets P = screen - S (negative) unless P was below 0.
// Main loop only.
#include "engine/core/Component.hpp"

namespace zarvo {

class UIKeepInScreen : public engine::Component {
public:
    // The clamp of one axis, as described above.
    static float Clamp(float p, float size, float screen);

protected:
    void LateUpdate() override;
};

}  // namespace zarvo
