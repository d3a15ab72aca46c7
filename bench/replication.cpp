// Map-server replication under load: the field map with 1,000 monsters served headless by
// its own network manager on a loopback UDP port, against headless client connections on
// another thread. Each client is ready at once, gets the stand-in player object, and walks
// it through the monsters with scripted moves (CmdMoveTo ten times a second at 3 units/s,
// bouncing inside the monsters' square); it sees what its proximity lets it see.
//
// The server runs at 30 frames per second on the real clock. For 50, 100 and 200 clients it
// measures, after a warm-up, the server's frames (median, 99th percentile, longest), the
// bytes each client received per second (median and maximum, frame headers included) and
// the creatures in each client's view (mean), then the frame cost per observing client, and
// below each step where those bytes went (message kinds, the wire, components, fields). The
// frames' CPU time on the server's thread stands beside their wall time: on a loaded
// machine the wall time also holds the waits for a core.
//
// Run (Release build):
//   cmake -S . -B build-rel -DCMAKE_BUILD_TYPE=Release -DZARVO_BENCH=ON && cmake --build build-rel -j6 --target
//   bench_replication
//   ./build-rel/bench/bench_replication [monsters=1000] [seconds=10] [clients=50,100,200]
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "BenchArgs.hpp"
#include "HeadlessProcess.hpp"
#include "engine/app/Application.hpp"
#include "engine/core/SceneManager.hpp"
#include "engine/core/SceneReader.hpp"
#include "engine/net/NetworkClient.hpp"
#include "engine/net/NetworkReader.hpp"
#include "engine/net/NetworkWriter.hpp"
#include "engine/random/Random.hpp"
#include "world/creatures/Monster.hpp"
#include "world/services/WorldRandom.hpp"
#include "zones/mapserver/GameMapNetworkManager.hpp"
#include "zones/mapserver/GameMapRoom.hpp"
#include "zones/mapserver/StandInMover.hpp"
#include "zones/mapserver/TrafficReport.hpp"

