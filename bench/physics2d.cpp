// One 2D physics step of a busy field map: monsters with a body, a solid collider and a
// wide aggro trigger, players walking among them, coins lying about; every body moves
// each step and every trigger pair is reported to a listener. Aggro areas are on a layer
// that ignores itself, as content sets them (two areas have nothing to report).
//
//   bench_physics2d [Google Benchmark flags]
//
// BM_PhysicsStep/<monsters>/<players>: one 0.02 s step, trigger reports included.
// BM_OverlapCircle: one skill-area query of radius 3 among them.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/app/Application.hpp"
#include "engine/physics2d/BoxCollider2D.hpp"
#include "engine/physics2d/CircleCollider2D.hpp"
#include "engine/physics2d/ITriggerListener2D.hpp"
#include "engine/physics2d/Physics2D.hpp"
#include "engine/physics2d/Rigidbody2D.hpp"
#include "engine/random/Random.hpp"

namespace {

using engine::GameObject;
using engine::Vector2;

constexpr float kSide = 120;
constexpr int kAggroLayer = 8;

// Enter, stay and exit reports add to the same count, so a pair that stays in contact keeps adding
// to it with each stay report. Coins carry no Counter, so a coin's contact is counted only on the
// creature's side.
class Counter : public engine::Component, public engine::ITriggerListener2D {
public:
    long long reports = 0;
    void OnTriggerEnter2D(engine::Collider2D&) override { ++reports; }
    void OnTriggerStay2D(engine::Collider2D&) override { ++reports; }
    void OnTriggerExit2D(engine::Collider2D&) override { ++reports; }
};

// The body belongs to its GameObject; the pointer is good only until the next Application::Reset.
struct Walker {
    engine::Rigidbody2D* body;
    Vector2 velocity;
};

struct Field {
    std::vector<Walker> walkers;
    std::vector<Counter*> counters;

    // Objects live in the engine's global state, so only one Field can exist at a time: building a
    // second one resets the application under the first. The fixed seed gives the same layout for
    // the same arguments.
    Field(int monsters, int players) {
        engine::Application::Reset();
        engine::Physics2D::IgnoreLayerCollision(kAggroLayer, kAggroLayer);
        engine::Random random(3);
        auto creature = [&](const char* name, float speed, bool aggro) {
            auto& o = GameObject::Create(name);
            o.SetPosition({random.Range(0.0f, kSide), random.Range(0.0f, kSide), 0});
            auto& body = o.AddComponent<engine::Rigidbody2D>();
            o.AddComponent<engine::CircleCollider2D>().radius = 0.4f;
            counters.push_back(&o.AddComponent<Counter>());
            if (aggro) {
                // The area is a child object because the layer is set per object: the creature's
                // solid collider keeps its own layer while the trigger gets kAggroLayer.
                auto& area = GameObject::Create("AggroArea", &o);
                area.SetLayer(kAggroLayer);
                auto& circle = area.AddComponent<engine::CircleCollider2D>();
                circle.radius = 3;
                circle.isTrigger = true;
                counters.push_back(&area.AddComponent<Counter>());
            }
            // The random vector lies inside the unit circle, so `speed` is an upper limit and
            // walkers differ in pace.
            walkers.push_back({&body, random.InsideUnitCircle() * speed});
        };
        for (int i = 0; i < monsters; ++i) creature("Monster", 1.5f, true);
        for (int i = 0; i < players; ++i) creature("Player", 3.5f, false);
        for (int i = 0; i < 200; ++i) {
            auto& coin = GameObject::Create("Coin");
            coin.SetPosition({random.Range(0.0f, kSide), random.Range(0.0f, kSide), 0});
            auto& box = coin.AddComponent<engine::BoxCollider2D>();
            box.size = {0.5f, 0.5f};
            box.isTrigger = true;
        }
    }
    ~Field() { engine::Application::Reset(); }

    // A walker past an edge is still sent to that point and only its velocity turns. At x = 119.99
    // with 3.5 units/s and dt 0.02 it goes to 120.06, and the next step brings it back to 119.99.
    void Move(float dt) {
        for (auto& w : walkers) {
            Vector2 p = w.body->Position() + w.velocity * dt;
            if (p.x < 0 || p.x > kSide) w.velocity.x = -w.velocity.x;
            if (p.y < 0 || p.y > kSide) w.velocity.y = -w.velocity.y;
            w.body->MovePosition(p);
        }
    }
    long long Reports() const {
        long long n = 0;
        for (auto* c : counters) n += c->reports;
        return n;
    }
};

void BM_PhysicsStep(benchmark::State& state) {
    Field field(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    // Ten untimed steps let the overlaps of the random placement report their enters before the
    // measurement.
    for (int i = 0; i < 10; ++i) {
        field.Move(0.02f);
        engine::Physics2D::Simulate(0.02f);
    }
    // The counters run from construction, so the warm-up's reports are subtracted.
    const long long before = field.Reports();
    for (auto _ : state) {
        field.Move(0.02f);
        engine::Physics2D::Simulate(0.02f);
    }
    state.counters["reports/step"] = static_cast<double>(field.Reports() - before) / state.iterations();
}
// The first case has 1200 walkers and 2200 counters, as each monster has two.
BENCHMARK(BM_PhysicsStep)->Args({1000, 200})->Args({300, 50})->Unit(benchmark::kMillisecond);

void BM_OverlapCircle(benchmark::State& state) {
    Field field(1000, 200);
    // Move is never called here, so the walkers get no new targets between queries.
    engine::Physics2D::Simulate(0.02f);
    engine::Random random(5);
    std::size_t found = 0;
    for (auto _ : state) {
        const Vector2 at{random.Range(0.0f, kSide), random.Range(0.0f, kSide)};
        found += engine::Physics2D::OverlapCircleAll(at, 3).size();
    }
    state.counters["hits/query"] = static_cast<double>(found) / state.iterations();
}
BENCHMARK(BM_OverlapCircle)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
