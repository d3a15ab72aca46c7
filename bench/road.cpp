// The whole road under load: the master with its own spawner (the Village and Field map
// servers as its children) and N headless bots started together, each a process of the
// real executable playing its road (log in, enter, arm, walk, travel, fight, loot, travel
// back, log out). Prints the completed roads per minute, the failures by the step that
// stopped them (with the last lines of the first bot each step stopped), the slowest road,
// each map server's bytes per client per second (by message kind, on the wire, by component
// and field), and the first lines of game connections the map servers refused or closed.
//
//   bench_road [N=50] [spread ms=100]
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <string_view>
#include <utility>
#include <thread>
#include <vector>

#include "BenchArgs.hpp"
#include "MasterBench.hpp"
#include "engine/base/LoopbackPort.hpp"
#include "engine/process/Process.hpp"
#include "engine/resources/Resources.hpp"

namespace {

using masterbench::Clock;

struct Bot {
    engine::process::Process process;
    std::string output;
    Clock::time_point started;
    double seconds = 0;
    bool ok = false;
};

// Reads a child's output until it holds `text` or `limit` passed.
bool WaitFor(engine::process::Process& child, std::string& output, const std::string& text,
             std::chrono::seconds limit) {
    const auto deadline = Clock::now() + limit;
    while (output.find(text) == std::string::npos) {
        if (Clock::now() > deadline) return false;
        if (child.ReadOutput(output, std::chrono::milliseconds(200)) == engine::process::ReadStatus::Ended)
            return output.find(text) != std::string::npos;
    }
    return true;
}

}  // namespace

// Every bot connects from this machine's one address: the map servers' limits per address
// (game connections open or opening, those waiting for admission, access tokens confirmed
// per 10 s) are lifted in a copy of the content (the scenes' own settings), as a deployment
// behind a proxy would lift them. (Past 64 game connections from one address, a new one is
// never answered and its client gives up after its connection time-out.)
bool LiftLimitsPerAddress(const std::filesystem::path& into) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::copy(engine::Resources::ContentRoot(), into, fs::copy_options::recursive, ec);
    if (ec) return std::fprintf(stderr, "copying the content: %s\n", ec.message().c_str()), false;
    for (const char* scene : {"Village", "Field"}) {
        const fs::path path = into / "scenes" / (std::string(scene) + ".json");
        std::ifstream in(path);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (const auto& [after, lift] :
             {std::pair{R"("gameRoom": "GameMapRoom")", R"(, "maxWaitingPerAddress": 0, "maxConnectionsPerAddress": 0)"},
              std::pair{R"("MaxPlayers": 0)", R"(, "TokenConfirmationsPerAddress": 1000000)"}}) {
            const std::size_t at = text.find(after);
            if (at == std::string::npos) return std::fprintf(stderr, "no %s in %s\n", after, scene), false;
            text.insert(at + std::string_view(after).size(), lift);
        }
        std::ofstream(path, std::ios::trunc) << text;
    }
    ::setenv("ZARVO_CONTENT_DIR", into.c_str(), 1);
    return true;
}

