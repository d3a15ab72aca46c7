// The whole road under load: the master with its own spawner (the Village and Field map
// servers as its children) and N headless bots started together, each a process of the
// real executable playing its road (log in, enter, arm, walk, travel, fight, loot, travel
// back, log out). Prints the completed roads per minute, the failures by the step that
// stopped them, the slowest road, and each map server's bytes per client per second.
//
//   bench_road [N=50] [spread ms=100]
#include <csignal>
#include <cstdio>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "BenchArgs.hpp"
#include "MasterBench.hpp"
#include "engine/base/LoopbackPort.hpp"
#include "engine/process/Process.hpp"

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

int main(int argc, char** argv) {
    const int count = bench::Arg(argc, argv, 1, 50);
    const int spreadMs = bench::Arg(argc, argv, 2, 100);
    masterbench::TempDataFolder data("zarvo-bench-road");
    if (!data.Made()) return 1;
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
    std::thread drain([&] {
        std::string sink;
        for (;;) {
            const auto status = master.process.ReadOutput(sink, std::chrono::milliseconds(200));
            for (std::size_t end; (end = sink.find('\n')) != std::string::npos; sink.erase(0, end + 1))
                if (const std::string line = sink.substr(0, end);
                    line.find("longest frame") != std::string::npos || line.find("B/s per client") != std::string::npos)
                    frameRecords.push_back(line);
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
    const std::regex stoppedAt("bot: stopped at ([a-z ]+):");
    for (const auto& bot : bots) {
        if (bot->ok) {
            ++completed;
            slowest = std::max(slowest, bot->seconds);
            continue;
        }
        std::smatch step;
        ++failures[std::regex_search(bot->output, step, stoppedAt) ? step[1].str() : std::string("(no line)")];
    }
    std::printf("bots %d, spread %d ms: %d roads completed in %.1f s (%.1f per minute), slowest road %.1f s\n", count,
                spreadMs, completed, wall, completed * 60.0 / wall, slowest);
    for (const auto& [step, n] : failures) std::printf("  %d stopped at %s\n", n, step.c_str());

    master.process.Kill(SIGTERM);
    master.process.Wait();
    stop = true;
    drain.join();
    // The map servers' and the master's longest frames over the whole run (autosaves and
    // travels included), and what each map server sent its clients.
    for (const std::string& record : frameRecords) std::printf("  %s\n", record.c_str());
    return completed == count ? 0 : 2;
}
