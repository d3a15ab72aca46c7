#pragma once
// What the two ground drops share: the resting position and creation time, the bounce
// after creation, the pickup switched on 2 s after the server starts the object, the end
// 60 s after it, the name label drawn 1 s after a client starts it, and the pickup by a
// living "Player"-tagged object when its collider enters the trigger (the physics layer
// calls OnTriggerEnter2D, and reports what already overlaps when the trigger switches on).
#include <string>

#include "engine/base/Vector3.hpp"
#include "engine/core/Component.hpp"

namespace zarvo {

class LootTaker;

class GroundDrop : public engine::Component {
public:
    static constexpr double kPickableAfter = 2;
    static constexpr double kLifetime = 60;

    float _time = 0;
    engine::Vector3 _position;
    std::string txtOveray;  // the label's text on clients

    bool Pickable() const { return pickable_; }
    // Switches the pickup trigger on.
    void CanEat() { pickable_ = true; }
    // Destroys the drop on the server and all clients.
    void TimerDestroy();
    virtual void DrawName() = 0;
    // The physics layer's report of a collider entering the pickup trigger.
    void OnTriggerEnter2D(engine::GameObject& other);
    // The height of the bounce `dt` seconds after creation.
    virtual float BounceOffset(float dt) const = 0;

    static void RegisterMethods();

protected:
    void Awake() override;
    void Start() override;
    void LateUpdate() override;
    // The player takes the content; true when the drop is to go.
    virtual bool GiveTo(LootTaker& taker) = 0;

private:
    bool pickable_ = false;
};

}  // namespace zarvo
