// Autosave under load: the field map served headless by its own network manager and its
// real player side (MapPlayerSide, MapPlayers) on a loopback UDP port, with 200 characters
// stored in a real SQLite file (write-ahead log) in a temporary folder: full inventory,
// equipment, skills, buffs and quests. Headless clients on another thread join one by one
// over 5 s; each gets its character loaded from the file on the database worker and built
// from its class template, and walks it around its home spot (CmdNavigateDestination once
// a second, each at its own phase).
//
// The server runs at 30 frames per second on the real clock. After a warm-up it runs with
// autosave off (a very large interval) as the baseline, then with the game's 2 s autosave,
// then off again. The autosave's whole path runs as on a map server (the manager's
// autosave, every live character's snapshot on the main loop, one group save on the
// worker, its callback back on the main loop). Every frame's duration is recorded with
// what saving did in it. Printed per run: frames, median, 99th percentile and longest
// frame; then the longest frame and the frames over 10 ms of three groups: frames in
// which a snapshot was taken or a save callback applied, the other frames while a group
// save ran on the worker, and the rest; then the saves, the snapshots' cost on the main
// loop and the saves' mean time on the worker (from the group save's call to the start of
// its callback on the main loop, which runs at the first frame after the worker finished;
// and to the end of the work itself).
//
// Run (Release build):
//   cmake -S . -B build-rel -DCMAKE_BUILD_TYPE=Release -DZARVO_BENCH=ON && cmake --build build-rel -j6 --target
//   bench_autosave
//   ./build-rel/bench/bench_autosave [seconds=20] [players=200] [per frame=the manager's 25] [interval s=2]
//
// It fails (exit 2) when not every player came in or the autosave run saved fewer
// characters than there are players, or no frame ran while the worker saved.
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "BenchArgs.hpp"
#include "HeadlessProcess.hpp"
#include "engine/app/Application.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/SceneManager.hpp"
#include "engine/net/NetworkClient.hpp"
#include "engine/net/NetworkReader.hpp"
#include "engine/net/NetworkWriter.hpp"
#include "engine/random/Random.hpp"
#include "engine/time/Time.hpp"
#include "framework/loop/STimer.hpp"
#include "persistence/CharacterStore.hpp"
#include "persistence/Database.hpp"
#include "persistence/DatabaseWorker.hpp"
#include "persistence/GameDatabaseFactory.hpp"
#include "player/Player.hpp"
#include "replication/PlayerRemotes.hpp"
#include "world/Utils.hpp"
#include "world/content/GameConfig.hpp"
#include "world/services/WorldRandom.hpp"
#include "zones/MapPlayerSide.hpp"
#include "zones/MapPlayers.hpp"
#include "zones/mapserver/GameMapNetworkManager.hpp"
#include "zones/mapserver/GameMapRoom.hpp"

