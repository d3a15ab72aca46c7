// Round trips per second through the framework's client sockets on loopback, against
// the framework's server socket and, side by side, against a Node.js `ws` server that
// answers the same frames: 64 and 256 connections, 1 and 64 requests in flight each.
//
// The server socket runs in a process of its own (this program started again with
// "--serve"), pinned to the server cores, with the headless frame loop's pacing: it
// sleeps until its next 60 Hz frame or until a socket event wakes it. The Node server
// is installed with npm into a temporary folder by this program and pinned to the Node
// cores; without npm (or without network access for it) that half is skipped with a
// message. The clients run in kClientProcesses processes of their own (this program
// again, with "--clients"), on the client cores, each stepping its own main loop; their
// latencies are merged here.
//
//   bench_socket_requests [seconds=3] [server cores=0-1] [node cores=2-3] [client cores=4-11]
//                         [server io threads=0: half its cores]
//   bench_socket_requests --smoke      (one second of 8 connections, no Node.js side)
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/LoopbackPort.hpp"
#include "engine/base/MainLoopWake.hpp"
#include "framework/loop/QzUpdateRunner.hpp"
#include "framework/loop/STimer.hpp"
#include "framework/messages/IIncommingMessage.hpp"
#include "framework/sockets/ClientSocketWs.hpp"
#include "framework/sockets/ServerSocketWs.hpp"

extern char** environ;

using namespace zarvo;
using Clock = std::chrono::steady_clock;

namespace {

constexpr std::int16_t kEcho = 100;
constexpr std::size_t kBodyBytes = 32;
constexpr int kClientProcesses = 4;

// The Node server: answers each request frame (flags, op code, length, data, request
// id) with the framework's answer frame (the same op code and data, the response id
// and status Success), as the framework's server socket does.
constexpr const char* kNodeServer = R"JS(
const { WebSocketServer } = require('ws');
const port = Number(process.argv[2]);
const wss = new WebSocketServer({ port, host: '127.0.0.1', path: '/w', perMessageDeflate: false });
wss.on('connection', (ws) => {
  ws.on('message', (data) => {
    if (data.length < 11 || (data[0] & 1) === 0) return;
    const n = data.readInt32BE(3);
    const id = data.readInt32BE(7 + n);
    const out = Buffer.allocUnsafe(7 + n + 5);
    out[0] = 2;
    data.copy(out, 1, 1, 7 + n);
    out.writeInt32BE(id, 7 + n);
    out[11 + n] = 1;
    ws.send(out, { binary: true });
  });
});
wss.on('listening', () => console.log('listening'));
)JS";

void Frame() {
    QzUpdateRunner::Instance().Update();
    STimer::Instance().Update(0.0);
}

bool Pin(const std::string& cores) {
    cpu_set_t set;
    CPU_ZERO(&set);
    int first = -1, last = -1;
    if (std::sscanf(cores.c_str(), "%d-%d", &first, &last) != 2) first = last = std::atoi(cores.c_str());
    if (first < 0 || last < first) return false;
    for (int c = first; c <= last; ++c) CPU_SET(c, &set);
    return ::sched_setaffinity(0, sizeof set, &set) == 0;
}

// The server process: a framework server socket answering every request with its body,
// on a headless frame loop at 60 Hz woken by socket events.
int Serve(int port, int ioThreads) {
    ServerSocketWsSettings settings;
    settings.transport.ioThreads = ioThreads;
    settings.address = "127.0.0.1";
    settings.sendHoldSeconds = 0;
    settings.transport.maxConnectionsPerAddress = 0;
    ServerSocketWs server(settings);
    server.Connected().Subscribe([](const std::shared_ptr<IPeer>& peer) {
        peer->MessageReceived().Subscribe([](const std::shared_ptr<IIncommingMessage>& message) {
            message->Respond(message->AsBytes(), ResponseStatus::Success);
        });
    });
    if (!server.Listen(port)) return 1;
    std::printf("listening\n");
    std::fflush(stdout);
    for (;;) {
        const auto start = Clock::now();
        Frame();
        engine::MainLoopWake::WaitUntil(start + std::chrono::microseconds(16667));
    }
}

pid_t Spawn(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    return pid;
}

void Kill(pid_t pid) {
    if (pid <= 0) return;
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
}

double Percentile(std::vector<double>& values, double p) {
    if (values.empty()) return 0;
    const auto at = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1));
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(at), values.end());
    return values[at];
}

struct Result {
    double rate = 0;
    double p50 = 0, p99 = 0;
    bool ok = false;
};

