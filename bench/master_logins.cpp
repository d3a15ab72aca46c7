// Log-ins per second at the real master, and its longest frame under that load.
//
// Starts the zarvo executable as the master (-batchmode -kelStartMaster) on a free
// loopback port with a fresh data folder ($ZARVO_DATA_DIR, removed afterwards), gives
// every bot an account of its own (one registration each), then lets the bots loop for
// the measured time: connect, key exchange (32001), log-in (32024) with the bot's
// account, disconnect. The bots are plain WebSocket clients on a few threads of this
// process that build and parse the framework's frames themselves, their sockets spread
// over as many io threads (one io thread for all of them runs short of a core well before
// the master does, so one process could not load it); they share one RSA
// key pair, made once (key generation is slow, and the master makes a key text per
// connection anyway). After the registrations the master is restarted on the same data
// folder, so that its frame record covers the log-in window alone; at the end it is
// stopped with SIGTERM and its shutdown line ("frames: N, longest frame: X ms") is read
// from its output.
//
// Note that the master's socket holds its first answers to a new connection for 0.2 s,
// so one bot completes at most about five cycles per second: the log-in rate is bounded
// by clients / (0.2 s + the cycle's own time). Raise the client count to load the master.
//
// The master's crypto per log-in (the key exchange's RSA encryption and envelope key,
// the password check) is timed on one master core while the master idles, before the
// log-ins and again after it stopped, the faster kept; the bound is master cores divided
// by that cost, and the result line gives achieved ÷ bound, with the host's load averages
// before and after (on a loaded host both figures say more about the host than the master). The master's CPU time
// per log-in over its whole log-in run follows, with crypto ÷ that: the share of the
// bound it reaches once every core it is given is its own (on a shared host the achieved
// rate falls below it while other processes take those cores). The master and the
// bots run on the given core sets (a list such as "0-3" or "0,2,4"; empty: anywhere).
//
// Run (Release build):
//   cmake -S . -B build -DCMAKE_BUILD_TYPE=Release && cmake --build build -j8 --target zarvo bench_master_logins
//   ./build/bench_master_logins [clients=64] [seconds=5] [bot threads=4] [master cores] [bot cores]
// Loading the master takes about rate × 0.3 s clients, e.g. 3072 clients on 8 bot threads
// for 4 master cores: ./build/bench_master_logins 3072 5 8 0-3 4-13
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/LoopbackPort.hpp"
#include "engine/base/Utf16.hpp"
#include "engine/crypto/RsaKey.hpp"
#include "engine/ws/WsClient.hpp"
#include "framework/client/KelSecurity.hpp"
#include "framework/messages/KelOpCodes.hpp"
#include "framework/messages/Message.hpp"
#include "framework/messages/MessageHelper.hpp"
#include "framework/packets/AccountInfoPacket.hpp"
#include "framework/security/Envelope.hpp"
#include "framework/security/PasswordHash.hpp"
#include "framework/wire/SerializationExtensions.hpp"

#include "MasterBench.hpp"

namespace {

using namespace masterbench;

int Arg(int argc, char** argv, int index, int fallback) {
    return argc > index ? std::max(1, std::atoi(argv[index])) : fallback;
}

// "0-3,8" as a CPU set; false for an empty or malformed list.
bool ParseCores(const std::string& text, cpu_set_t& set, int& count) {
    CPU_ZERO(&set);
    count = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = std::min(text.find(',', at), text.size());
        const std::string part = text.substr(at, end - at);
        int first = -1, last = -1;
        if (std::sscanf(part.c_str(), "%d-%d", &first, &last) != 2) last = first = std::atoi(part.c_str());
        if (first < 0 || last < first || last >= CPU_SETSIZE) return false;
        for (int c = first; c <= last; ++c) CPU_SET(c, &set);
        at = end + 1;
    }
    count = CPU_COUNT(&set);
    return count > 0;
}

