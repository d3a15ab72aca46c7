// Whole frames of a map whose creatures walk through NavMeshAgent2D: the crowd step, each
// agent's per-frame copy and stuck test, and creatures picking new destinations, at 30
// frames per second on the manual clock (only the frame's own work is timed).
//
//   bench_world_navigation [Google Benchmark flags]
//
// BM_AgentFrames/<creatures>/<walking %>: one frame.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/app/Application.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/navigation/NavMesh.hpp"
#include "engine/navigation/Navigation.hpp"
#include "engine/random/Random.hpp"
#include "world/navigation/NavMeshAgent2D.hpp"

namespace {

using engine::Vector2;

constexpr float kSide = 120;

// Walks to random points of the field, a new one on arrival, as a roaming monster does.
class Roamer : public engine::Component {
public:
    zarvo::NavMeshAgent2D* agent = nullptr;
    engine::Random* random = nullptr;

protected:
    void Update() override {
        if (!agent->pathPending() && agent->remainingDistance() <= agent->stoppingDistance + 0.1f)
            agent->SetDestination({random->Range(2.0f, kSide - 2), random->Range(2.0f, kSide - 2)});
    }
};

void BM_AgentFrames(benchmark::State& state) {
    engine::Application::Reset();
    engine::Application::UseManualClock();
    engine::NavMeshSource source;
    source.AddWalkableBox({0, 0}, {kSide, kSide});
    source.AddBlockedBox({0, 58}, {50, 62});
    source.AddBlockedBox({56, 58}, {kSide, 62});
    engine::Navigation::SetMesh(std::shared_ptr<engine::NavMesh>(engine::NavMesh::Build(source)));
    engine::Random random(11);
    const int count = static_cast<int>(state.range(0));
    const int walking = count * static_cast<int>(state.range(1)) / 100;
    for (int i = 0; i < count; ++i) {
        auto& o = engine::GameObject::Create("Monster");
        Vector2 at{random.Range(2.0f, kSide - 2), random.Range(2.0f, kSide - 2)};
        if (at.y > 56 && at.y < 64) at.y = 50;
        o.SetPosition({at.x, at.y, 0});
        auto& agent = o.AddComponent<zarvo::NavMeshAgent2D>();
        agent.stoppingDistance = 0.5f;
        agent.quality = zarvo::ObstacleAvoidanceType::LowQuality;
        if (i < walking) {
            auto& roamer = o.AddComponent<Roamer>();
            roamer.agent = &agent;
            roamer.random = &random;
        }
    }
    engine::Application::RunFrames(30, 1.0 / 30);
    for (auto _ : state) engine::Application::RunFrames(1, 1.0 / 30);
    state.counters["us/creature"] = benchmark::Counter(static_cast<double>(count) * state.iterations(),
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    engine::Application::Reset();
    engine::Navigation::SetMesh(nullptr);
}
BENCHMARK(BM_AgentFrames)->Args({1000, 20})->Args({1000, 100})->Args({1200, 20})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