// `connections` client sockets, `window` requests in flight each, for `seconds`.
Result Measure(std::uint16_t port, int connections, int window, int seconds, std::vector<double>* samples = nullptr) {
    ClientSocketWsSettings clientSettings;
    clientSettings.sendHoldSeconds = 0;
    std::vector<std::unique_ptr<ClientSocketWs>> clients;
    for (int i = 0; i < connections; ++i) {
        clients.push_back(std::make_unique<ClientSocketWs>(clientSettings));
        clients.back()->Connect("127.0.0.1", port);
    }
    const auto connectStart = Clock::now();
    auto connected = [&] {
        return std::all_of(clients.begin(), clients.end(), [](const auto& c) { return c->IsConnected(); });
    };
    while (!connected()) {
        if (Clock::now() - connectStart > std::chrono::seconds(30)) return {};
        Frame();
    }
    const std::vector<std::uint8_t> body(kBodyBytes, 0x5A);
    long long answered = 0;
    bool measuring = false, running = true;
    std::vector<double> latencies;
    latencies.reserve(4'000'000);
    std::function<void(ClientSocketWs&)> send = [&](ClientSocketWs& client) {
        const auto sent = Clock::now();
        client.SendMessage(kEcho, body, [&, sent](ResponseStatus status, const std::shared_ptr<IIncommingMessage>&) {
            if (status != ResponseStatus::Success) return;
            if (measuring) {
                ++answered;
                latencies.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
            }
            if (running) send(client);
        });
    };
    for (auto& client : clients) {
        for (int w = 0; w < window; ++w) send(*client);
    }
    const auto warm = Clock::now() + std::chrono::milliseconds(500);
    while (Clock::now() < warm) Frame();
    measuring = true;
    const auto start = Clock::now();
    const auto end = start + std::chrono::seconds(seconds);
    while (Clock::now() < end) Frame();
    measuring = false;
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    running = false;
    for (auto& client : clients) client->Disconnect();
    for (int i = 0; i < 20; ++i) Frame();
    Result result;
    result.ok = true;
    result.rate = static_cast<double>(answered) / elapsed;
    result.p50 = Percentile(latencies, 0.5);
    result.p99 = Percentile(latencies, 0.99);
    if (samples) *samples = std::move(latencies);
    return result;
}

// Waits for "listening" on a child's output by polling the port with a connect.
bool WaitListening(std::uint16_t port) {
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    while (Clock::now() < deadline) {
        ClientSocketWsSettings settings;
        ClientSocketWs probe(settings);
        probe.Connect("127.0.0.1", port);
        const auto until = Clock::now() + std::chrono::milliseconds(500);
        while (Clock::now() < until && !probe.IsConnected()) Frame();
        if (probe.IsConnected()) {
            probe.Disconnect();
            for (int i = 0; i < 5; ++i) Frame();
            return true;
        }
    }
    return false;
}

// npm install ws into a fresh folder; the folder, or empty when that failed.
std::string InstallNodeWs() {
    if (std::system("command -v npm >/dev/null 2>&1 && command -v node >/dev/null 2>&1") != 0) return {};
    std::string folder = (std::filesystem::temp_directory_path() / "zarvo-node-ws-XXXXXX").string();
    if (::mkdtemp(folder.data()) == nullptr) return {};
    std::ofstream(folder + "/server.js") << kNodeServer;
    const std::string command = "cd '" + folder + "' && npm install --silent --no-audit --no-fund ws@8 >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) {
        std::filesystem::remove_all(folder);
        return {};
    }
    return folder;
}

}  // namespace

// A client process: measures and writes its answered count, elapsed time and latencies
// (doubles, in ms) to `path`.
int RunClients(int port, int connections, int window, int seconds, const std::string& path) {
    std::vector<double> latencies;
    const Result result = Measure(static_cast<std::uint16_t>(port), connections, window, seconds, &latencies);
    if (!result.ok) return 1;
    std::ofstream out(path, std::ios::binary);
    const double rate = result.rate;
    out.write(reinterpret_cast<const char*>(&rate), sizeof rate);
    out.write(reinterpret_cast<const char*>(latencies.data()),
              static_cast<std::streamsize>(latencies.size() * sizeof(double)));
    return out ? 0 : 1;
}

