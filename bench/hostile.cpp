// The master under hostile load: clients that flood requests and never read the
// answers, and many idle connections, while normal clients keep logging in.
//
// Starts the zarvo executable as the master on a free loopback port with a fresh data
// folder, registers the normal bots, then opens the idle connections (upgraded, then
// silent) and starts the flooders: raw WebSocket connections that send requests for an
// op code without a handler as fast as the kernel takes them and read nothing, each
// reconnecting when the master cuts it off. The normal bots log in throughout the
// flood. The idle connections and the flooders come from their own loopback addresses
// (127.0.0.2 and up, at most kPerAddress per address), within the master's limit per
// address; the normal bots come from 127.0.0.1.
//
// Printed: the master's idle CPU, its RSS before, during (the peak) and after the
// flood, the normal log-ins' latency (median, 99th percentile), how often the
// flooders were cut off, the master's log volume, and its frame count and longest frame
// (its shutdown line, which covers the whole run).
//
//   bench_hostile [flood seconds=10] [flooders=100] [idle=2000] [normal=32]
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/resource.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "MasterBench.hpp"

using namespace masterbench;

namespace {

constexpr int kPerAddress = 50;
constexpr std::int16_t kUnhandledOpCode = 31999;

int Arg(int argc, char** argv, int index, int fallback) {
    return argc > index ? std::max(1, std::atoi(argv[index])) : fallback;
}

// The master's resident memory in MiB, from /proc.
double RssMiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
    }
    return 0;
}

// The master's CPU time so far in seconds (user and system), from /proc.
double CpuSeconds(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const auto close = text.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14) utime = std::strtoull(field.c_str(), nullptr, 10);
        if (i == 15) stime = std::strtoull(field.c_str(), nullptr, 10);
    }
    return static_cast<double>(utime + stime) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// A blocking TCP connection from 127.0.0.`host` to the master, upgraded to WebSocket.
int OpenUpgraded(int host, int port, int receiveBuffer = 0) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl((127u << 24) | static_cast<unsigned>(host));
    if (receiveBuffer > 0) ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    sockaddr_in remote{};
    remote.sin_family = AF_INET;
    remote.sin_port = htons(static_cast<std::uint16_t>(port));
    remote.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    timeval tv{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        ::connect(fd, reinterpret_cast<sockaddr*>(&remote), sizeof remote) != 0) {
        ::close(fd);
        return -1;
    }
    const std::string request =
        "GET /w HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
        "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n";
    if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size())) {
        ::close(fd);
        return -1;
    }
    std::string header;
    char c = 0;
    while (header.find("\r\n\r\n") == std::string::npos && ::recv(fd, &c, 1, 0) == 1) header += c;
    if (header.rfind("HTTP/1.1 101", 0) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Many masked client frames, each a request (with an id) for an op code the master has
// no handler for: it answers every one with NotHandled.
std::string FloodBuffer() {
    std::string out;
    for (std::int32_t id = 1; out.size() < 32 * 1024; ++id) {
        zarvo::Message message(kUnhandledOpCode);
        message.SetAckRequestId(id);
        const auto frame = message.ToBytes();
        out += static_cast<char>(0x82);
        out += static_cast<char>(0x80 | frame.size());  // small frames: 7-bit length
        const char mask[4] = {0x11, 0x22, 0x33, 0x44};
        out.append(mask, 4);
        for (std::size_t i = 0; i < frame.size(); ++i) out += static_cast<char>(frame[i] ^ mask[i % 4]);
    }
    return out;
}

struct FloodTally {
    std::atomic<long long> bytesSent{0};
    std::atomic<int> cutOff{0};
    std::atomic<int> reconnectFailures{0};
};

// One thread's flooders: sends until the master closes a connection, then reconnects.
void Flood(std::vector<int> hosts, int port, const std::atomic<bool>& running, FloodTally& tally) {
    const std::string buffer = FloodBuffer();
    std::vector<int> fds(hosts.size(), -1);
    while (running.load(std::memory_order_relaxed)) {
        for (std::size_t i = 0; i < fds.size() && running; ++i) {
            if (fds[i] < 0) {
                fds[i] = OpenUpgraded(hosts[i], port, 4096);
                if (fds[i] < 0) {
                    ++tally.reconnectFailures;
                    continue;
                }
            }
            const ssize_t n = ::send(fds[i], buffer.data(), buffer.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0) {
                tally.bytesSent += n;
            } else if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
                ::close(fds[i]);
                fds[i] = -1;
                ++tally.cutOff;
            } else if (n < 0) {
                // Our send buffer is full because the master stopped reading us (or is
                // behind): find out whether it has closed the connection.
                char probe;
                if (::recv(fds[i], &probe, 1, MSG_DONTWAIT | MSG_PEEK) == 0) {
                    ::close(fds[i]);
                    fds[i] = -1;
                    ++tally.cutOff;
                }
            }
        }
        std::this_thread::yield();
    }
    for (const int fd : fds) {
        if (fd >= 0) ::close(fd);
    }
}

