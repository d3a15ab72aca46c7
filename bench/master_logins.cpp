// Log-ins per second at the real master, and its longest frame under that load.
//
// Starts the zarvo executable as the master (-batchmode -kelStartMaster) on a free
// loopback port with a fresh data folder ($ZARVO_DATA_DIR, removed afterwards), gives
// every bot an account of its own (one registration each), then lets the bots loop for
// the measured time: connect, key exchange (32001), log-in (32024) with the bot's
// account, disconnect. The bots are plain WebSocket clients on a few threads of this
// process that build and parse the framework's frames themselves; they share one RSA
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
// Run (Release build):
//   cmake -S . -B build -DCMAKE_BUILD_TYPE=Release && cmake --build build -j8 --target zarvo bench_master_logins
//   ./build/bench_master_logins [clients=64] [seconds=5]
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "BenchArgs.hpp"
#include "engine/base/LoopbackPort.hpp"
#include "engine/process/Process.hpp"
#include "engine/crypto/RsaKey.hpp"
#include "engine/ws/WsClient.hpp"
#include "framework/client/KelSecurity.hpp"
#include "engine/base/Utf16.hpp"
#include "framework/packets/AccountInfoPacket.hpp"
#include "framework/messages/KelOpCodes.hpp"
#include "framework/messages/Message.hpp"
#include "framework/messages/MessageHelper.hpp"
#include "framework/wire/SerializationExtensions.hpp"

namespace {

using Clock = std::chrono::steady_clock;
using engine::ws::WsEvent;
using engine::ws::WsEventKind;
using zarvo::KelOpCodes;
using zarvo::ResponseStatus;

constexpr auto kStartLimit = std::chrono::seconds(60);
constexpr auto kConnectTimeout = std::chrono::seconds(10);
// Registrations under way at once: few enough that their password hashing does not make
// the master's longest frame, which should come from the log-ins.
constexpr int kConcurrentRegistrations = 16;
// The bots start their log-in loops spread over one cycle, as independent clients would,
// rather than all at once; the measured window opens after this warm-up.
constexpr auto kWarmUp = std::chrono::seconds(1);
constexpr auto kSpread = std::chrono::milliseconds(250);

double Millis(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }
double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

int FreePort() { return engine::FreeLoopbackPort(); }

// The master process with its standard output and error read by a thread of ours, so
// that its logging never blocks on a full pipe.
class MasterChild {
public:
    bool Start(std::vector<std::string> args) {
        const std::string program = args.front();
        args.erase(args.begin());
        auto started = engine::process::Process::Start(program, args, engine::process::Output::Capture);
        if (!started.Ok()) {
            std::fprintf(stderr, "%s\n", started.message.c_str());
            return false;
        }
        process_ = std::move(started.process);
        reader_ = std::thread([this] {
            std::string chunk;
            for (;;) {
                const auto status = process_.ReadOutput(chunk, std::chrono::milliseconds(200));
                if (status == engine::process::ReadStatus::Ended) break;
                if (chunk.empty()) continue;
                std::lock_guard lock(mutex_);
                output_ += chunk;
                chunk.clear();
                changed_.notify_all();
            }
            std::lock_guard lock(mutex_);
            ended_ = true;
            changed_.notify_all();
        });
        return true;
    }

    ~MasterChild() {
        if (process_.Valid() && !process_.TryWait()) {
            process_.Kill(SIGKILL);
            process_.Wait();
        }
        if (reader_.joinable()) reader_.join();
    }

    bool WaitForOutput(const std::string& text, Clock::duration limit) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, limit, [&] { return ended_ || output_.find(text) != std::string::npos; }) &&
               output_.find(text) != std::string::npos;
    }

    // SIGTERM, then the exit code (-1 when it did not end in time) and its CPU use.
    int Stop(Clock::duration limit, engine::process::CpuTime& usage) {
        process_.Kill(SIGTERM);
        const auto deadline = Clock::now() + limit;
        std::optional<engine::process::ExitStatus> exit;
        while (!(exit = process_.TryWait())) {
            if (Clock::now() > deadline) return -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        usage = process_.Usage().value_or(engine::process::CpuTime{});
        reader_.join();
        return exit->kind == engine::process::ExitStatus::Kind::Exited ? exit->value : 128 + exit->value;
    }

    std::string Output() {
        std::lock_guard lock(mutex_);
        return output_;
    }

private:
    engine::process::Process process_;
    std::thread reader_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::string output_;
    bool ended_ = false;
};

struct Shared {
    int port = 0;
    std::shared_ptr<const engine::crypto::RsaKey> keyPair;
    std::vector<std::uint8_t> publicKeyXml;
    std::atomic<bool> running{true};
    // Bots start new cycles only while this is set; set again for the measured phase.
    std::atomic<bool> cycling{true};
    std::atomic<int> registrationsUnderWay{0};
    Clock::time_point windowStart;
    Clock::time_point windowEnd = Clock::time_point::max();
};

