#pragma once
// What a creature asks of its movement: the navigation agent's destination, speed,
// stopping distance, path state, velocity (units per second), warp, and its switches. The
// navigation layer's agent implements it; DirectAgent is the straight-line stand-in for
// maps without a navigation mesh. A creature finds it among its object's components.
#include "engine/base/Vector2.hpp"

namespace zarvo {

enum class ObstacleAvoidance { None, LowQuality };

class CreatureAgent {
public:
    virtual ~CreatureAgent() = default;
    virtual float speed() const = 0;
    virtual void setSpeed(float speed) = 0;
    virtual float stoppingDistance() const = 0;
    virtual void setStoppingDistance(float distance) = 0;
    virtual void SetDestination(engine::Vector2 destination) = 0;
    virtual void ResetPath() = 0;
    // False (position unchanged) when the point cannot be reached.
    virtual bool Warp(engine::Vector2 position) = 0;
    virtual engine::Vector2 velocity() const = 0;
    // Moves at this velocity (units per second) while no path is set; a new destination or
    // ResetPath stops it.
    virtual void setVelocity(engine::Vector2 velocity) = 0;
    virtual bool pathPending() const = 0;
    virtual float remainingDistance() const = 0;
    virtual void SetAgentEnabled(bool enabled) = 0;
    virtual void SetObstacleAvoidance(ObstacleAvoidance quality) = 0;
};

}  // namespace zarvo
