#pragma once
// A creature agent that walks in a straight line at `speed` units per second toward its
// destination and stops within the stopping distance. For maps and tests without a
// navigation mesh; it knows no walls.
#include "engine/core/Component.hpp"
#include "world/creatures/CreatureAgent.hpp"

namespace zarvo {

class DirectAgent : public engine::Component, public CreatureAgent {
public:
    float speed_ = 3.5f;
    float stoppingDistance_ = 0;

    float speed() const override { return speed_; }
    void setSpeed(float speed) override { speed_ = speed; }
    float stoppingDistance() const override { return stoppingDistance_; }
    void setStoppingDistance(float distance) override { stoppingDistance_ = distance; }
    void SetDestination(engine::Vector2 destination) override;
    void ResetPath() override;
    bool Warp(engine::Vector2 position) override;
    engine::Vector2 velocity() const override { return velocity_; }
    void setVelocity(engine::Vector2 velocity) override;
    bool pathPending() const override { return false; }
    float remainingDistance() const override;
    void SetAgentEnabled(bool enabled) override { agentEnabled_ = enabled; }
    void SetObstacleAvoidance(ObstacleAvoidance) override {}

protected:
    void Update() override;

private:
    engine::Vector2 destination_;
    engine::Vector2 velocity_;
    bool hasPath_ = false;
    engine::Vector2 driven_;  // the velocity set by setVelocity, kept until a path or a reset
    bool agentEnabled_ = true;
};

}  // namespace zarvo