// What one thread's bots counted; merged at the end.
struct Tally {
    int registered = 0;
    int logIns = 0;
    int failures = 0;
    std::vector<double> cycleMillis;    // connect to log-in answer
    std::vector<double> requestMillis;  // log-in request to its answer
    std::map<std::string, int> failureTexts;
};

class Bot {
public:
    Bot(int index, Shared& shared)
        : shared_(shared),
          username_("bot" + std::to_string(index)),
          password_("bench pass " + std::to_string(index)),
          email_("bot" + std::to_string(index) + "@bench.test") {}

    // Read by the main thread as progress; written by the bot's thread.
    bool Registered() const { return registered_; }
    bool Idle() const { return phase_ == Phase::Idle; }

    // Handles what happened since the last call; true when anything did.
    bool Step(Tally& tally) {
        if (phase_ == Phase::Idle) {
            // The window's bounds are written before `cycling` is set, so a cycle started
            // after seeing it reads them safely.
            if (!shared_.cycling || (registering_ && registered_)) return false;
            if (!registering_ && Clock::now() < notBefore_) return false;
            if (registering_ && ++shared_.registrationsUnderWay > kConcurrentRegistrations) {
                --shared_.registrationsUnderWay;
                return false;
            }
            cycleStart_ = Clock::now();
            ws_.Connect("127.0.0.1", static_cast<std::uint16_t>(shared_.port), "/w", kConnectTimeout);
            phase_ = Phase::Connecting;
            return true;
        }
        ws_.Drain(events_);
        for (auto& event : events_) Handle(event, tally);
        return !events_.empty();
    }

    // The first cycle registers; the following ones log in, from `notBefore` on.
    void StartLogIns(Clock::time_point notBefore) {
        notBefore_ = notBefore;
        registering_ = false;
    }

private:
    enum class Phase { Idle, Connecting, KeyExchange, Request, Closing };

    void Send(std::int16_t opCode, std::vector<std::uint8_t> data) {
        zarvo::Message message(opCode, std::move(data));
        message.SetAckRequestId(++requestId_);
        ws_.Send(message.ToBytes());
    }

    void Fail(Tally& tally, const std::string& why) {
        ++tally.failures;
        ++tally.failureTexts[why];
        ws_.Close();
        phase_ = Phase::Closing;
    }

    void Handle(WsEvent& event, Tally& tally) {
        switch (event.kind) {
            case WsEventKind::Opened:
                Send(KelOpCodes::AesKeyRequest, shared_.publicKeyXml);
                phase_ = Phase::KeyExchange;
                break;
            case WsEventKind::Message:
                OnFrame(event.data, tally);
                break;
            case WsEventKind::Error:
                if (phase_ != Phase::Closing) Fail(tally, "connection error: " + event.text);
                break;
            case WsEventKind::Closed:
                if (phase_ != Phase::Closing) {
                    ++tally.failures;
                    ++tally.failureTexts["closed by the master"];
                }
                if (registering_) --shared_.registrationsUnderWay;
                phase_ = Phase::Idle;
                break;
        }
    }

    void OnFrame(const std::vector<std::uint8_t>& frame, Tally& tally) {
        const auto answer = zarvo::MessageHelper::FromBytes(frame, 0, nullptr);
        if (!answer || answer->AckRequestId() != requestId_) return Fail(tally, "unexpected frame");
        if (answer->Status() != ResponseStatus::Success) return Fail(tally, answer->AsString());
        if (phase_ == Phase::KeyExchange) {
            const auto plain = shared_.keyPair->Decrypt(answer->AsBytes());
            const auto key = plain ? zarvo::Utf16::DecodeLittleEndian(*plain) : std::nullopt;
            if (!key) return Fail(tally, "undecryptable key");
            zarvo::StringDictionary body{{"username", username_}, {"password", password_}};
            if (registering_) body.emplace("email", email_);
            requestStart_ = Clock::now();
            Send(registering_ ? KelOpCodes::RegisterAccount : KelOpCodes::LogIn,
                 zarvo::KelSecurity::EncryptAES(zarvo::SerializationExtensions::ToBytes(body), *key));
            phase_ = Phase::Request;
            return;
        }
        if (phase_ != Phase::Request) return Fail(tally, "answer out of turn");
        const auto now = Clock::now();
        if (registering_) {
            registered_ = true;
            ++tally.registered;
        } else {
            zarvo::AccountInfoPacket account;
            try {
                answer->Deserialize(account);
            } catch (const std::exception&) {
                return Fail(tally, "malformed account");
            }
            if (account.Username != username_) return Fail(tally, "wrong account " + account.Username);
            // Counted when the whole cycle lies in the measured window.
            if (cycleStart_ >= shared_.windowStart && now <= shared_.windowEnd) {
                ++tally.logIns;
                tally.cycleMillis.push_back(Millis(now - cycleStart_));
                tally.requestMillis.push_back(Millis(now - requestStart_));
            }
        }
        ws_.Close();
        phase_ = Phase::Closing;
    }

