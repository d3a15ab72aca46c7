/*
 * Steps the camera's orthographic size between two limits; the click handlers are set once in
 * Start and read the camera when clicked, so it may be assigned or replaced later.
 */
#include "ui/panels/UIMinimap.hpp"

#include <algorithm>

#include "engine/core/SceneManager.hpp"
#include "engine/render/Camera.hpp"
#include "engine/widgets/Button.hpp"
#include "ui/kit/UIUtils.hpp"
#include "world/Extensions.hpp"

namespace zarvo {

// A smaller size shows less of the world, hence larger: with the defaults, 8 gives max(3, 5) = 5.
float UIMinimap::ZoomedIn(float size) const { return std::max(size - zoomStepSize, zoomMin); }
float UIMinimap::ZoomedOut(float size) const { return std::min(size + zoomStepSize, zoomMax); }

void UIMinimap::Start() {
    if (plusButton)
        Extensions::SetListener(plusButton->onClick, [this] {
            if (minimapCamera) minimapCamera->orthographicSize = ZoomedIn(minimapCamera->orthographicSize);
        });
    if (minusButton)
        Extensions::SetListener(minusButton->onClick, [this] {
            if (minimapCamera) minimapCamera->orthographicSize = ZoomedOut(minimapCamera->orthographicSize);
        });
}

void UIMinimap::Refresh(Player&) {
    SetShown(true);
    UIUtils::SetText(sceneText, engine::SceneManager::ActiveSceneName());
}

}  // namespace zarvo
