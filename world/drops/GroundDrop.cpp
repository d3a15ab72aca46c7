/*
 * Takes a drop through its life: Awake records the resting point and closes the pickup, Start
 * schedules the timed calls by name, and LateUpdate places the drop on each frame. A pickup runs
 * from the trigger through PickUp to the subclass's GiveTo, whose answer decides whether the drop
 * is unspawned.
 */
#include "world/drops/GroundDrop.hpp"

#include "engine/physics2d/Collider2D.hpp"
#include "engine/reflect/MethodRegistry.hpp"
#include "engine/time/Time.hpp"
#include "world/drops/LootTaker.hpp"
#include "world/services/SpriteCulling.hpp"
#include "world/services/WorldNetwork.hpp"

namespace zarvo {

void GroundDrop::Awake() {
    _time = static_cast<float>(engine::Time::GameTime());
    _position = Owner().Position();
    pickable_ = false;
    if (auto* trigger = Owner().GetComponent<engine::Collider2D>()) trigger->SetEnabled(false);
}

void GroundDrop::CanEat() {
    // Set before the trigger is enabled, since PickUp turns away whatever the trigger reports
    // while this is false.
    pickable_ = true;
    if (auto* trigger = Owner().GetComponent<engine::Collider2D>()) trigger->SetEnabled(true);
}

void GroundDrop::Start() {
    if (WorldNetwork::IsServer()) {
        Invoke("CanEat", kPickableAfter);
        Invoke("TimerDestroy", kLifetime);
    }
    if (WorldNetwork::IsClient()) Invoke("DrawName", 1);
    SpriteCulling::instance().RegisterObject(Owner());
}

void GroundDrop::TimerDestroy() { WorldNetwork::Get().Unspawn(Owner()); }

void GroundDrop::OnTriggerEnter2D(engine::Collider2D& other) { PickUp(other.Owner()); }

void GroundDrop::PickUp(engine::GameObject& other) {
    // A drop that is already destroyed gives nothing, so its content cannot be handed out a second
    // time.
    if (!pickable_ || IsDestroyed() || !other.CompareTag("Player") || !WorldNetwork::IsServer()) return;
    auto* taker = other.GetComponentInParent<LootTaker>();
    if (!taker || taker->LootTakerHealth() <= 0) return;
    if (GiveTo(*taker)) WorldNetwork::Get().Unspawn(Owner());
}

void GroundDrop::LateUpdate() {
    const float dt = static_cast<float>(engine::Time::GameTime()) - _time;
    // The offset is added to the recorded resting point, not to the current position, so it does
    // not build up over frames.
    Owner().SetPosition(_position + engine::Vector3{0, BounceOffset(dt), 0});
}

void GroundDrop::RegisterMethods() {
    // These names must match the strings that Start passes to Invoke.
    engine::MethodRegistry::Register<GroundDrop>()
        .Method("CanEat", &GroundDrop::CanEat)
        .Method("TimerDestroy", &GroundDrop::TimerDestroy)
        .Method("DrawName", &GroundDrop::DrawName);
}

}  // namespace zarvo
