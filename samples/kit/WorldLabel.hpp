#pragma once
// A UI label that hangs over a point of the 3D world (a player's name, a portal's title):
// made from an object template under the scene's canvas, then placed each frame at the
// point's position on the main camera's screen, Lift screen units higher. Main loop only.
#include <string>

#include "engine/base/Vector3.hpp"

namespace engine {
class GameObject;
}  // namespace engine

namespace zarvo::WorldLabel {

inline constexpr float Lift = 30.0f;

// The label object made from the template under the scene's first canvas; null when the
// scene has no canvas or the template cannot be made (a warning says why).
engine::GameObject* Make(const std::string& templateName);
// Puts the label at `world` on the main camera's screen, Lift up; nothing without a camera.
void Place(engine::GameObject& label, engine::Vector3 world);

}  // namespace zarvo::WorldLabel