// Pins the calling thread (and what it starts from now on) to `cores`; empty: leaves it.
bool Pin(const std::string& cores, int& count) {
    if (cores.empty()) return true;
    cpu_set_t set;
    if (!ParseCores(cores, set, count)) {
        std::fprintf(stderr, "bad core list \"%s\"\n", cores.c_str());
        return false;
    }
    return ::sched_setaffinity(0, sizeof set, &set) == 0;
}

// The master's crypto for one log-in on this core, in seconds: the key exchange's RSA
// encryption under the client's key and the envelope key, then the password check. The
// fastest of a few batches, so that another process taking the core for a moment does
// not lower the bound.
double MeasureCryptoCost(const std::string& publicKeyXml) {
    const std::string password = "bench pass 0";
    const std::string hash = zarvo::PasswordHash::CreateHash(password);
    constexpr int kBatches = 5;
    constexpr int kRounds = 20;
    double best = 0;
    for (int batch = 0; batch < kBatches; ++batch) {
        const auto start = Clock::now();
        for (int i = 0; i < kRounds; ++i) {
            const auto key = engine::crypto::RsaKey::FromPublicXml(publicKeyXml);
            const std::string keyText = "0123456789abcdef0123456789abcdef" + std::to_string(i);
            if (!key || !key->Encrypt(zarvo::Utf16::EncodeLittleEndian(keyText))) return 0;
            (void)zarvo::Envelope::DeriveKey(keyText);
            if (!zarvo::PasswordHash::ValidatePassword(password, hash)) return 0;
        }
        const double cost = Seconds(Clock::now() - start) / kRounds;
        if (batch == 0 || cost < best) best = cost;
    }
    return best;
}