namespace {

using namespace zarvo;
using Clock = std::chrono::steady_clock;

constexpr int kFps = 30;
constexpr double kSlowFrameMs = 10;
// The players' homes: a strip of the field clear of walls, portals and the monsters' area.
constexpr float kMinX = -80, kMaxX = 80, kMinY = -80, kMaxY = -30;
constexpr float kRoam = 4;  // how far a player walks from its home
constexpr int kJoinSeconds = 5;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// ---- The stored characters ----

std::string Account(int index) { return "bench" + std::to_string(index) + "@zarvo"; }

engine::Vector2 Home(int index, int count) {
    const int columns = static_cast<int>(std::ceil(std::sqrt(count * (kMaxX - kMinX) / (kMaxY - kMinY))));
    const int rows = (count + columns - 1) / columns;
    return {kMinX + (index % columns + 0.5f) * (kMaxX - kMinX) / columns,
            kMinY + (index / columns + 0.5f) * (kMaxY - kMinY) / std::max(1, rows)};
}

CharacterItem ItemRow(int slot, const char* name, int amount) {
    CharacterItem item;
    item.slot = slot;
    item.name = name;
    item.amount = amount;
    return item;
}

// A warrior in full gear: half its bag filled, every equipment slot, its class's skills,
// two buffs and two quests, stored on the field at its home.
CharacterData Character(int index, int count) {
    static const char* const kBag[] = {"체력 물약",   "마나 물약",       "강화석",         "철광석",
                                       "슬라임 젤리", "순간이동 주문서", "고급 체력 물약", "마력의 결정"};
    static const char* const kGear[] = {"전사의 장검", "가죽 투구",   "철 갑옷",  "가죽 바지",
                                        "가죽 장갑",   "가죽 장화",   "은 반지",  "은 반지",
                                        "은 귀걸이",   "가죽 허리띠", "은 목걸이"};
    CharacterData c;
    c.name = "Bench" + std::to_string(index);
    c.account = Account(index);
    c.className = "Warrior";
    const engine::Vector2 home = Home(index, count);
    c.x = home.x;
    c.y = home.y;
    c.level = 30;
    c.health = 500;
    c.mana = 100;
    c.strength = 12;
    c.intelligence = 4;
    c.gold = 123456789;
    c.coins = 50;
    for (int slot = 0; slot < 30; slot += 2) {
        CharacterItem item = ItemRow(slot, kBag[(slot / 2) % std::size(kBag)], 5);
        item.opt1 = slot;
        c.inventory.push_back(item);
    }
    for (int slot = 0; slot < static_cast<int>(std::size(kGear)); ++slot) {
        CharacterItem item = ItemRow(slot, kGear[slot], 1);
        item.kanghwa = 5;
        item.jinhwa = 1;
        item.opt2 = 3;
        c.equipment.push_back(item);
    }
    c.skills = {{"Normal 베기", 3, 0, 0.5f},
                {"WhirlWind 회오리베기", 2, 0, 4},
                {"전투의 함성", 2, 0, 10},
                {"수호의 방패", 1, 0, 20}};
    c.buffs = {{"전투의 함성", 2, 3600}, {"수호의 방패", 1, 3600}};
    c.quests = {{"슬라임 사냥", 4, false}, {"슬라임 젤리 모으기", 10, true}};
    c.map = "Field";
    return c;
}

bool StoreCharacters(int count) {
    for (int i = 0; i < count; ++i) {
        Database::ExecuteNonQuery("INSERT OR IGNORE INTO account_info VALUES (@name, '', NULL, NULL, 0, 0, 0)",
                                  {{"@name", Account(i)}});
        if (Database::CharacterCreate(Character(i, count), 5) != CharacterCreateResult::Created) return false;
    }
    return true;
}

// ---- What the bench watches of the saves ----

struct SaveWatch {
    bool snapshotThisFrame = false;
    bool callbackThisFrame = false;
    bool savingThisFrame = false;           // a group save was under way on the worker
    std::deque<Clock::time_point> pending;  // group saves called, callback not yet run
    std::vector<double> snapshotMs;
    int characters = 0;                    // in the group saves
    std::vector<double> workMs, workerMs;  // from the call to the worker's end, to the callback
};

// The game's character store on a worker whose answers the bench sees arrive on the main
// loop. During the measured runs the only work is the autosaves.
class BenchFactory final : public GameDatabaseFactory {
public:
    explicit BenchFactory(SaveWatch& watch) : watch_(watch) {}
    ~BenchFactory() override {
        if (worker_) worker_->Stop();  // what was submitted is written first
    }

protected:
    std::shared_ptr<IAuthDatabase> CreateAuthDatabase() override { return nullptr; }
    std::shared_ptr<IGameUserDatabase> CreateGameUserDatabase() override { return nullptr; }
    std::shared_ptr<CharacterStore> CreateCharacterStore() override {
        worker_ = std::make_shared<DatabaseWorker>([this](std::function<void()> answer) {
            const auto finished = Clock::now();  // on the worker, as its work ends
            STimer::ExecuteOnMainThread([this, finished, answer = std::move(answer)] {
                const auto at = Clock::now();
                answer();
                watch_.callbackThisFrame = true;
                if (watch_.pending.empty()) return;
                watch_.workMs.push_back(Ms(finished - watch_.pending.front()));
                watch_.workerMs.push_back(Ms(at - watch_.pending.front()));
                watch_.pending.pop_front();
            });
        });
        return std::make_shared<CharacterStore>(worker_);
    }

private:
    SaveWatch& watch_;
    std::shared_ptr<DatabaseWorker> worker_;
};

// The real player side, its group save timed: the snapshots and the group save's call.
class TimedPlayers final : public IMapPlayers {
public:
    TimedPlayers(IMapPlayers& real, SaveWatch& watch) : real_(real), watch_(watch) {}
    void CreatePlayer(const std::string& account, std::uint32_t connection, std::int32_t controller,
                      Created done) override {
        real_.CreatePlayer(account, connection, controller, std::move(done));
    }
    void SavePlayer(engine::GameObject& player, bool online) override { real_.SavePlayer(player, online); }
    void SaveAll() override {
        Timed(static_cast<int>(Player::onlinePlayers().size()), [&] { real_.SaveAll(); });
    }
    void SaveGroup(std::span<engine::GameObject* const> group) override {
        Timed(static_cast<int>(group.size()), [&] { real_.SaveGroup(group); });
    }
    void Warp(engine::GameObject& player, engine::Vector2 at) override { real_.Warp(player, at); }
    void SaveTravel(engine::GameObject& player, const std::string& map, engine::Vector2 at, Saved done) override {
        real_.SaveTravel(player, map, at, std::move(done));
    }
    void CancelTravel(engine::GameObject& player) override { real_.CancelTravel(player); }

private:
    template <class F>
    void Timed(int characters, F&& save) {
        const auto start = Clock::now();
        save();
        const auto called = Clock::now();
        watch_.characters += characters;
        watch_.snapshotThisFrame = true;
        watch_.snapshotMs.push_back(Ms(called - start));
        watch_.pending.push_back(called);
    }

