/*
 * Passes a creature's movement requests on to its 2D navigation agent, mostly one to one. It adds
 * a tolerant arrival test, skips needless enable calls and narrows the avoidance setting. The
 * agent is held by plain pointer and not owned, so it must outlive this object.
 */
#include "world/creatures/NavCreatureAgent.hpp"

#include "world/navigation/NavMeshAgent2D.hpp"

namespace zarvo {

float NavCreatureAgent::speed() const { return agent_->speed; }
void NavCreatureAgent::setSpeed(float speed) { agent_->speed = speed; }
float NavCreatureAgent::stoppingDistance() const { return agent_->stoppingDistance; }
void NavCreatureAgent::setStoppingDistance(float distance) { agent_->stoppingDistance = distance; }
void NavCreatureAgent::SetDestination(engine::Vector2 destination) { agent_->SetDestination(destination); }
void NavCreatureAgent::ResetPath() { agent_->ResetPath(); }
bool NavCreatureAgent::Warp(engine::Vector2 position) { return agent_->Warp(position); }
engine::Vector2 NavCreatureAgent::velocity() const { return agent_->velocity(); }
void NavCreatureAgent::setVelocity(engine::Vector2 velocity) { agent_->SetVelocity(velocity); }
bool NavCreatureAgent::pathPending() const { return agent_->pathPending(); }
float NavCreatureAgent::remainingDistance() const {
    const float remaining = agent_->remainingDistance();
    // A pending path is excluded because an agent that still stands while its new path is worked
    // out would seem to have arrived.
    const bool halted = agent_->velocity() == engine::Vector2{} && !agent_->pathPending();
    // Halted with a stopping distance of 4, a remaining 4.05 reads as 0, while 4.2 is returned
    // unchanged.
    return halted && remaining <= agent_->stoppingDistance + kArrivalTolerance ? 0.0f : remaining;
}

void NavCreatureAgent::SetAgentEnabled(bool enabled) {
    // Creatures may ask for this on every update, so only a change reaches the agent.
    if (agent_->Enabled() != enabled) agent_->SetEnabled(enabled);
}

void NavCreatureAgent::SetObstacleAvoidance(ObstacleAvoidance quality) {
    agent_->quality = quality == ObstacleAvoidance::None ? ObstacleAvoidanceType::NoObstacleAvoidance
                                                         : ObstacleAvoidanceType::LowQuality;
}

}  // namespace zarvo
