// A map scene read from content: the field tables of the colliders, bodies and navigation
// components, the mesh built from the scene's walls, and a creature that walks on it and
// meets a trigger on the way.
#include <gtest/gtest.h>

#include <string>

#include "engine/RegisterComponentTypes.hpp"
#include "engine/app/Application.hpp"
#include "engine/core/SceneManager.hpp"
#include "engine/navigation/NavMesh.hpp"
#include "engine/navigation/Navigation.hpp"
#include "engine/physics2d/BoxCollider2D.hpp"
#include "engine/physics2d/CircleCollider2D.hpp"
#include "engine/physics2d/ITriggerListener2D.hpp"
#include "engine/physics2d/Rigidbody2D.hpp"
#include "engine/reflect/ComponentRegistry.hpp"
#include "engine/time/ManualClock.hpp"
#include "world/RegisterWorldComponents.hpp"
#include "world/navigation/NavMeshAgent2D.hpp"
#include "world/navigation/NavMeshObstacle2D.hpp"
#include "world/navigation/NavMeshSurface2D.hpp"

namespace zarvo {
namespace {

// Counts entries into its object's trigger. It is registered under a name of its own so that the
// scene text can ask for it like any other component.
class Pickup : public engine::Component, public engine::ITriggerListener2D {
public:
    int entered = 0;
    void OnTriggerEnter2D(engine::Collider2D&) override { ++entered; }
};

TEST(MapScene, ReadsTheFieldsBuildsTheMeshAndWalksThroughATrigger) {
    engine::Application::Reset();
    // With the manual clock, time moves only by the step given to RunFrames, so the walk takes the
    // same course on every run.
    engine::Application::UseManualClock();
    // Component types are found by name while the scene text is read, so all registrations come
    // before the load.
    engine::RegisterComponentTypes();
    RegisterWorldComponents();
    engine::ComponentRegistry::Register<Pickup>("TestPickup");
    // The wall is centred on (10, 8) with size 4 by 16, covering x 8 to 12 and y 0 to 16. On a 20
    // by 20 map this leaves a way round only above it. The coin sits on the spot the monster is
    // later sent to.
    const char* scene = R"({"objects": [
      {"name": "Navigation", "components": [{"type": "NavMeshSurface2D", "fields": {
          "walkableMin": [0, 0], "walkableMax": [20, 20], "cellSize": 0.25, "agentRadius": 0.4}}]},
      {"name": "Wall", "position": [10, 8], "components": [{"type": "BoxCollider2D", "fields": {"size": [4, 16]}}]},
      {"name": "Coin", "position": [16, 4], "components": [
          {"type": "BoxCollider2D", "fields": {"size": [1, 1], "isTrigger": true}}, {"type": "TestPickup"}]},
      {"name": "Crate", "position": [3, 15], "components": [{"type": "NavMeshObstacle2D", "fields": {
          "shape": 0, "size": [2, 2], "carve": true}}]},
      {"name": "Monster", "position": [4, 4], "components": [
          {"type": "Rigidbody2D", "fields": {"bodyType": 0}},
          {"type": "CircleCollider2D", "fields": {"radius": 0.4, "offset": [0, 0.1]}},
          {"type": "NavMeshAgent2D", "fields": {"speed": 5, "stoppingDistance": 0.2, "quality": 1,
              "acceleration": 20, "radius": 0.4, "priority": 30, "autoBraking": false}}]}]})";
    std::string error;
    ASSERT_TRUE(engine::SceneManager::LoadSceneFromText("Field", scene, &error)) << error;
    engine::Application::RunFrames(1, 1.0 / 30);

    auto* surface = engine::SceneManager::FindObjectOfType<NavMeshSurface2D>();
    ASSERT_NE(surface, nullptr);
    ASSERT_NE(surface->Mesh(), nullptr);
    EXPECT_EQ(engine::Navigation::Mesh(), surface->Mesh());
    // Map y becomes z on the mesh, so this is the middle of the wall. The nearest open ground is
    // at least 2 units away, beyond the search distance of 1.
    EXPECT_FALSE(surface->Mesh()->SamplePosition({10, 0, 8}, 1.0f)) << "the wall is cut out";

    auto* agent = engine::SceneManager::FindObjectOfType<NavMeshAgent2D>();
    ASSERT_NE(agent, nullptr);
    EXPECT_EQ(agent->speed, 5);
    EXPECT_EQ(agent->quality, ObstacleAvoidanceType::LowQuality);
    EXPECT_EQ(agent->priority, 30);
    EXPECT_FALSE(agent->autoBraking);
    // The agent finds the body and collider on its own object; the scene text does not link them.
    EXPECT_NE(agent->rigidbody2D, nullptr);
    EXPECT_NE(agent->collider2D, nullptr);
    EXPECT_EQ(engine::SceneManager::FindObjectOfType<NavMeshObstacle2D>()->shape(), 1);

    ASSERT_TRUE(agent->SetDestination({16, 4}));
    // The way round the wall is about 31 units. At speed 5 that takes a little over 6 seconds, so
    // 8 seconds leave room for speeding up and turning.
    engine::Application::RunFrames(8 * 30, 1.0 / 30);
    // The stopping distance is 0.2, so the agent may halt short of the target; 0.3 allows for
    // that.
    EXPECT_LT((agent->Owner().Position().XY() - engine::Vector2{16, 4}).Magnitude(), 0.3f);
    // Exactly one entry: staying inside the trigger after arrival must not count again.
    EXPECT_EQ(engine::SceneManager::FindObjectOfType<Pickup>()->entered, 1);

    engine::Application::Reset();
    EXPECT_EQ(engine::Navigation::Mesh(), nullptr) << "the mesh goes with its scene";
}

}  // namespace
}  // namespace zarvo