// The host's load averages as /proc/loadavg gives them, "?" where it cannot be read.
std::string LoadAverage() {
    double one = 0, five = 0, fifteen = 0;
    FILE* file = std::fopen("/proc/loadavg", "r");
    const bool read = file && std::fscanf(file, "%lf %lf %lf", &one, &five, &fifteen) == 3;
    if (file) std::fclose(file);
    if (!read) return "?";
    char text[64];
    std::snprintf(text, sizeof text, "%.2f %.2f %.2f", one, five, fifteen);
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    const int clients = Arg(argc, argv, 1, 64);
    const int seconds = Arg(argc, argv, 2, 5);
    const int threads = std::min(clients, Arg(argc, argv, 3, 4));
    const std::string masterCores = argc > 4 ? argv[4] : "";
    const std::string botCores = argc > 5 ? argv[5] : "";
    int masterCoreCount = static_cast<int>(std::thread::hardware_concurrency());
    {
        cpu_set_t own;
        if (::sched_getaffinity(0, sizeof own, &own) == 0) masterCoreCount = CPU_COUNT(&own);
    }
    int botCoreCount = 0;

    const TempDataFolder dataFolder("zarvo-bench");
    if (!dataFolder.Made()) return 1;

    Shared shared;
    shared.port = FreePort();
    const std::vector<std::string> masterArgs{ZARVO_BINARY, "-batchmode", "-kelStartMaster", "-kelMasterPort",
                                              std::to_string(shared.port),
                                              // Every bot connects from 127.0.0.1.
                                              "-wsMaxConnectionsPerAddress", "0"};
    // The master inherits the affinity of the thread that starts it; the bots then move
    // to their own cores. The restart below happens from the same thread, so it pins too.
    auto startMaster = [&](MasterChild& child) {
        cpu_set_t before;
        ::sched_getaffinity(0, sizeof before, &before);
        int ignored = 0;
        if (!Pin(masterCores, ignored)) return false;
        const bool started = child.Start(masterArgs);
        ::sched_setaffinity(0, sizeof before, &before);
        return started;
    };
    if (!masterCores.empty()) {
        cpu_set_t set;
        if (!ParseCores(masterCores, set, masterCoreCount)) {
            std::fprintf(stderr, "bad core list \"%s\"\n", masterCores.c_str());
            return 1;
        }
    }
    if (!Pin(botCores, botCoreCount)) return 1;
    auto master = std::make_unique<MasterChild>();
    if (!startMaster(*master)) return 1;

    auto keyPair = engine::crypto::RsaKey::Generate(2048);
    if (!keyPair) {
        std::fprintf(stderr, "cannot make an RSA key pair\n");
        return 1;
    }
    shared.keyPair = std::make_shared<const engine::crypto::RsaKey>(std::move(*keyPair));
    shared.publicKeyXml = zarvo::SerializationExtensions::ToBytes(shared.keyPair->PublicXml());
    // Timed on a master core while the master idles: before any bot runs and again once
    // the master has stopped, the faster of the two kept, so that a burst of other work
    // on the host during one of them does not lower the bound.
    const auto measureOnMasterCore = [&] {
        double cost = 0;
        cpu_set_t before;
        ::sched_getaffinity(0, sizeof before, &before);
        int ignored = 0;
        if (!masterCores.empty()) {
            cpu_set_t one;
            ParseCores(masterCores, one, ignored);
            for (int c = 0; c < CPU_SETSIZE; ++c) {
                if (CPU_ISSET(c, &one)) {
                    CPU_ZERO(&one);
                    CPU_SET(c, &one);
                    break;
                }
            }
            ::sched_setaffinity(0, sizeof one, &one);
        }
        cost = MeasureCryptoCost(shared.keyPair->PublicXml());
        ::sched_setaffinity(0, sizeof before, &before);
        return cost;
    };
    const double cryptoBefore = measureOnMasterCore();
    const std::string loadBefore = LoadAverage();

    if (!master->WaitForOutput("Started on port: " + std::to_string(shared.port), kStartLimit)) {
        std::fprintf(stderr, "the master did not start:\n%s\n", master->Output().c_str());
        return 1;
    }
    std::printf("master on port %d (cores %s); %d clients on %d threads (cores %s), %d s\n", shared.port,
                masterCores.empty() ? "any" : masterCores.c_str(), clients, threads,
                botCores.empty() ? "any" : botCores.c_str(), seconds);

    // Each bot thread's sockets on an io thread of their own.
    engine::ws::WsClient::SetIoThreads(threads);
    std::vector<std::unique_ptr<Bot>> bots;
    for (int i = 0; i < clients; ++i) bots.push_back(std::make_unique<Bot>(i, shared));
    std::mutex tallyMutex;
    Tally total;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        std::vector<Bot*> share;
        for (int i = t; i < clients; i += threads) share.push_back(bots[static_cast<std::size_t>(i)].get());
        workers.emplace_back(RunBots, std::move(share), std::ref(shared), std::ref(tallyMutex), std::ref(total));
    }

    // Registration: one cycle per bot, then every bot idle again.
    const auto registrationStart = Clock::now();
    auto allRegistered = [&] {
        return std::all_of(bots.begin(), bots.end(), [](const auto& b) { return b->Registered() && b->Idle(); });
    };
    while (!allRegistered() && Clock::now() - registrationStart < kStartLimit)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const bool registered = allRegistered();
    const double registrationSeconds = Seconds(Clock::now() - registrationStart);

    if (registered) {
        // A fresh master for the log-in window, so that its frame record covers the log-ins
        // alone (the registration burst commits one transaction per account).
        rusage registrationUsage{};
        master->Stop(std::chrono::seconds(30), registrationUsage);
        master = std::make_unique<MasterChild>();
        if (!startMaster(*master) ||
            !master->WaitForOutput("Started on port: " + std::to_string(shared.port), kStartLimit)) {
            std::fprintf(stderr, "the master did not start again:\n%s\n", master->Output().c_str());
            return 1;
        }
        shared.cycling = false;
        const auto start = Clock::now();
        for (int i = 0; i < clients; ++i) bots[static_cast<std::size_t>(i)]->StartLogIns(start + kSpread * i / clients);
        shared.windowStart = start + kWarmUp;
        shared.windowEnd = shared.windowStart + std::chrono::seconds(seconds);
        shared.cycling = true;
        std::this_thread::sleep_until(shared.windowEnd);
        shared.cycling = false;
        // Let the cycles under way finish (they are no longer counted), so that the
        // master is not stopped in the middle of them.
        const auto drainStart = Clock::now();
        while (!std::all_of(bots.begin(), bots.end(), [](const auto& b) { return b->Idle(); }) &&
               Clock::now() - drainStart < std::chrono::seconds(10))
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    shared.running = false;
    for (auto& w : workers) w.join();

    rusage usage{};
    const int exitCode = master->Stop(std::chrono::seconds(30), usage);
    const std::string output = master->Output();
    const std::string loadAfter = LoadAverage();
    const double cryptoAfter = measureOnMasterCore();
    const double cryptoCost = cryptoAfter > 0 && (cryptoBefore <= 0 || cryptoAfter < cryptoBefore) ? cryptoAfter
                                                                                                    : cryptoBefore;
    std::printf("host load average (1, 5, 15 min): %s before, %s after\n", loadBefore.c_str(), loadAfter.c_str());

    if (!registered) {
        std::fprintf(stderr, "only %d of %d bots registered in %.0f s\n", total.registered, clients,
                     Seconds(kStartLimit));
    } else {
        std::printf("registered %d accounts in %.2f s\n", total.registered, registrationSeconds);
        std::printf("log-ins: %d in %d s = %.1f per second (failures %d)\n", total.logIns, seconds,
                    total.logIns / static_cast<double>(seconds), total.failures);
        PrintPercentiles("cycle (connect, key exchange, log-in)", total.cycleMillis);
        PrintPercentiles("log-in request", total.requestMillis);
        const double bound = cryptoCost > 0 ? masterCoreCount / cryptoCost : 0;
        std::printf(
            "crypto per log-in %.3f ms on one core (%.3f before, %.3f after the run); bound %d master cores / "
            "cost = %.1f per second; achieved / bound = %.2f\n",
            cryptoCost * 1000.0, cryptoBefore * 1000.0, cryptoAfter * 1000.0, masterCoreCount, bound,
            bound > 0 ? total.logIns / static_cast<double>(seconds) / bound : 0.0);
    }
    for (const auto& [text, count] : total.failureTexts) std::printf("  failure x%d: %s\n", count, text.c_str());

    const auto record = output.find("frames: ");
    long long frames = 0;
    double longest = 0;
    if (record != std::string::npos &&
        std::sscanf(output.c_str() + record, "frames: %lld, longest frame: %lf ms", &frames, &longest) == 2) {
        std::printf("master: exit code %d, frames %lld, longest frame %.2f ms\n", exitCode, frames, longest);
    } else {
        std::printf("master: exit code %d, no frame record in its output\n", exitCode);
    }
    const double userSeconds = static_cast<double>(usage.ru_utime.tv_sec) + usage.ru_utime.tv_usec / 1e6;
    const double systemSeconds = static_cast<double>(usage.ru_stime.tv_sec) + usage.ru_stime.tv_usec / 1e6;
    std::printf("master CPU: user %.2f s, system %.2f s\n", userSeconds, systemSeconds);
    // What the master spent per log-in over its whole log-in run (start-up and the idle
    // moments included, so a little high): crypto / that is the share of the bound the
    // master could reach with every core busy, whatever else runs on the machine.
    if (registered && total.allLogIns > 0) {
        const double perLogIn = (userSeconds + systemSeconds) / total.allLogIns;
        std::printf("master CPU per log-in %.3f ms (%d log-ins in its run); crypto / that = %.2f\n",
                    perLogIn * 1000.0, total.allLogIns, perLogIn > 0 ? cryptoCost / perLogIn : 0.0);
    }
    return registered && exitCode == 0 ? 0 : 1;
}