// Address hosts 2, 3, ... each used kPerAddress times, from `first` on.
std::vector<int> Hosts(int count, int& next) {
    std::vector<int> out;
    for (int i = 0; i < count; ++i, ++next) out.push_back(2 + next / kPerAddress);
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    const int floodSeconds = Arg(argc, argv, 1, 10);
    const int flooders = Arg(argc, argv, 2, 100);
    const int idleCount = Arg(argc, argv, 3, 2000);
    const int normal = Arg(argc, argv, 4, 32);

    // Room for every connection on both ends (the master inherits the limit).
    rlimit files{};
    ::getrlimit(RLIMIT_NOFILE, &files);
    files.rlim_cur = files.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &files);

    const TempDataFolder dataFolder("zarvo-hostile");
    if (!dataFolder.Made()) return 1;

    Shared shared;
    shared.port = FreePort();
    MasterChild master;
    if (!master.Start({ZARVO_BINARY, "-batchmode", "-kelStartMaster", "-kelMasterPort", std::to_string(shared.port)}))
        return 1;
    auto keyPair = engine::crypto::RsaKey::Generate(2048);
    if (!keyPair) return 1;
    shared.keyPair = std::make_shared<const engine::crypto::RsaKey>(std::move(*keyPair));
    shared.publicKeyXml = zarvo::SerializationExtensions::ToBytes(shared.keyPair->PublicXml());
    if (!master.WaitForOutput("Started on port: " + std::to_string(shared.port), kStartLimit)) {
        std::fprintf(stderr, "the master did not start:\n%s\n", master.Output().c_str());
        return 1;
    }
    const pid_t pid = master.Pid();

    // Idle CPU: the master alone for 3 s.
    const double cpuBefore = CpuSeconds(pid);
    std::this_thread::sleep_for(std::chrono::seconds(3));
    const double idleCpu = (CpuSeconds(pid) - cpuBefore) / 3.0;
    const double rssIdle = RssMiB(pid);

    std::vector<std::unique_ptr<Bot>> bots;
    for (int i = 0; i < normal; ++i) bots.push_back(std::make_unique<Bot>(i, shared));
    std::mutex tallyMutex;
    Tally total;
    std::vector<std::thread> botThreads;
    for (int t = 0; t < 2; ++t) {
        std::vector<Bot*> share;
        for (int i = t; i < normal; i += 2) share.push_back(bots[static_cast<std::size_t>(i)].get());
        botThreads.emplace_back(RunBots, std::move(share), std::ref(shared), std::ref(tallyMutex), std::ref(total));
    }
    const auto registrationStart = Clock::now();
    auto all = [&](auto predicate) { return std::all_of(bots.begin(), bots.end(), predicate); };
    while (!all([](const auto& b) { return b->Registered() && b->Idle(); }) &&
           Clock::now() - registrationStart < kStartLimit)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));

    int next = 0;
    std::vector<int> idle;
    for (const int host : Hosts(idleCount, next)) {
        const int fd = OpenUpgraded(host, shared.port);
        if (fd >= 0) idle.push_back(fd);
    }
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const double rssBefore = RssMiB(pid);

    // The flood, with the normal log-ins running through it.
    std::atomic<bool> flooding{true};
    FloodTally flood;
    std::vector<std::thread> floodThreads;
    const auto floodHosts = Hosts(flooders, next);
    constexpr int kFloodThreads = 4;
    for (int t = 0; t < kFloodThreads; ++t) {
        std::vector<int> mine;
        for (std::size_t i = static_cast<std::size_t>(t); i < floodHosts.size(); i += kFloodThreads)
            mine.push_back(floodHosts[i]);
        floodThreads.emplace_back(Flood, std::move(mine), shared.port, std::cref(flooding), std::ref(flood));
    }
    std::this_thread::sleep_for(std::chrono::seconds(1));
    shared.cycling = false;
    const auto start = Clock::now();
    for (int i = 0; i < normal; ++i) bots[static_cast<std::size_t>(i)]->StartLogIns(start + kSpread * i / normal);
    shared.windowStart = start;
    shared.windowEnd = start + std::chrono::seconds(floodSeconds);
    shared.cycling = true;
    double rssPeak = 0;
    while (Clock::now() < shared.windowEnd) {
        rssPeak = std::max(rssPeak, RssMiB(pid));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    shared.cycling = false;
    flooding = false;
    for (auto& t : floodThreads) t.join();
    const auto drainStart = Clock::now();
    while (!all([](const auto& b) { return b->Idle(); }) && Clock::now() - drainStart < std::chrono::seconds(10))
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::this_thread::sleep_for(std::chrono::seconds(3));
    const double rssAfter = RssMiB(pid);
    for (const int fd : idle) ::close(fd);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const double rssAfterIdleClosed = RssMiB(pid);

    shared.running = false;
    for (auto& t : botThreads) t.join();
    rusage usage{};
    const int exitCode = master.Stop(std::chrono::seconds(30), usage);
    const std::string output = master.Output();
    if (std::getenv("ZARVO_BENCH_LOG")) std::ofstream(std::getenv("ZARVO_BENCH_LOG")) << output;

    std::printf("master idle CPU: %.2f%% of a core; RSS idle %.1f MiB\n", idleCpu * 100.0, rssIdle);
    std::printf(
        "%zu of %d idle connections open; %d flooders (%.1f MiB sent, cut off %d times, %d failed reconnects)\n",
        idle.size(), idleCount, flooders, static_cast<double>(flood.bytesSent) / (1024.0 * 1024.0), flood.cutOff.load(),
        flood.reconnectFailures.load());
    std::printf(
        "master RSS MiB: before the flood %.1f, peak during %.1f, after %.1f (%.2fx before), "
        "after the idle ones closed %.1f\n",
        rssBefore, rssPeak, rssAfter, rssBefore > 0 ? rssAfter / rssBefore : 0.0, rssAfterIdleClosed);
    std::printf("normal log-ins during the flood: %d (failures %d)\n", total.logIns, total.failures);
    PrintPercentiles("normal cycle (connect, key exchange, log-in)", total.cycleMillis);
    PrintPercentiles("normal log-in request", total.requestMillis);
    for (const auto& [text, count] : total.failureTexts) std::printf("  failure x%d: %s\n", count, text.c_str());
    std::printf("master log: %zu bytes\n", output.size());
    const auto record = output.find("frames: ");
    long long frames = 0;
    double longest = 0;
    if (record != std::string::npos &&
        std::sscanf(output.c_str() + record, "frames: %lld, longest frame: %lf ms", &frames, &longest) == 2) {
        std::printf("master: exit code %d, frames %lld, longest frame %.2f ms\n", exitCode, frames, longest);
    } else {
        std::printf("master: exit code %d, no frame record in its output\n", exitCode);
    }
    return exitCode == 0 ? 0 : 1;
}
