#pragma once
// What the two ground drops share: the resting position and creation time, the bounce
// after creation, the pickup switched on 2 s after the server starts the object, the end
// 60 s after it, the name label drawn 1 s after a client starts it, and the pickup by a
// living "Player"-tagged object when its collider enters the trigger (the physics layer
// calls OnTriggerEnter2D, and reports what already overlaps when the trigger switches on).
#include <string>

#include "engine/base/Vector3.hpp"
#include "engine/core/Component.hpp"
#include "engine/physics2d/ITriggerListener2D.hpp"

namespace zarvo {

class LootTaker;

class GroundDrop : public engine::Component, public engine::ITriggerListener2D {
public:
    static constexpr double kPickableAfter = 2;
    static constexpr double kLifetime = 60;

    float _time = 0;
    engine::Vector3 _position;
    std::string txtOveray;  // the label's text on clients

    bool Pickable() const { return pickable_; }
    // Switches the pickup trigger on (the box trigger on the drop's object).
    void CanEat();
    // Destroys the drop on the server and all clients.
    void TimerDestroy();
    virtual void DrawName() = 0;
    // A collider entered the pickup trigger.
    void OnTriggerEnter2D(engine::Collider2D& other) override;
    // Hands the content to a "Player"-tagged object's living player; the drop goes when taken.
    void PickUp(engine::GameObject& other);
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
