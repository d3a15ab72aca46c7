#pragma once
// Stand-ins for a client's view of the world in tests without a network layer:
//   ClientWorldNetwork  a client side (or a server side with `client` false) whose objects
//                       have the network ids the test gives them (0 for the others)
//   SettableAgent       a creature's movement agent reporting the speed and velocity the
//                       test sets, going nowhere
#include <map>
#include <optional>
#include <vector>

#include "engine/core/GameObject.hpp"
#include "world/creatures/CreatureAgent.hpp"
#include "world/services/WorldNetwork.hpp"

namespace zarvo::test {

struct ClientWorldNetwork final : IWorldNetwork {
    bool client = true;
    std::map<const engine::GameObject*, std::uint32_t> ids;

    bool IsServer() const override { return !client; }
    bool IsClient() const override { return client; }
    std::optional<std::size_t> ObserverCount(const engine::GameObject&) const override { return std::nullopt; }
    std::uint32_t NetId(const engine::GameObject& o) const override {
        const auto it = ids.find(&o);
        return it == ids.end() ? 0 : it->second;
    }
    engine::GameObject* FindObject(std::uint32_t id) const override {
        for (const auto& [o, i] : ids)
            if (i == id) return const_cast<engine::GameObject*>(o);
        return nullptr;
    }
    void SendClientCall(const engine::GameObject&, const ClientCallInfo&, std::vector<std::uint8_t>) override {}
    void Spawn(engine::GameObject&) override {}
    void Unspawn(engine::GameObject& object) override { engine::Destroy(object); }
    void ListChanged(const engine::Component&, std::uint32_t, SyncListOp, std::size_t) override {}
};

class SettableAgent : public engine::Component, public CreatureAgent {
public:
    float speed_ = 3.5f;
    engine::Vector2 velocity_;

    float speed() const override { return speed_; }
    void setSpeed(float s) override { speed_ = s; }
    float stoppingDistance() const override { return 0; }
    void setStoppingDistance(float) override {}
    void SetDestination(engine::Vector2) override {}
    void ResetPath() override {}
    bool Warp(engine::Vector2) override { return true; }
    engine::Vector2 velocity() const override { return velocity_; }
    void setVelocity(engine::Vector2 v) override { velocity_ = v; }
    bool pathPending() const override { return false; }
    float remainingDistance() const override { return 0; }
    void SetAgentEnabled(bool) override {}
    void SetObstacleAvoidance(ObstacleAvoidance) override {}
};

}  // namespace zarvo::test