    IMapPlayers& real_;
    SaveWatch& watch_;
};

// ---- The clients ----

struct Bot {
    engine::net::NetworkClient net;
    std::atomic<std::uint32_t> player{0};
    engine::Vector2 home;
    Clock::time_point nextMove;  // each walks at its own phase of the second
};

class Swarm {
public:
    Swarm(std::uint16_t port, int count, int joinSeconds)
        : port_(port), count_(count), joinSeconds_(joinSeconds), thread_([this] { Run(); }) {}
    ~Swarm() {
        stop_ = true;
        thread_.join();
    }
    int Ready() const { return ready_; }
    int Lost() const { return lost_; }

private:
    void Run() {
        std::mt19937 random(20261228);
        std::uniform_real_distribution<float> roam(-kRoam, kRoam);
        std::uniform_int_distribution<int> phase(0, 999);
        std::vector<std::unique_ptr<Bot>> bots;
        const auto joinEvery = std::chrono::microseconds(joinSeconds_ * 1000000 / count_);
        auto nextJoin = Clock::now();
        while (!stop_) {
            // The players join one by one over a few seconds, as on a live server, so that their
            // periodic work (regeneration each second, coin-order polls every 5 s) runs at
            // spread phases rather than all in the same frames.
            while (static_cast<int>(bots.size()) < count_ && Clock::now() >= nextJoin) {
                nextJoin += joinEvery;
                auto bot = std::make_unique<Bot>();
                Bot* b = bot.get();
                b->home = Home(static_cast<int>(bots.size()), count_);
                b->nextMove = Clock::now() + std::chrono::milliseconds(phase(random));
                b->net.Handlers().Register(10, [b](engine::net::NetworkConnection&, std::span<const std::uint8_t> p) {
                    engine::NetworkReader r(p);
                    const std::uint32_t id = r.ReadPackedUInt32();
                    r.ReadText();
                    if (r.ReadBool()) b->player = id;
                });
                // What else the server sends (state, lists, calls, unspawns) is received, not read.
                for (std::uint16_t type : {2, 8, 9, 11})
                    b->net.Handlers().Register(type,
                                               [](engine::net::NetworkConnection&, std::span<const std::uint8_t>) {});
                b->net.Connected.Subscribe([b](engine::net::NetworkConnection&) { b->net.SetReady(); });
                b->net.Disconnected.Subscribe([this](engine::net::NetworkConnection&) { ++lost_; });
                b->net.Connect("127.0.0.1", port_);
                bots.push_back(std::move(bot));
            }
            int ready = 0;
            const auto now = Clock::now();
            for (auto& bot : bots) {
                bot->net.Update();
                if (bot->player == 0 || !bot->net.IsConnected()) continue;
                ++ready;
                if (now < bot->nextMove) continue;
                bot->nextMove += std::chrono::seconds(1);
                engine::NetworkWriter w;
                w.WritePackedUInt32(player_wire::kCmdNavigateDestination.hash);
                w.WritePackedUInt32(bot->player);
                w.WriteFloat(bot->home.x + roam(random));
                w.WriteFloat(bot->home.y + roam(random));
                w.WriteFloat(0.1f);
                bot->net.Connection()->Send(5, w.Bytes());
            }
            ready_ = ready;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    std::uint16_t port_;
    int count_;
    int joinSeconds_;
    std::atomic<bool> stop_{false};
    std::atomic<int> ready_{0}, lost_{0};
    std::thread thread_;
};

// ---- Figures ----

double Percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[std::min(v.size() - 1, static_cast<std::size_t>(v.size() * p))];
}

double Mean(const std::vector<double>& v) {
    double sum = 0;
    for (double x : v) sum += x;
    return v.empty() ? 0 : sum / static_cast<double>(v.size());
}

// The groups overlap: a frame that takes a snapshot runs while the worker writes the
// slices queued before it.
struct Frame {
    double ms;
    bool save;     // a snapshot was taken or a save callback applied in it
    bool working;  // a group save ran on the worker during it (queued before or in it)
};

// Longest frame and frames over 10 ms of one group.
struct Group {
    int frames = 0, slow = 0;
    double longest = 0;
    void Add(double ms) {
        ++frames;
        slow += ms > kSlowFrameMs;
        longest = std::max(longest, ms);
    }
};

// Prints one run; the frames that ran while the worker saved.
int Report(const char* run, const std::vector<Frame>& frames, const SaveWatch& watch) {
    std::vector<double> all;
    Group save, working, other;
    for (const Frame& f : frames) {
        all.push_back(f.ms);
        if (f.save) save.Add(f.ms);
        if (f.working) working.Add(f.ms);
        if (!f.save && !f.working) other.Add(f.ms);
    }
    std::printf("%s: %zu frames, median %.3f ms, p99 %.3f ms, longest %.3f ms\n", run, frames.size(),
                Percentile(all, 0.5), Percentile(all, 0.99), Percentile(all, 1.0));
    const auto line = [](const char* what, const Group& g) {
        std::printf("  %-34s %5d frames, longest %7.3f ms, over 10 ms %4d\n", what, g.frames, g.longest, g.slow);
    };
    line("with a snapshot or save callback:", save);
    line("while the worker saved:", working);
    line("without a save:", other);
    std::printf(
        "  saves %zu (%d characters), snapshot on the main loop %.3f ms mean (%.3f longest), worker %.3f ms mean "
        "to its callback (%.3f ms of work)\n",
        watch.snapshotMs.size(), watch.characters, Mean(watch.snapshotMs), Percentile(watch.snapshotMs, 1.0),
        Mean(watch.workerMs), Mean(watch.workMs));
    std::fflush(stdout);
    return working.frames;
}

std::string LoadAverage() {
    std::ifstream file("/proc/loadavg");
    std::string one, five, fifteen;
    file >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

// A fresh folder for the database file, removed at the end.
std::filesystem::path MakeFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zarvo-autosave-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) return {};
    return pattern;
}

}  // namespace

