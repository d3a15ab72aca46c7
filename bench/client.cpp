// The window client's frame: the field's ground, follow camera and culling box in a real
// window (the SDL back end; run it under Xvfb with SDL_RENDER_DRIVER=software) with the
// sample templates' copies as a client holds them: 50 monsters (slimes and wolves) and 10
// other players (the three classes) in view, with their sprites, animators, labels and
// views, walking about the camera's target. The copies are made and moved here, as the
// client's network layer would make and move them (no map server runs: the figure is the
// client's own cost of updating and drawing its world).
//
// Every frame runs the whole loop on the real clock with no frame-rate cap, in a window of
// 1280 × 720 pixels. Printed: the
// frames, the median and 99th percentile frame, the longest, and the resident set size
// at the end.
//
// Run (Release build):
//   cmake -S . -B build-rel -DCMAKE_BUILD_TYPE=Release -DZARVO_BENCH=ON && cmake --build build-rel -j4 --target
//   bench_client
//   SDL_RENDER_DRIVER=software xvfb-run -a -s "-screen 0 1280x720x24" ./build-rel/bench/bench_client [seconds=60]
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "BenchArgs.hpp"
#include "HeadlessProcess.hpp"
#include "engine/app/Application.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/SceneReader.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/Graphics.hpp"
#include "engine/render/Tilemap.hpp"
#include "player/Player.hpp"
#include "presentation/camera/CameraMMO2D.hpp"
#include "presentation/culling/Ovra_CullingBox2D.hpp"
#include "world/creatures/Entity.hpp"
#include "world/services/WorldNetwork.hpp"

namespace {

using namespace zarvo;

// The client's side of the world, without a layer below it.
struct ClientSide final : IWorldNetwork {
    bool IsServer() const override { return false; }
    bool IsClient() const override { return true; }
    std::optional<std::size_t> ObserverCount(const engine::GameObject&) const override { return std::nullopt; }
    std::uint32_t NetId(const engine::GameObject&) const override { return 0; }
    engine::GameObject* FindObject(std::uint32_t) const override { return nullptr; }
    void SendClientCall(const engine::GameObject&, const ClientCallInfo&, std::vector<std::uint8_t>) override {}
    void Spawn(engine::GameObject&) override {}
    void Unspawn(engine::GameObject& object) override { engine::Destroy(object); }
    void ListChanged(const engine::Component&, std::uint32_t, SyncListOp, std::size_t) override {}
};

long ResidentKilobytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return 0;
}

struct Walker {
    engine::GameObject* object;
    engine::Vector2 home;
    float phase;
};

}  // namespace

int main(int argc, char** argv) {
    const double seconds = bench::Arg(argc, argv, 1, 60);
    // No desktop services: a measured client has no session bus to talk to (and the bus
    // library's buffers would count as leaks in the sanitizer build).
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent", 0);
    // Without a display (the smoke case) SDL's dummy driver stands in for the window.
    if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "dummy", 0);
    bench::StartHeadlessProcess({"bench_client"});  // no -batchmode: the window opens
    if (!engine::Graphics::HasWindow()) {
        std::fprintf(stderr, "no window: run under Xvfb\n");
        return 1;
    }
    ClientSide side;
    WorldNetwork::Install(&side);

    engine::GameObject& cam = engine::GameObject::Create("Main Camera");
    cam.SetTag("MainCamera");
    cam.SetPosition({0, 0, -10});
    cam.AddComponent<engine::Camera>().orthographicSize = 7;
    engine::GameObject& ground = engine::GameObject::Create("Ground");
    ground.AddComponent<engine::Tilemap>().LoadFromContent("tilemaps/Field.json");
    auto& box = cam.AddComponent<Ovra_CullingBox2D>();
    box.m_parentRootTransform = &ground;
    box.m_tagsToCull = {"Monster", "Player", "Npc", "Pet"};
    box.m_layerMask = -1;
    box.m_size = 7;
    auto& follow = cam.AddComponent<CameraMMO2D>();

    std::vector<Walker> walkers;
    const auto place = [&](const char* name, int i, int count, float radius) {
        std::string error;
        const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(count);
        const engine::Vector2 home{radius * 1.6f * std::cos(a), radius * std::sin(a)};
        engine::GameObject* o = engine::SceneReader::Instantiate(name, {home.x, home.y, 0}, error);
        if (!o) {
            std::fprintf(stderr, "%s\n", error.c_str());
            std::exit(1);
        }
        walkers.push_back({o, home, a});
    };
    for (int i = 0; i < 50; ++i) place(i % 5 == 4 ? "Wolf" : "Slime", i, 50, 2 + static_cast<float>(i % 5));
    const char* classes[] = {"Warrior", "Archer", "Magician"};
    for (int i = 0; i < 10; ++i) place(classes[i % 3], i, 10, 1.5f);
    follow.SetTarget(walkers.back().object);

    engine::Application::SetTargetFrameRate(0);
    for (int i = 0; i < 30; ++i) engine::Application::RunFrame();  // warm-up: textures, fonts
    std::vector<double> frames;
    const auto start = std::chrono::steady_clock::now();
    double elapsed = 0;
    while (elapsed < seconds) {
        const float t = static_cast<float>(elapsed);
        for (Walker& w : walkers) {
            const float a = w.phase + t * 0.5f;
            w.object->SetPosition({w.home.x + 0.8f * std::cos(a), w.home.y + 0.8f * std::sin(a), 0});
        }
        const auto before = std::chrono::steady_clock::now();
        engine::Application::RunFrame();
        const auto after = std::chrono::steady_clock::now();
        frames.push_back(std::chrono::duration<double, std::milli>(after - before).count());
        elapsed = std::chrono::duration<double>(after - start).count();
    }
    std::sort(frames.begin(), frames.end());
    const auto at = [&](double q) { return frames[static_cast<std::size_t>(q * static_cast<double>(frames.size() - 1))]; };
    std::printf("bench_client: %zu frames in %.0f s, median %.2f ms, p99 %.2f ms, longest %.2f ms, RSS %.1f MB\n",
                frames.size(), elapsed, at(0.5), at(0.99), frames.back(), static_cast<double>(ResidentKilobytes()) / 1024);
    WorldNetwork::Install(nullptr);
    return 0;
}