// The same case from kClientProcesses processes at once, the connections split between them.
Result MeasureSpread(const char* self, const std::string& cores, std::uint16_t port, int connections, int window,
                     int seconds) {
    std::vector<pid_t> children;
    std::vector<std::string> files;
    for (int i = 0; i < kClientProcesses; ++i) {
        files.push_back((std::filesystem::temp_directory_path() /
                         ("zarvo-requests-" + std::to_string(::getpid()) + "-" + std::to_string(i)))
                            .string());
        children.push_back(Spawn({"taskset", "-c", cores, self, "--clients", std::to_string(port),
                                  std::to_string(connections / kClientProcesses), std::to_string(window),
                                  std::to_string(seconds), files.back()}));
    }
    Result total;
    total.ok = true;
    std::vector<double> latencies;
    for (std::size_t i = 0; i < children.size(); ++i) {
        int status = 0;
        if (children[i] <= 0 || ::waitpid(children[i], &status, 0) != children[i] || !WIFEXITED(status) ||
            WEXITSTATUS(status) != 0) {
            total.ok = false;
            continue;
        }
        std::ifstream in(files[i], std::ios::binary);
        double rate = 0;
        in.read(reinterpret_cast<char*>(&rate), sizeof rate);
        total.rate += rate;
        double value = 0;
        while (in.read(reinterpret_cast<char*>(&value), sizeof value)) latencies.push_back(value);
        std::filesystem::remove(files[i]);
    }
    total.p50 = Percentile(latencies, 0.5);
    total.p99 = Percentile(latencies, 0.99);
    return total;
}

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--serve") return Serve(std::atoi(argv[2]), std::atoi(argv[3]));
    if (argc == 7 && std::string(argv[1]) == "--clients") {
        return RunClients(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]), argv[6]);
    }
    // The smallest case, for the test run: one second of a few connections on any core,
    // without the Node.js side; it fails when no round trip came back.
    const bool smoke = argc == 2 && std::string(argv[1]) == "--smoke";
    const std::string anyCore = "0-" + std::to_string(std::max(1u, std::thread::hardware_concurrency()) - 1);
    const int seconds = smoke ? 1 : argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const std::string serverCores = smoke ? anyCore : argc > 2 ? argv[2] : "0-1";
    const std::string nodeCores = argc > 3 ? argv[3] : "2-3";
    const std::string clientCores = smoke ? anyCore : argc > 4 ? argv[4] : "4-11";
    // The server's io threads: 0 is its default, half the cores it may use.
    const int ioThreads = !smoke && argc > 5 ? std::atoi(argv[5]) : 0;

    const std::uint16_t serverPort = engine::FreeLoopbackPort();
    const pid_t server = Spawn(
        {"taskset", "-c", serverCores, argv[0], "--serve", std::to_string(serverPort), std::to_string(ioThreads)});
    std::string nodeFolder = smoke ? std::string() : InstallNodeWs();
    std::uint16_t nodePort = 0;
    pid_t node = -1;
    if (nodeFolder.empty()) {
        std::printf("Node.js side skipped: npm or node is missing, or `npm install ws` failed\n");
    } else {
        nodePort = engine::FreeLoopbackPort();
        node = Spawn({"taskset", "-c", nodeCores, "node", nodeFolder + "/server.js", std::to_string(nodePort)});
    }
    if (!Pin(clientCores)) std::printf("cannot pin the clients to %s\n", clientCores.c_str());
    if (server <= 0 || !WaitListening(serverPort)) {
        std::fprintf(stderr, "the server process did not start\n");
        Kill(server);
        Kill(node);
        return 1;
    }
    const bool withNode = node > 0 && WaitListening(nodePort);
    std::printf(
        "server cores %s, node cores %s, clients in %d processes on cores %s, %d s per case, "
        "%zu-byte bodies\n",
        serverCores.c_str(), nodeCores.c_str(), kClientProcesses, clientCores.c_str(), seconds, kBodyBytes);
    bool answered = true;
    for (const int connections : smoke ? std::vector<int>{8} : std::vector<int>{64, 256}) {
        for (const int window : smoke ? std::vector<int>{1} : std::vector<int>{1, 64}) {
            const Result ours = MeasureSpread(argv[0], clientCores, serverPort, connections, window, seconds);
            answered = answered && ours.ok && ours.rate > 0;
            Result theirs;
            if (withNode) theirs = MeasureSpread(argv[0], clientCores, nodePort, connections, window, seconds);
            std::printf("%3d connections, %2d in flight: server %9.0f/s (p50 %.3f ms, p99 %.3f ms)", connections,
                        window, ours.rate, ours.p50, ours.p99);
            if (withNode && theirs.ok) {
                std::printf(" | node %9.0f/s (p50 %.3f ms, p99 %.3f ms) | ratio %.2f", theirs.rate, theirs.p50,
                            theirs.p99, ours.rate / theirs.rate);
            }
            std::printf("\n");
            std::fflush(stdout);
        }
    }
    Kill(server);
    Kill(node);
    if (!nodeFolder.empty()) std::filesystem::remove_all(nodeFolder);
    return answered ? 0 : 2;
}
