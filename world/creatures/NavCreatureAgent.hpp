#pragma once
// The creature agent over the 2D navigation agent of the creature's object: what a
// creature asks of its movement, answered by the navigation mesh and crowd.
#include "world/creatures/CreatureAgent.hpp"

namespace zarvo {

class NavMeshAgent2D;

class NavCreatureAgent final : public CreatureAgent {
public:
    // The crowd halts its agent a little short of the target; a halted agent this close
    // has arrived (remaining distance 0), so that a walk always ends.
    static constexpr float kArrivalTolerance = 0.1f;

    explicit NavCreatureAgent(NavMeshAgent2D& agent) : agent_(&agent) {}

    float speed() const override;
    void setSpeed(float speed) override;
    float stoppingDistance() const override;
    void setStoppingDistance(float distance) override;
    void SetDestination(engine::Vector2 destination) override;
    void ResetPath() override;
    bool Warp(engine::Vector2 position) override;
    engine::Vector2 velocity() const override;
    void setVelocity(engine::Vector2 velocity) override;
    bool pathPending() const override;
    float remainingDistance() const override;
    void SetAgentEnabled(bool enabled) override;
    void SetObstacleAvoidance(ObstacleAvoidance quality) override;

private:
    NavMeshAgent2D* agent_;
};

}  // namespace zarvo
