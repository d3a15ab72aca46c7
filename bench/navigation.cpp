// Path queries and crowd steps on a field-sized navigation mesh: 120 x 120 units with a
// ring of walls, rock clusters and a river with two fords, built as a map server builds it.
//
//   bench_navigation [Google Benchmark flags]
//
// BM_PathQuery: one path between two seeded random points of the field.
// BM_CrowdUpdate/<agents>/<avoidance>/<walking %>: one 30 Hz crowd step with that share of
// the agents walking to random destinations (a new one on arrival) and the rest standing;
// avoidance 0 is none (as idle monsters have), 1 low (as moving monsters have).
// BM_MeshBuild: the whole build of the field's mesh.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/navigation/NavCrowd.hpp"
#include "engine/navigation/NavMesh.hpp"
#include "engine/random/Random.hpp"

namespace {

using engine::NavAgentParams;
using engine::NavAvoidance;
using engine::NavCrowd;
using engine::NavMesh;
using engine::NavMeshSource;
using engine::Vector3;

constexpr float kSide = 120;

NavMeshSource FieldSource() {
    NavMeshSource s;
    s.AddWalkableBox({0, 0}, {kSide, kSide});
    // A river across the middle with two fords.
    s.AddBlockedBox({0, 58}, {30, 62});
    s.AddBlockedBox({34, 58}, {86, 62});
    s.AddBlockedBox({90, 58}, {kSide, 62});
    // Walled camps.
    for (float x : {15.0f, 55.0f, 95.0f}) {
        s.AddBlockedBox({x, 20}, {x + 10, 21});
        s.AddBlockedBox({x, 20}, {x + 1, 35});
        s.AddBlockedBox({x + 9, 20}, {x + 10, 35});
    }
    // Rocks and trees.
    engine::Random random(7);
    for (int i = 0; i < 60; ++i) {
        const float x = random.Range(5.0f, kSide - 5), y = random.Range(65.0f, kSide - 5);
        if (i % 2)
            s.AddBlockedCircle({x, y}, random.Range(0.5f, 2.0f));
        else
            s.AddBlockedBox({x, y}, {x + random.Range(1.0f, 4.0f), y + random.Range(1.0f, 4.0f)});
    }
    return s;
}

NavMesh& Field() {
    static std::unique_ptr<NavMesh> mesh = NavMesh::Build(FieldSource());
    return *mesh;
}

Vector3 RandomPoint(NavMesh& mesh, engine::Random& random) {
    for (;;) {
        const Vector3 p{random.Range(1.0f, kSide - 1), 0, random.Range(1.0f, kSide - 1)};
        if (auto on = mesh.SamplePosition(p, 0.5f)) return *on;
    }
}

void BM_MeshBuild(benchmark::State& state) {
    const NavMeshSource source = FieldSource();
    int polygons = 0;
    for (auto _ : state) {
        auto mesh = NavMesh::Build(source);
        polygons = mesh->PolygonCount();
        benchmark::DoNotOptimize(mesh);
    }
    state.counters["polygons"] = polygons;
}
BENCHMARK(BM_MeshBuild)->Unit(benchmark::kMillisecond);

void BM_PathQuery(benchmark::State& state) {
    NavMesh& mesh = Field();
    engine::Random random(42);
    std::vector<std::pair<Vector3, Vector3>> pairs;
    for (int i = 0; i < 1024; ++i) pairs.push_back({RandomPoint(mesh, random), RandomPoint(mesh, random)});
    std::size_t i = 0, corners = 0;
    for (auto _ : state) {
        const auto& [from, to] = pairs[i++ % pairs.size()];
        auto path = mesh.CalculatePath(from, to);
        corners += path.corners.size();
        benchmark::DoNotOptimize(path);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["corners/path"] = static_cast<double>(corners) / state.iterations();
}
BENCHMARK(BM_PathQuery)->Unit(benchmark::kMicrosecond);

void BM_CrowdUpdate(benchmark::State& state) {
    NavMesh& mesh = Field();
    const int count = static_cast<int>(state.range(0));
    NavAgentParams params;
    params.avoidance = static_cast<NavAvoidance>(state.range(1));
    params.stoppingDistance = 0.5f;
    NavCrowd crowd(mesh, 256);
    engine::Random random(1);
    std::vector<NavCrowd::Handle> agents;
    const int walking = count * static_cast<int>(state.range(2)) / 100;
    for (int i = 0; i < count; ++i) {
        agents.push_back(crowd.Add(RandomPoint(mesh, random), params));
        if (i < walking) crowd.SetDestination(agents.back(), RandomPoint(mesh, random));
    }
    constexpr float kFrame = 1.0f / 30;
    for (int i = 0; i < 30; ++i) crowd.Update(kFrame);  // paths planned, agents under way
    for (auto _ : state) {
        crowd.Update(kFrame);
        state.PauseTiming();
        for (int i = 0; i < walking; ++i)
            if (!crowd.PathPending(agents[i]) && crowd.RemainingDistance(agents[i]) <= 0.5f)
                crowd.SetDestination(agents[i], RandomPoint(mesh, random));
        state.ResumeTiming();
    }
    state.counters["agents"] = count;
    state.counters["us/agent"] = benchmark::Counter(static_cast<double>(count) * state.iterations(),
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CrowdUpdate)
    ->Args({1000, 0, 0})
    ->Args({1000, 0, 100})
    ->Args({1000, 1, 100})
    ->Args({1000, 1, 20})
    ->Args({1200, 1, 20})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
