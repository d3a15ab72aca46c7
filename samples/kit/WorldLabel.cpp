/*
 * Makes a label under the canvas and turns a world point into the canvas units its anchored
 * position is counted in.
 */
#include "samples/kit/WorldLabel.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/core/SceneManager.hpp"
#include "engine/core/SceneReader.hpp"
#include "engine/render/Camera.hpp"
#include "engine/widgets/Canvas.hpp"
#include "engine/widgets/RectTransform.hpp"
#include "framework/logging/Logs.hpp"

namespace zarvo::WorldLabel {

engine::GameObject* Make(const std::string& templateName) {
    engine::Canvas* canvas = engine::SceneManager::FindObjectOfType<engine::Canvas>();
    if (!canvas || templateName.empty()) return nullptr;
    std::string error;
    engine::GameObject* label = engine::SceneReader::Instantiate(templateName, {}, error, &canvas->Owner());
    if (!label) {
        Logs::Warn("Label template '" + templateName + "' could not be made: " + error);
        return nullptr;
    }
    // With both anchors on the one corner (0, 0), anchoredPosition counts from that corner, which
    // is what Place writes.
    if (auto* rect = label->GetComponent<engine::RectTransform>()) rect->anchorMin = rect->anchorMax = {0, 0};
    return label;
}

void Place(engine::GameObject& label, engine::Vector3 world) {
    engine::Camera* camera = engine::Camera::Main();
    auto* rect = label.GetComponent<engine::RectTransform>();
    if (!camera || !rect) return;
    const engine::Vector2 screen = camera->WorldToScreenPoint(world);
    const engine::Canvas* canvas = label.GetComponentInParent<engine::Canvas>();
    // Dividing by the canvas scale turns screen pixels into canvas units: a point at (400, 300)
    // under scale 2 gives (200, 150), then y 120 after Lift. Without a canvas or a positive scale
    // 1 is used, so nothing is divided by zero.
    const float scale = canvas && canvas->ScaleFactor() > 0 ? canvas->ScaleFactor() : 1.0f;
    // Screen y grows downwards: "up" is a smaller y.
    rect->anchoredPosition = {screen.x / scale, screen.y / scale - Lift};
}

}  // namespace zarvo::WorldLabel
