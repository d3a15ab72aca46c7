/*
 * Measures the widget's rectangle each frame and shifts the widget by whatever the clamp changed.
 */
#include "ui/kit/UIKeepInScreen.hpp"

#include "engine/render/Screen.hpp"
#include "engine/widgets/RectTransform.hpp"
#include "ui/kit/UIUtils.hpp"

namespace zarvo {

float UIKeepInScreen::Clamp(float p, float size, float screen) {
    if (p < 0) return 0;
    if (p > screen - size) return screen - size;
    return p;
}

void UIKeepInScreen::LateUpdate() {
    auto* rect = GetComponent<engine::RectTransform>();
    if (!rect) return;
    const engine::RectF r = rect->ScreenRect();
    const float width = static_cast<float>(engine::Screen::Width());
    const float height = static_cast<float>(engine::Screen::Height());
    const float x = r.x, y = height - (r.y + r.h);  // lower-left corner, y up
    const float dx = Clamp(x, r.w, width) - x;
    const float dy = Clamp(y, r.h, height) - y;
    // dy is measured y up, the move y down, hence the sign. On a screen 1080 high, r.y 1000 and
    // r.h 100 give y -20 and dy 20, so the widget moves by -20.
    if (dx != 0 || dy != 0) UIUtils::MoveBy(Owner(), {dx, -dy});
}

}  // namespace zarvo
