// Map-server frame time against monsters: the field map simulated headless on one thread,
// without network, with 1,000 monsters (its own and more of its slime and wolf templates,
// with their navigation agents, aggro areas, skills, loot and respawn) against 200 scripted
// stand-ins for players that walk between waypoints on the navigation mesh and strike back
// at whatever attacks them. 30 frames per second for 60
// simulated seconds on a manual clock; each frame's wall time is measured.
//
// Prints the median, 99th percentile and longest frame (wall and CPU time), the cost per monster (median frame
// divided by the monster count) and what happened (hits, deaths, ground drops).
//
// Run (Release build):
//   cmake -S . -B build-rel -DCMAKE_BUILD_TYPE=Release -DZARVO_BENCH=ON && cmake --build build-rel -j6 --target
//   bench_world
//   ./build-rel/bench/bench_world [monsters=1000] [standins=200] [seconds=60]
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "BenchArgs.hpp"
#include "app/registration/ProcessComponents.hpp"
#include "engine/app/Application.hpp"
#include "engine/base/LogConsole.hpp"
#include "engine/core/SceneManager.hpp"
#include "engine/core/SceneReader.hpp"
#include "engine/physics2d/BoxCollider2D.hpp"
#include "engine/physics2d/Rigidbody2D.hpp"
#include "engine/random/Random.hpp"
#include "engine/reflect/MethodRegistry.hpp"
#include "engine/time/ManualClock.hpp"
#include "engine/time/Time.hpp"
#include "framework/logging/LogManager.hpp"
#include "world/creatures/Monster.hpp"
#include "world/drops/GroundDrop.hpp"
#include "world/items/ScriptableItem.hpp"
#include "world/navigation/NavMeshAgent2D.hpp"
#include "world/services/WorldRandom.hpp"
#include "world/skills/ScriptableSkill.hpp"

namespace {

using namespace zarvo;

int hits = 0;

// A player stand-in: walks between random waypoints of the map and, once a second, strikes
// back at the last creature that attacked it; it comes back to full health when it falls.
class ScriptedHunter : public Entity {
public:
    engine::Random* random = nullptr;
    float mapHalfSize = 100;
    double nextStrike = 0;

    EntityKind Kind() const override { return EntityKind::Player; }
    bool HasCastWeapon() const override { return true; }
    bool CanAttack(const Entity& e) const override { return &e != this && e.Kind() == EntityKind::Monster; }
    void OnAggro(Entity* attacker) override {
        if (attacker && CanAttack(*attacker)) setTarget(attacker);
    }

protected:
    std::string UpdateServer() override {
        if (health() <= 0) {
            Revive(1);
            setTarget(nullptr);
        }
        CreatureAgent* a = agent();
        if (a && a->remainingDistance() <= a->stoppingDistance())
            a->SetDestination({random->Range(-mapHalfSize, mapHalfSize), random->Range(-mapHalfSize, mapHalfSize)});
        Entity* t = target();
        if (t && t->health() > 0 && engine::Time::GameTime() >= nextStrike && ClosestDistance(*this, *t) <= 2) {
            DealDamageAt(*t, 25, 0, 0, 0, 0);
            ++hits;
            nextStrike = engine::Time::GameTime() + 1;
        }
        return std::string(kIdle);
    }
    void UpdateClient() override {}
};

}  // namespace