int main(int argc, char** argv) {
    const int seconds = bench::Arg(argc, argv, 1, 20);
    const int count = bench::Arg(argc, argv, 2, 200);
    const int perFrame = argc > 3 ? std::atoi(argv[3]) : 0;  // players saved per frame; 0: the manager's own
    const float interval = argc > 4 ? static_cast<float>(std::atof(argv[4])) : 2.0f;
    if (interval <= 0) return std::fprintf(stderr, "the autosave interval must be positive\n"), 1;
    const std::filesystem::path folder = MakeFolder();
    if (folder.empty()) return std::fprintf(stderr, "cannot make a temporary folder\n"), 1;

    // A map server of the field: its master connection goes nowhere, none is needed here.
    bench::StartHeadlessProcess({"bench_autosave", "-batchmode", "-kelLoadScene", "Field", "-kelMasterPort", "1"});
    Utils::SetHeadless(true);
    engine::Random random(20261228);
    WorldRandom::Install(&random);

    Database::OpenAt(folder / "Database.sqlite");
    if (!StoreCharacters(count)) return std::fprintf(stderr, "cannot store the characters\n"), 1;
    SaveWatch watch;
    auto factory = std::make_unique<BenchFactory>(watch);
    factory->BecomeSingleton();

    std::string error;
    if (!engine::SceneManager::LoadScene("Field", &error)) {
        std::fprintf(stderr, "cannot load the field map: %s\n", error.c_str());
        return 1;
    }
    auto* manager = GameMapNetworkManager::Singleton();
    auto* side = engine::SceneManager::FindObjectOfType<MapPlayerSide>();
    GameConfig* config = GameConfig::Instance();
    if (!manager || !manager->Server() || !side || !side->Players() || !config)
        return std::fprintf(stderr, "the field map is no map server here\n"), 1;
    TimedPlayers players(*side->Players(), watch);
    manager->UsePlayers(&players);
    // No master: the room admits nobody, so it leaves the port alone and connections are
    // ready at once; the bench adds each connection's player for its account.
    if (manager->gameRoom) manager->gameRoom->UseLayer(nullptr);
    manager->gameRoom = nullptr;
    // Every client comes from this machine's one address: the game port starts again with
    // its per-address caps lifted, as behind a proxy (before the first frame spawns anything).
    manager->StopServer();
    manager->maxConnectionsPerAddress = 0;
    manager->maxWaitingPerAddress = 0;
    manager->maxWaitingConnections = 0;
    manager->StartServer();
    if (!manager->Server()->Listen(0, "127.0.0.1")) return std::fprintf(stderr, "cannot listen\n"), 1;
    config->autoSaveInterval = 1e9f;  // off until the autosave run

    Swarm swarm(manager->Server()->Port(), count, std::min(kJoinSeconds, seconds));
    std::map<std::uint32_t, std::string> accounts;  // connection to account, in arrival order
    const auto period = std::chrono::microseconds(1000000 / kFps);
    auto next = Clock::now();
    std::vector<Frame> frames;
    auto frame = [&] {
        watch.snapshotThisFrame = watch.callbackThisFrame = false;
        watch.savingThisFrame = !watch.pending.empty();
        const auto start = Clock::now();
        engine::Application::RunFrame();
        for (const auto& [id, connection] : manager->Server()->Connections()) {
            if (!connection->IsReady() || manager->PlayerObject(id)) continue;
            auto [it, added] = accounts.emplace(id, std::string());
            if (added) it->second = Account(static_cast<int>(accounts.size()) - 1);
            manager->AddPlayer(id, it->second, 0);
        }
        const bool save = watch.snapshotThisFrame || watch.callbackThisFrame;
        frames.push_back({Ms(Clock::now() - start), save, watch.savingThisFrame || watch.snapshotThisFrame});
        next += period;
        std::this_thread::sleep_until(next);
    };
    auto runFor = [&](double s) {
        for (int f = 0; f < static_cast<int>(s * kFps); ++f) frame();
    };

    std::printf("bench_autosave: %d players on the field, %d fps, %d s per run, %d saved per frame, load average %s\n",
                count, kFps, seconds, perFrame > 0 ? perFrame : manager->autoSavePerFrame, LoadAverage().c_str());
    // Every player in (at most 60 s: a connection the machine refused stays out).
    for (int f = 0; swarm.Ready() < count && f < 60 * kFps; ++f) frame();
    std::printf("players in: %d of %d (%zu live characters)\n", swarm.Ready(), count, Player::onlinePlayers().size());
    runFor(std::min(3, seconds));  // warm-up: first views, first walks

    if (perFrame > 0) manager->autoSavePerFrame = perFrame;
    const auto measure = [&](const char* run, float every) {
        config->autoSaveInterval = every;
        manager->autoSaveTimeElapsed = engine::Time::UnscaledTime();
        watch = SaveWatch{};
        frames.clear();
        runFor(seconds);
        config->autoSaveInterval = 1e9f;
        runFor(1);  // the last save's callback comes in, outside the figures
        frames.resize(std::min<std::size_t>(frames.size(), static_cast<std::size_t>(seconds * kFps)));
        return Report(run, frames, watch);
    };
    // The baseline before and after: the world's own frames drift a little over time.
    measure("autosave off", 1e9f);
    const std::string run = "autosave " + std::to_string(interval).substr(0, 4) + " s";
    const int working = measure(run.c_str(), interval);
    const int saved = watch.characters;
    measure("autosave off again", 1e9f);
    if (swarm.Lost() > 0) std::printf("(%d client connections lost)\n", swarm.Lost());
    std::printf("load average at the end: %s\n", LoadAverage().c_str());

    const int in = swarm.Ready();
    factory.reset();
    Database::ResetForTests();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    // The run measured nothing when not every player came in, or nothing was saved
    // while it ran.
    if (in < count || saved < count || working == 0)
        return std::fprintf(stderr, "players in %d of %d, %d characters saved, %d frames while the worker saved\n", in,
                            count, saved, working),
               2;
    return 0;
}
