#pragma once
// The client's follow camera as the player uses it: the local player makes the main
// camera follow its object, reads the name of the map area that holds what the camera
// follows (its village test) and zooms it (the wheel, a pinch). The presentation layer's follow camera installs itself here;
// until then (and on servers) following does nothing and the area name is empty.
// Main loop only.
#include <string>

namespace engine {
class GameObject;
}

namespace zarvo {

class FollowCamera {
public:
    virtual ~FollowCamera() = default;
    virtual void Follow(engine::GameObject* target) = 0;
    virtual std::string AreaName() const = 0;
    // Zooms by `steps` (positive: closer), within the camera's limits; a camera without a
    // zoom ignores it.
    virtual void Zoom(float /*steps*/) {}

    // The installed camera, or the one that does nothing.
    static FollowCamera& instance();
    // Installs `camera` (null: back to the one that does nothing).
    static void Install(FollowCamera* camera);
    static bool IsInstalled();
};

}  // namespace zarvo
