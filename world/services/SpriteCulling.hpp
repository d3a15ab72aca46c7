#pragma once
// The sprite culling of the main camera as creatures and ground drops use it: at their
// first frame, on servers and clients alike, they register their sprite object, which is
// culled from then on. The presentation layer installs the camera's culling box; until
// then registrations are accepted and ignored.
namespace engine {
class GameObject;
}

namespace zarvo {

class SpriteCulling {
public:
    virtual ~SpriteCulling() = default;
    // The object that carries the sprite; nothing when it has none.
    virtual void RegisterObject(engine::GameObject& spriteObject) = 0;
    // Whether the object's sprite shows on this client's screen (false without a culling box).
    virtual bool IsVisible(const engine::GameObject& spriteObject) const = 0;

    static SpriteCulling& instance();
    static void Install(SpriteCulling* culling);
};

}  // namespace zarvo
