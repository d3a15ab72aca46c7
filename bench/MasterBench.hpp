#pragma once
// What the master benchmarks share: the master as a child process (engine/process; its
// output read by a thread, its shutdown frame record parsed), and bots that register and
// log in over the master's WebSocket with the framework's frames, the way a client does.
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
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
#include "engine/process/Process.hpp"
#include "engine/ws/WsClient.hpp"
#include "framework/client/KelSecurity.hpp"
#include "framework/messages/KelOpCodes.hpp"
#include "framework/messages/Message.hpp"
#include "framework/messages/MessageHelper.hpp"
#include "framework/packets/AccountInfoPacket.hpp"
#include "framework/wire/SerializationExtensions.hpp"

namespace masterbench {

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

// A temporary data folder for the benchmark's master (ZARVO_DATA_DIR), removed at the end.
class TempDataFolder {
public:
    explicit TempDataFolder(const std::string& prefix) {
        std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::perror("mkdtemp");
            return;
        }
        path_ = pattern;
        ::setenv("ZARVO_DATA_DIR", path_.c_str(), 1);
    }
    ~TempDataFolder() {
        if (path_.empty()) return;
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDataFolder(const TempDataFolder&) = delete;
    TempDataFolder& operator=(const TempDataFolder&) = delete;
    bool Made() const { return !path_.empty(); }
    std::filesystem::path Path() const { return path_; }

private:
    std::string path_;
};

inline double Millis(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }
inline double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

inline int FreePort() { return engine::FreeLoopbackPort(); }

// The master process with its standard output and error read by a thread of ours, so
// that its logging never blocks on a full pipe.
class MasterChild {
public:
    bool Start(std::vector<std::string> args) {
        const std::string program = args.front();
        args.erase(args.begin());
        auto started = engine::process::Process::Start(program, args, engine::process::Output::Capture);
        if (!started.process.Valid()) {
            std::fprintf(stderr, "cannot start %s: %s\n", program.c_str(), std::strerror(started.error));
            return false;
        }
        process_ = std::move(started.process);
        reader_ = std::thread([this] {
            std::string chunk;
            for (;;) {
                chunk.clear();
                const auto status = process_.ReadOutput(chunk, std::chrono::milliseconds(100));
                std::lock_guard lock(mutex_);
                output_ += chunk;
                if (status == engine::process::ReadStatus::Ended) ended_ = true;
                changed_.notify_all();
                if (ended_) return;
            }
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
    int Stop(Clock::duration limit, rusage& usage) {
        process_.Kill(SIGTERM);
        const auto deadline = Clock::now() + limit;
        std::optional<engine::process::ExitStatus> exit;
        while (!(exit = process_.TryWait())) {
            if (Clock::now() > deadline) return -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        if (reader_.joinable()) reader_.join();
        if (const auto cpu = process_.Usage()) {
            usage.ru_utime = Timeval(cpu->userSeconds);
            usage.ru_stime = Timeval(cpu->systemSeconds);
        }
        return exit->kind == engine::process::ExitStatus::Kind::Exited ? exit->value : 128 + exit->value;
    }

    pid_t Pid() const { return process_.Pid(); }

    std::string Output() {
        std::lock_guard lock(mutex_);
        return output_;
    }

private:
    static timeval Timeval(double seconds) {
        timeval t{};
        t.tv_sec = static_cast<time_t>(seconds);
        t.tv_usec = static_cast<suseconds_t>((seconds - static_cast<double>(t.tv_sec)) * 1e6);
        return t;
    }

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
    int allLogIns = 0;  // also those outside the measured window: the master's whole run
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
            ++tally.allLogIns;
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
inline void RunBots(std::vector<Bot*> bots, Shared& shared, std::mutex& tallyMutex, Tally& total) {
    Tally mine;
    while (shared.running.load(std::memory_order_relaxed)) {
        bool busy = false;
        for (Bot* bot : bots) busy |= bot->Step(mine);
        if (!busy) std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    std::lock_guard lock(tallyMutex);
    total.registered += mine.registered;
    total.logIns += mine.logIns;
    total.allLogIns += mine.allLogIns;
    total.failures += mine.failures;
    total.cycleMillis.insert(total.cycleMillis.end(), mine.cycleMillis.begin(), mine.cycleMillis.end());
    total.requestMillis.insert(total.requestMillis.end(), mine.requestMillis.begin(), mine.requestMillis.end());
    for (const auto& [text, count] : mine.failureTexts) total.failureTexts[text] += count;
}

inline void PrintPercentiles(const char* what, std::vector<double> values) {
    if (values.empty()) {
        std::printf("%s: no samples\n", what);
        return;
    }
    std::sort(values.begin(), values.end());
    auto at = [&](double q) { return values[static_cast<std::size_t>(q * static_cast<double>(values.size() - 1))]; };
    std::printf("%s ms: p50 %.1f  p90 %.1f  p99 %.1f  max %.1f\n", what, at(0.5), at(0.9), at(0.99), values.back());
}

}  // namespace masterbench