namespace {

using namespace zarvo;
using Clock = std::chrono::steady_clock;

constexpr int kFps = 30;
constexpr float kHalf = 40;  // the monsters' square: about 50 in a view of radius 10

// One headless client on the client thread.
struct Bot {
    engine::net::NetworkClient net;
    std::uint32_t player = 0;
    std::set<std::uint32_t> inView;  // creatures
    std::atomic<std::uint64_t> bytes{0};
    std::atomic<int> creatures{0};
    float x = 0, y = 0, dx = 0, dy = 0;
};

class Swarm {
public:
    explicit Swarm(std::uint16_t port) : port_(port), thread_([this] { Run(); }) {}
    ~Swarm() {
        stop_ = true;
        thread_.join();
    }
    void Want(int count) { wanted_ = count; }
    int Ready() const { return ready_; }
    int Lost() const { return lost_; }
    // Bytes and creatures in view per client since the last call.
    void Sample(std::vector<std::uint64_t>& bytes, std::vector<int>& creatures) {
        std::lock_guard lock(mutex_);
        bytes.clear();
        creatures.clear();
        for (auto& bot : bots_) {
            bytes.push_back(bot->bytes.exchange(0));
            creatures.push_back(bot->creatures);
        }
    }

private:
    void Run() {
        std::mt19937 random(20261227);
        std::uniform_real_distribution<float> unit(-1, 1);
        auto lastMove = Clock::now();
        while (!stop_) {
            {
                std::lock_guard lock(mutex_);
                while (static_cast<int>(bots_.size()) < wanted_) {
                    auto bot = std::make_unique<Bot>();
                    const float a = unit(random) * 3.14159f;
                    bot->dx = std::cos(a) * 0.3f;  // 3 units/s at ten moves a second
                    bot->dy = std::sin(a) * 0.3f;
                    Bot* b = bot.get();
                    for (std::uint16_t type : {2, 8, 9, 10, 11})
                        b->net.Handlers().Register(
                            type, [b, type](engine::net::NetworkConnection&, std::span<const std::uint8_t> p) {
                                b->bytes += p.size() + 4;
                                if (type != 10 && type != 11) return;
                                engine::NetworkReader r(p);
                                const std::uint32_t id = r.ReadPackedUInt32();
                                if (type == 11) {
                                    b->inView.erase(id);
                                } else {
                                    const std::string asset = r.ReadText();
                                    if (r.ReadBool()) b->player = id;
                                    if (asset == "Slime" || asset == "Wolf") b->inView.insert(id);
                                }
                                b->creatures = static_cast<int>(b->inView.size());
                            });
                    b->net.Connected.Subscribe([b](engine::net::NetworkConnection&) { b->net.SetReady(); });
                    b->net.Disconnected.Subscribe([this](engine::net::NetworkConnection&) { ++lost_; });
                    b->net.Connect("127.0.0.1", port_);
                    bots_.push_back(std::move(bot));
                }
            }
            int ready = 0;
            const bool move = Clock::now() - lastMove >= std::chrono::milliseconds(100);
            if (move) lastMove = Clock::now();
            for (auto& bot : bots_) {
                bot->net.Update();
                if (bot->player == 0 || !bot->net.IsConnected()) continue;
                ++ready;
                if (!move) continue;
                bot->x += bot->dx;
                bot->y += bot->dy;
                if (std::abs(bot->x) > kHalf) bot->dx = -bot->dx;
                if (std::abs(bot->y) > kHalf) bot->dy = -bot->dy;
                engine::NetworkWriter w;
                w.WritePackedUInt32(standin::kCmdMoveTo.hash);
                w.WritePackedUInt32(bot->player);
                w.WriteFloat(bot->x);
                w.WriteFloat(bot->y);
                bot->net.Connection()->Send(5, w.Bytes());
            }
            ready_ = ready;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    std::uint16_t port_;
    std::atomic<bool> stop_{false};
    std::atomic<int> wanted_{0}, ready_{0}, lost_{0};
    std::mutex mutex_;
    std::vector<std::unique_ptr<Bot>> bots_;
    std::thread thread_;
};

// The main thread's own CPU time: on a loaded machine the wall time of a frame includes
// the time the thread waited for a core, this does not.
double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

double Percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[std::min(v.size() - 1, static_cast<std::size_t>(v.size() * p))];
}

}  // namespace

int main(int argc, char** argv) {
    const int monsters = bench::Arg(argc, argv, 1, 1000);
    const int seconds = bench::Arg(argc, argv, 2, 10);
    const std::vector<int> steps = bench::Counts(argc, argv, 3, {50, 100, 200});
    // The map's master connection goes nowhere: no master is needed here.
    bench::StartHeadlessProcess({"bench_replication", "-batchmode", "-kelMasterPort", "1"});
    engine::Random random(20261227);
    WorldRandom::Install(&random);

    std::string error;
    if (!engine::SceneManager::LoadScene("Field", &error)) {
        std::fprintf(stderr, "cannot load the field map: %s\n", error.c_str());
        return 1;
    }
    auto* manager = engine::SceneManager::FindObjectOfType<GameMapNetworkManager>();
    if (!manager) return std::fprintf(stderr, "the field map has no network manager\n"), 1;
    // No master: the room admits nobody, so it leaves the port alone and connections are
    // ready at once.
    if (manager->gameRoom) manager->gameRoom->UseLayer(nullptr);
    manager->gameRoom = nullptr;
    // Every client comes from this machine's one address: the game port's per-address caps
    // are lifted, as behind a proxy.
    manager->maxConnectionsPerAddress = 0;
    manager->maxWaitingPerAddress = 0;
    manager->maxWaitingConnections = 0;
    manager->StartServer();
    if (!manager->Server()->Listen(0, "127.0.0.1")) return std::fprintf(stderr, "cannot listen\n"), 1;
    const int side = static_cast<int>(std::ceil(std::sqrt(monsters)));
    const int placed = static_cast<int>(engine::SceneManager::FindObjectsOfType<Monster>().size());
    for (int i = placed; i < monsters; ++i) {
        const float x = -kHalf + (i % side + 0.5f) * (2 * kHalf / side);
        const float y = -kHalf + (i / side + 0.5f) * (2 * kHalf / side);
        if (!engine::SceneReader::Instantiate(i % 2 ? "Wolf" : "Slime", {x, y, 0}, error))
            return std::fprintf(stderr, "cannot place a monster: %s\n", error.c_str()), 1;
    }

    Swarm swarm(manager->Server()->Port());
    const auto period = std::chrono::microseconds(1000000 / kFps);
    auto next = Clock::now();
    std::vector<double> frames, cpu;
    // One server frame: the frame loop, then the players of newly ready connections.
    auto frame = [&] {
        const auto start = Clock::now();
        const double cpuStart = ThreadCpuMs();
        engine::Application::RunFrame();
        for (const auto& [id, connection] : manager->Server()->Connections())
            if (connection->IsReady() && !manager->PlayerObject(id))
                manager->AddPlayer(id, "bot" + std::to_string(id), 0);
        frames.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        cpu.push_back(ThreadCpuMs() - cpuStart);
        next += period;
        std::this_thread::sleep_until(next);
    };
    auto runFor = [&](double s) {
        for (int f = 0; f < static_cast<int>(s * kFps); ++f) frame();
    };

    std::printf("bench_replication: %d monsters in a %.0f x %.0f square, %d fps, %d s per step\n", monsters, 2 * kHalf,
                2 * kHalf, kFps, seconds);
    std::printf("%8s %10s %10s %10s %10s %10s %14s %14s %10s %16s\n", "clients", "median ms", "p99 ms", "max ms",
                "cpu median", "cpu p99", "B/s median", "B/s max", "in view", "us per observer");
    std::vector<std::uint64_t> bytes;
    std::vector<int> creatures;
    int missing = 0;
    for (int clients : steps) {
        swarm.Want(clients);
        // Every client in (at most 20 s: a connection the machine refused stays out).
        for (int f = 0; swarm.Ready() < clients && f < 20 * kFps; ++f) frame();
        missing = std::max(missing, clients - swarm.Ready());
        runFor(std::min(3, seconds));  // warm-up: first views
        swarm.Sample(bytes, creatures);
        frames.clear();
        cpu.clear();
        const TrafficSnapshot before = TrafficSnapshot::Of(*manager->Server(), manager->Objects());
        const auto begin = Clock::now();
        runFor(seconds);
        const double elapsed = std::chrono::duration<double>(Clock::now() - begin).count();
        swarm.Sample(bytes, creatures);
        const TrafficSnapshot after = TrafficSnapshot::Of(*manager->Server(), manager->Objects());
        std::vector<double> rates;
        for (std::uint64_t b : bytes) rates.push_back(static_cast<double>(b) / elapsed);
        double view = 0;
        for (int c : creatures) view += c;
        view /= std::max<std::size_t>(1, creatures.size());
        const double median = Percentile(frames, 0.5);
        std::printf("%4d/%-3d %10.3f %10.3f %10.3f %10.3f %10.3f %14.0f %14.0f %10.1f %16.2f\n", swarm.Ready(), clients,
                    median, Percentile(frames, 0.99), Percentile(frames, 1.0), Percentile(cpu, 0.5),
                    Percentile(cpu, 0.99), Percentile(rates, 0.5), Percentile(rates, 1.0), view,
                    median * 1000 / clients);
        for (const std::string& line : TrafficLines(before, after, elapsed * swarm.Ready()))
            std::printf("         %s\n", line.c_str());
        if (swarm.Lost() > 0) std::printf("         (%d client connections lost)\n", swarm.Lost());
        std::fflush(stdout);
    }
    // A step without every client, or clients that saw nothing, measured something else.
    if (missing > 0 || swarm.Lost() > 0 || bytes.empty() || std::count(bytes.begin(), bytes.end(), 0u) > 0)
        return std::fprintf(stderr, "not every client was served\n"), 2;
    return 0;
}