    Shared& shared_;
    std::string username_;
    std::string password_;
    std::string email_;
    engine::ws::WsClient ws_;
    std::vector<WsEvent> events_;
    std::atomic<Phase> phase_ = Phase::Idle;
    std::atomic<bool> registering_ = true;
    std::atomic<bool> registered_ = false;
    std::int32_t requestId_ = 0;
    Clock::time_point cycleStart_;
    Clock::time_point requestStart_;
    Clock::time_point notBefore_;
};

// One thread's share of the bots, stepped until the run ends.
void RunBots(std::vector<Bot*> bots, Shared& shared, std::mutex& tallyMutex, Tally& total) {
    Tally mine;
    while (shared.running.load(std::memory_order_relaxed)) {
        bool busy = false;
        for (Bot* bot : bots) busy |= bot->Step(mine);
        if (!busy) std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    std::lock_guard lock(tallyMutex);
    total.registered += mine.registered;
    total.logIns += mine.logIns;
    total.failures += mine.failures;
    total.cycleMillis.insert(total.cycleMillis.end(), mine.cycleMillis.begin(), mine.cycleMillis.end());
    total.requestMillis.insert(total.requestMillis.end(), mine.requestMillis.begin(), mine.requestMillis.end());
    for (const auto& [text, count] : mine.failureTexts) total.failureTexts[text] += count;
}

void PrintPercentiles(const char* what, std::vector<double> values) {
    if (values.empty()) {
        std::printf("%s: no samples\n", what);
        return;
    }
    std::sort(values.begin(), values.end());
    auto at = [&](double q) { return values[static_cast<std::size_t>(q * static_cast<double>(values.size() - 1))]; };
    std::printf("%s ms: p50 %.1f  p90 %.1f  p99 %.1f  max %.1f\n", what, at(0.5), at(0.9), at(0.99), values.back());
}

}  // namespace

int main(int argc, char** argv) {
    const int clients = bench::Arg(argc, argv, 1, 64);
    const int seconds = bench::Arg(argc, argv, 2, 5);
    const int threads = std::min(clients, 4);

    std::string folder = (std::filesystem::temp_directory_path() / "zarvo-bench-XXXXXX").string();
    if (::mkdtemp(folder.data()) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    struct RemoveFolder {
        std::string path;
        ~RemoveFolder() {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
    } removeFolder{folder};
    ::setenv("ZARVO_DATA_DIR", folder.c_str(), 1);

    Shared shared;
    shared.port = FreePort();
    const std::vector<std::string> masterArgs{ZARVO_BINARY, "-batchmode", "-kelStartMaster", "-kelMasterPort",
                                              std::to_string(shared.port)};
    auto master = std::make_unique<MasterChild>();
    if (!master->Start(masterArgs)) return 1;

    auto keyPair = engine::crypto::RsaKey::Generate(2048);
    if (!keyPair) {
        std::fprintf(stderr, "cannot make an RSA key pair\n");
        return 1;
    }
    shared.keyPair = std::make_shared<const engine::crypto::RsaKey>(std::move(*keyPair));
    shared.publicKeyXml = zarvo::SerializationExtensions::ToBytes(shared.keyPair->PublicXml());

    if (!master->WaitForOutput("Started on port: " + std::to_string(shared.port), kStartLimit)) {
        std::fprintf(stderr, "the master did not start:\n%s\n", master->Output().c_str());
        return 1;
    }
    std::printf("master on port %d; %d clients on %d threads, %d s\n", shared.port, clients, threads, seconds);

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
        engine::process::CpuTime registrationUsage;
        master->Stop(std::chrono::seconds(30), registrationUsage);
        master = std::make_unique<MasterChild>();
        if (!master->Start(masterArgs) ||
            !master->WaitForOutput("Started on port: " + std::to_string(shared.port), kStartLimit)) {
            std::fprintf(stderr, "the master did not start again:\n%s\n", master->Output().c_str());
            return 1;
        }
        shared.cycling = false;
        const auto start = Clock::now();
        for (int i = 0; i < clients; ++i)
            bots[static_cast<std::size_t>(i)]->StartLogIns(start + kSpread * i / clients);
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

    engine::process::CpuTime usage;
    const int exitCode = master->Stop(std::chrono::seconds(30), usage);
    const std::string output = master->Output();

    if (!registered) {
        std::fprintf(stderr, "only %d of %d bots registered in %.0f s\n", total.registered, clients,
                     Seconds(kStartLimit));
    } else {
        std::printf("registered %d accounts in %.2f s\n", total.registered, registrationSeconds);
        std::printf("log-ins: %d in %d s = %.1f per second (failures %d)\n", total.logIns, seconds,
                    total.logIns / static_cast<double>(seconds), total.failures);
        PrintPercentiles("cycle (connect, key exchange, log-in)", total.cycleMillis);
        PrintPercentiles("log-in request", total.requestMillis);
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
    std::printf("master CPU: user %.2f s, system %.2f s\n", usage.userSeconds, usage.systemSeconds);
    return registered && exitCode == 0 ? 0 : 1;
}