int main(int argc, char** argv) {
    const int monsters = bench::Arg(argc, argv, 1, 1000);
    const int standins = bench::Arg(argc, argv, 2, 200);
    const int seconds = bench::Arg(argc, argv, 3, 60);
    constexpr int kFps = 30;

    // The map's master connection goes nowhere: no master is needed here.
    engine::Application::SetCommandLine({"bench_world", "-batchmode", "-kelMasterPort", "1"});
    engine::Application::Reset();
    engine::ManualClock& clock = engine::Application::UseManualClock();
    engine::LogConsole::SetSink([](engine::LogSeverity, std::string_view) {});
    LogManager::Initialize({[](const QzLogger&, LogLevel, std::string_view) {}}, LogLevel::Warn);
    // The map also holds its network manager, room, portals, networked state and its
    // interface (idle here).
    RegisterProcessComponents();
    engine::MethodRegistry::Register<ScriptedHunter>().Inherit<Entity>();
    engine::Random random(20261227);
    WorldRandom::Install(&random);
    std::printf("templates: %zu skills, %zu items\n", ScriptableSkill::dict().Size(), ScriptableItem::dict().Size());

    std::string error;
    if (!engine::SceneManager::LoadScene("Field", &error)) {
        std::fprintf(stderr, "cannot load the field map: %s\n", error.c_str());
        return 1;
    }
    engine::Application::RunFrames(1, 1.0 / kFps);  // the map builds its navigation mesh
    // The map's own monsters, then more in a grid over the map, alternately slimes and
    // wolves; stand-ins among them.
    const float half = 95;
    const int placed = static_cast<int>(engine::SceneManager::FindObjectsOfType<Monster>().size());
    const int side = static_cast<int>(std::ceil(std::sqrt(monsters)));
    for (int i = placed; i < monsters; ++i) {
        const float x = -half + (i % side + 0.5f) * (2 * half / side);
        const float y = -half + (i / side + 0.5f) * (2 * half / side);
        if (!engine::SceneReader::Instantiate(i % 2 ? "Wolf" : "Slime", {x, y, 0}, error)) {
            std::fprintf(stderr, "cannot place a monster: %s\n", error.c_str());
            return 1;
        }
    }
    for (int i = 0; i < standins; ++i) {
        engine::GameObject& o = engine::GameObject::Create("Hunter " + std::to_string(i));
        o.SetTag("Player");
        o.SetPosition({random.Range(-half, half), random.Range(-half, half), 0});
        o.AddComponent<engine::Rigidbody2D>();
        auto& agent = o.AddComponent<NavMeshAgent2D>();
        agent.speed = 3;
        agent.quality = ObstacleAvoidanceType::LowQuality;  // as a walking player's agent
        o.AddComponent<engine::BoxCollider2D>().size = {0.8f, 1.2f};
        auto& hunter = o.AddComponent<ScriptedHunter>();
        hunter.random = &random;
        hunter.mapHalfSize = half;
        hunter._healthMax = {2000, 0};
        hunter._defense = {5, 0};
        hunter.setHealth(2000);
    }

    const double step = 1.0 / kFps;
    engine::Application::RunFrames(kFps, step);  // one warm-up second: starts, first contacts
    // The thread's CPU time beside the wall time: on a loaded machine the wall time also
    // holds the waits for a core.
    auto cpuMs = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
    };
    std::vector<double> frames, cpu;
    int deaths = 0, drops = 0;
    const int count = seconds * kFps;
    frames.reserve(static_cast<std::size_t>(count));
    for (int f = 0; f < count; ++f) {
        clock.Advance(step);
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = cpuMs();
        engine::Application::RunFrame();
        const auto end = std::chrono::steady_clock::now();
        frames.push_back(std::chrono::duration<double, std::milli>(end - start).count());
        cpu.push_back(cpuMs() - cpuStart);
        if (f % kFps == 0) {
            int dead = 0;
            for (Monster* m : engine::SceneManager::FindObjectsOfType<Monster>()) dead += m->state() == "DEAD";
            deaths = std::max(deaths, dead);
            drops = std::max(drops, static_cast<int>(engine::SceneManager::FindObjectsOfType<GroundDrop>().size()));
        }
    }
    std::vector<double> sorted = frames;
    std::sort(sorted.begin(), sorted.end());
    const double median = sorted[sorted.size() / 2];
    const double p99 = sorted[std::min(sorted.size() - 1, sorted.size() * 99 / 100)];
    std::sort(cpu.begin(), cpu.end());
    std::printf("bench_world: %d monsters, %d stand-ins, %d frames at %d fps (%d simulated s)\n", monsters, standins,
                count, kFps, seconds);
    std::printf("frame median %.3f ms, p99 %.3f ms, longest %.3f ms (CPU median %.3f ms, p99 %.3f ms)\n", median, p99,
                sorted.back(), cpu[cpu.size() / 2], cpu[std::min(cpu.size() - 1, cpu.size() * 99 / 100)]);
    std::printf("cost per monster %.2f us (median frame / monsters)\n", median * 1000 / monsters);
    std::printf("hits by stand-ins %d, most dead at once %d, most ground drops at once %d\n", hits, deaths, drops);
    engine::Application::Reset();
    return 0;
}
