// The culling box's check and one drawn frame (null back end) against the number of
// registered sprites, half of them in view.
#include <benchmark/benchmark.h>

#include "engine/app/Application.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/Graphics.hpp"
#include "engine/render/SpriteRenderer.hpp"
#include "presentation/RegisterPresentationComponents.hpp"
#include "presentation/culling/Ovra_CullingBox2D.hpp"

namespace {

// Holds the scene for one benchmark run. The engine's state is process-wide, so only one World may
// exist at a time: building or destroying another resets the engine under it.
struct World {
    // Points at a component attached to the camera object, so it must not be used after the engine
    // is reset.
    zarvo::Ovra_CullingBox2D* box = nullptr;

    explicit World(int sprites) {
        engine::Application::Reset();
        engine::Application::UseManualClock();
        zarvo::RegisterPresentationComponents();
        auto& root = engine::GameObject::Create("_World");
        auto& cam = engine::GameObject::Create("Main Camera");
        cam.SetTag("MainCamera");
        cam.SetPosition({0, 0, -10});
        cam.AddComponent<engine::Camera>();
        box = &cam.AddComponent<zarvo::Ovra_CullingBox2D>();
        box->m_parentRootTransform = &root;
        auto sprite = std::make_shared<engine::Sprite>(engine::Sprite{"s", "", 0, 0, 32, 32, {0.5f, 0.5f}, 32});
        // Odd indices shift x by 200: i = 0 lands at (-15, -8), i = 1 at (186, -7). All renderers
        // share one sprite.
        for (int i = 0; i < sprites; ++i) {
            auto& o = engine::GameObject::Create("S", &root);
            // Half inside the 10-unit view, half far outside it.
            o.SetPosition({static_cast<float>((i % 2 ? 200 : 0) + i % 30 - 15), static_cast<float>(i % 16 - 8), 0});
            o.AddComponent<engine::SpriteRenderer>().sprite = sprite;
        }
        // Runs before the timed loop, so the first frames' cost stays out of the figures.
        engine::Application::RunFrames(2, 0.05);
    }
    ~World() { engine::Application::Reset(); }
};

void CullingCheck(benchmark::State& state) {
    World world(static_cast<int>(state.range(0)));
    // Nothing moves between iterations, so each check meets the same positions.
    for (auto _ : state) world.box->UpdateCull();
    // Counts sprites, not calls: 10 iterations over 1000 sprites report 10000 items.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(CullingCheck)->Arg(100)->Arg(1000)->Arg(10000);

void DrawnFrame(benchmark::State& state) {
    World world(static_cast<int>(state.range(0)));
    for (auto _ : state) engine::Graphics::DrawFrame();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(DrawnFrame)->Arg(100)->Arg(1000)->Arg(10000);

}  // namespace

BENCHMARK_MAIN();