int main(int argc, char** argv) {
    const int count = bench::Arg(argc, argv, 1, 50);
    const int spreadMs = bench::Arg(argc, argv, 2, 100);
    masterbench::TempDataFolder data("zarvo-bench-road");
    if (!data.Made() || !LiftLimitsPerAddress(data.Path() / "content")) return 1;
    const int port = engine::FreeLoopbackPort();
    auto master =
        engine::process::Process::Start(ZARVO_BINARY,
                                        // Every bot comes from this machine's one address: the per-address connection
                                        // cap (64 by default) is lifted, as a deployment behind a proxy would lift it.
                                        {"-batchmode", "-nographics", "-kelStartMaster", "-kelStartSpawner",
                                         "-kelMasterPort", std::to_string(port), "-wsMaxConnectionsPerAddress", "0"},
                                        engine::process::Output::Capture);
    if (!master.Ok()) return std::fprintf(stderr, "%s\n", master.message.c_str()), 1;
    std::string masterOutput;
    for (const char* map : {"Village map spawn status: Finalized", "Field map spawn status: Finalized"})
        if (!WaitFor(master.process, masterOutput, map, std::chrono::seconds(60))) {
            std::fprintf(stderr, "the map servers did not start:\n%s\n", masterOutput.c_str());
            return 1;
        }
    // The master's output (its map servers' with it) is drained on a thread of its own, so
    // it never blocks on a pipe; the processes' frame records at their end are kept.
    std::atomic<bool> stop = false;
    std::vector<std::string> frameRecords;
    std::vector<std::string> refusals;  // the map servers' lines of connections they refused or closed
    std::thread drain([&] {
        std::string sink;
        for (;;) {
            const auto status = master.process.ReadOutput(sink, std::chrono::milliseconds(200));
            for (std::size_t end; (end = sink.find('\n')) != std::string::npos; sink.erase(0, end + 1))
                if (const std::string line = sink.substr(0, end);
                    line.find("longest frame") != std::string::npos || line.find("B/s per client") != std::string::npos)
                    frameRecords.push_back(line);
                else if (line.find("Refused a connection") != std::string::npos ||
                         line.find("Too many access tokens") != std::string::npos ||
                         line.find("not admitted in time") != std::string::npos ||
                         line.find("no access token in time") != std::string::npos)
                    refusals.push_back(line);
            if (status == engine::process::ReadStatus::Ended ||
                (stop && status == engine::process::ReadStatus::TimedOut))
                break;
        }
    });

    std::vector<std::unique_ptr<Bot>> bots;
    const auto start = Clock::now();
    for (int i = 0; i < count; ++i) {
        auto bot = std::make_unique<Bot>();
        auto started = engine::process::Process::Start(
            ZARVO_BINARY, {"-batchmode", "-kelBot", "road" + std::to_string(i), "-kelMasterPort", std::to_string(port)},
            engine::process::Output::Capture);
        if (!started.Ok()) return std::fprintf(stderr, "%s\n", started.message.c_str()), 1;
        bot->process = std::move(started.process);
        bot->started = Clock::now();
        bots.push_back(std::move(bot));
        std::this_thread::sleep_for(std::chrono::milliseconds(spreadMs));
    }
    // One reader per bot: each pipe is drained while its bot plays.
    std::vector<std::thread> readers;
    for (auto& bot : bots)
        readers.emplace_back([&b = *bot] {
            while (b.process.ReadOutput(b.output, std::chrono::seconds(1)) != engine::process::ReadStatus::Ended) {}
            const auto exit = b.process.Wait();
            b.seconds = masterbench::Seconds(Clock::now() - b.started);
            b.ok = exit && exit->Success();
        });
    for (auto& reader : readers) reader.join();
    const double wall = masterbench::Seconds(Clock::now() - start);

    int completed = 0;
    double slowest = 0;
    std::map<std::string, int> failures;
    std::map<std::string, std::string> firstFailure;  // the step's first stopped bot's last lines
    const std::regex stoppedAt("bot: stopped at ([a-z ]+):");
    for (const auto& bot : bots) {
        if (bot->ok) {
            ++completed;
            slowest = std::max(slowest, bot->seconds);
            continue;
        }
        std::smatch step;
        const std::string at = std::regex_search(bot->output, step, stoppedAt) ? step[1].str() : "(no line)";
        if (++failures[at] == 1) {
            std::size_t from = bot->output.size();
            for (int lines = 0; lines < 12 && from > 0; ++lines) from = bot->output.rfind('\n', from - 1);
            firstFailure[at] = bot->output.substr(from == std::string::npos ? 0 : from);
        }
    }
    std::printf("bots %d, spread %d ms: %d roads completed in %.1f s (%.1f per minute), slowest road %.1f s\n", count,
                spreadMs, completed, wall, completed * 60.0 / wall, slowest);
    for (const auto& [step, n] : failures)
        std::printf("  %d stopped at %s; the first one's last lines:%s\n", n, step.c_str(), firstFailure[step].c_str());

    master.process.Kill(SIGTERM);
    master.process.Wait();
    stop = true;
    drain.join();
    // The map servers' and the master's longest frames over the whole run (autosaves and
    // travels included), and what each map server sent its clients.
    for (const std::string& record : frameRecords) std::printf("  %s\n", record.c_str());
    // Why the map servers refused or closed game connections (the first few lines).
    if (!refusals.empty()) std::printf("  %zu lines of refused or closed game connections, the first:\n", refusals.size());
    for (std::size_t i = 0; i < refusals.size() && i < 3; ++i) std::printf("  %s\n", refusals[i].c_str());
    return completed == count ? 0 : 2;
}
