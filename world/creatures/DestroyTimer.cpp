/*
 * Schedule attaches a timer with an absolute deadline, and Update destroys the object on the first
 * frame at or past it.
 */
#include "world/creatures/DestroyTimer.hpp"

#include "engine/time/Time.hpp"

namespace zarvo {

void DestroyTimer::Schedule(engine::GameObject& object, double seconds) {
    object.AddComponent<DestroyTimer>().destroyAt = engine::Time::GameTime() + seconds;
}

void DestroyTimer::Update() {
    if (engine::Time::GameTime() >= destroyAt) engine::Destroy(Owner());
}

}  // namespace zarvo
