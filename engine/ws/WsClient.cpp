/*
 * Runs client connections on shared io threads while the owner calls WsClient from its own thread.
 * Connect numbers an attempt, creates its session and posts Start to the client's io thread; there
 * resolve, connect and handshake each begin in the completion handler of the step before. Events
 * return through ClientCore::Deliver, which filters by attempt number, updates the status and
 * queues them for Drain. The core's mutex guards the attempt number and the session pointer, and
 * makes replacing an attempt a single step for both threads.
 */
#include "engine/ws/WsClient.hpp"

#include "engine/ws/detail/WsSession.hpp"  // first: it carries the <utility> fix for asio

#include <boost/asio/connect.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "engine/base/Guarded.hpp"
#include "engine/base/LogConsole.hpp"
#include "engine/ws/WsEventQueue.hpp"

namespace engine::ws {
namespace {

using namespace detail;

// The io threads shared by every client of the process (SetIoThreads of them, one by
// default). Clients hold them by shared pointer: they start with the first client and end
// with the last, so no client outlives them.
class SharedIo {
public:
    // Read only when Acquire builds a new set of threads, so a change leaves running ones as they
    // are.
    static std::atomic<int>& Wanted() {
        static std::atomic<int> wanted{1};
        return wanted;
    }

    static std::shared_ptr<SharedIo> Acquire() {
        static std::mutex mutex;
        // Weak, so that this variable does not keep the threads running: once the last client lets
        // go, lock() yields null and the next Acquire starts a new set.
        static std::weak_ptr<SharedIo> current;
        std::lock_guard lock(mutex);
        if (auto io = current.lock()) return io;
        auto io = std::make_shared<SharedIo>(std::max(1, Wanted().load()));
        current = io;
        return io;
    }

    explicit SharedIo(int threads) {
        for (int i = 0; i < threads; ++i) lanes_.push_back(std::make_unique<Lane>());
    }

    ~SharedIo() {
        // Each run() returns once the connections still closing on it have finished.
        for (auto& lane : lanes_) lane->work.reset();
        // All guards are released before the first join, so the lanes wind down side by side
        // instead of one after another.
        for (auto& lane : lanes_) {
            if (lane->thread.get_id() == std::this_thread::get_id()) {
                lane->thread.detach();
            } else {
                lane->thread.join();
            }
        }
    }

    SharedIo(const SharedIo&) = delete;
    SharedIo& operator=(const SharedIo&) = delete;

    // The io context of a new client: the threads in turn.
    asio::io_context& Next() { return lanes_[next_.fetch_add(1) % lanes_.size()]->io; }

private:
    // One context with one thread, so the handlers of a client's sessions never run at the same
    // time. The member order matters: the thread starts as it is constructed and uses io, so it
    // has to come last.
    struct Lane {
        asio::io_context io{1};
        // Keeps run() from returning while no connection has work pending. It is optional so that
        // the destructor can release it early.
        std::optional<asio::executor_work_guard<asio::io_context::executor_type>> work{io.get_executor()};
        std::thread thread{[this] {
            // A handler that throws must not end the process or the other clients.
            while (!Guarded([](std::string_view line) { LogConsole::Write(LogSeverity::Error, line); },
                            "WebSocket client: io thread", [this] { io.run(); })) {}
        }};
    };
    std::vector<std::unique_ptr<Lane>> lanes_;
    // Counts the clients served: with 3 lanes they get lanes 0, 1, 2, then 0 again.
    std::atomic<std::size_t> next_{0};
};

// The state a client shares with its sessions. Only events of the current attempt get
// through; the status follows them.
struct ClientCore final : SessionOwner {
    WsEventQueue events;
    std::mutex mutex;
    std::uint64_t attempt = 0;
    std::atomic<WsClientStatus> status{WsClientStatus::Closed};

    void Deliver(WsEvent event) override {
        std::lock_guard lock(mutex);
        // After a second Connect the attempt is 2, so a late Closed with id 1 stops here and
        // cannot mark the new attempt as closed.
        if (event.id != attempt) return;
        if (event.kind == WsEventKind::Opened) {
            // Close may have set Closed while this event was on its way; the status must not go
            // back to Open then.
            if (status.load() == WsClientStatus::Connecting) status.store(WsClientStatus::Open);
        } else if (event.kind == WsEventKind::Closed) {
            status.store(WsClientStatus::Closed);
        }
        // Pushed under the lock, so that Connect cannot raise the number and clear the queue
        // between the check above and this push.
        events.Push(std::move(event));
    }

    void Ended(std::uint64_t) override {}
};

// One connection attempt. Each completion handler first checks that the phase is still Handshake,
// because an attempt can be ended while a handler is already waiting to run.
class ClientSession final : public WsSession {
public:
    ClientSession(asio::io_context& io, std::shared_ptr<ClientCore> core, std::uint64_t attempt, SessionLimits limits,
                  std::string host, std::uint16_t port, std::string path, std::chrono::milliseconds timeout)
        : WsSession(tcp::socket(io), std::move(core), attempt, limits),
          resolver_(io),
          host_(std::move(host)),
          port_(port),
          path_(std::move(path)),
          timeout_(timeout) {}

    // Separate from the constructor because Self() needs a shared pointer that already owns the
    // session.
    void Start() {
        BindStream();
        if (timeout_.count() <= 0) {
            timedOut_ = true;
            // The error code is empty here; the flag set above makes Fail report the time-out
            // text.
            Fail({});
            return;
        }
        // Armed once for all the steps: if resolving takes 6 of 10 seconds, connect and handshake
        // share the other 4.
        ArmDeadline(timeout_);
        resolver_.async_resolve(host_, std::to_string(port_),
                                [self = Self()](const beast::error_code& ec, tcp::resolver::results_type results) {
                                    self->OnResolved(ec, std::move(results));
                                });
    }

private:
    // Each handler captures this pointer, which keeps the session alive until the pending
    // operation completes, even after the client has dropped it.
    std::shared_ptr<ClientSession> Self() { return std::static_pointer_cast<ClientSession>(shared_from_this()); }

    void OnResolved(const beast::error_code& ec, tcp::resolver::results_type results) {
        if (phase_ != Phase::Handshake) return;
        if (ec) return Fail(ec);
        // Tries the resolved endpoints in turn until one accepts.
        asio::async_connect(
            beast::get_lowest_layer(ws_), results,
            [self = Self()](const beast::error_code& error, const tcp::endpoint&) { self->OnConnected(error); });
    }

    void OnConnected(const beast::error_code& ec) {
        if (phase_ != Phase::Handshake) return;
        if (ec) return Fail(ec);
        beast::error_code ignored;
        // Turns off the delay that gathers small writes, so short frames leave at once. A failure
        // is ignored because the connection works without it.
        beast::get_lowest_layer(ws_).set_option(tcp::no_delay(true), ignored);
        // The first argument becomes the Host header: host "game" and port 9000 give "game:9000".
        ws_.async_handshake(host_ + ":" + std::to_string(port_), path_,
                            [self = Self()](const beast::error_code& error) { self->OnHandshake(error); });
    }

    void OnHandshake(const beast::error_code& ec) {
        if (phase_ != Phase::Handshake) return;
        if (ec) return Fail(ec);
        Opened();
    }

    void Fail(const beast::error_code& ec) {
        EndWithError(timedOut_ ? "Connection timed out" : ec.message());
        resolver_.cancel();
        CloseSocket();
    }

    void AbortHandshake(std::uint16_t code, std::string reason) override {
        // Ends with the caller's code and reason, where Fail ends with an error text. Cancelling
        // the resolver stops a pending resolve, and closing the socket stops a pending connect or
        // handshake.
        EndClean(code, std::move(reason));
        resolver_.cancel();
        CloseSocket();
    }

    void DeadlineExpired() override {
        if (phase_ == Phase::Handshake) {
            // The pending step fails with an abort; Fail then reports the time-out.
            timedOut_ = true;
            resolver_.cancel();
        }
        // Outside the handshake phase this is the only effect, and timedOut_ stays false.
        CloseSocket();
    }

    tcp::resolver resolver_;
    std::string host_;
    std::uint16_t port_;
    std::string path_;
    std::chrono::milliseconds timeout_;
    bool timedOut_ = false;
};

}  // namespace

struct WsClient::Impl {
    WsClientSettings settings;
    std::shared_ptr<SharedIo> io;  // declared first: destroyed after the session
    asio::io_context* context = nullptr;  // this client's io thread, one of io's
    // Sessions share the core, so it stays valid for one that is still closing after the client is
    // gone. The core holds no session, so no ownership cycle forms.
    std::shared_ptr<ClientCore> core = std::make_shared<ClientCore>();
    std::shared_ptr<ClientSession> session;  // the current attempt; guarded by core->mutex
};

void WsClient::SetIoThreads(int threads) { SharedIo::Wanted().store(std::max(1, threads)); }

WsClient::WsClient(WsClientSettings settings) : impl_(std::make_unique<Impl>()) { impl_->settings = settings; }

WsClient::~WsClient() {
    // Released at the end of the body, before impl_ is destroyed. That matters for the last
    // client: it then joins the io threads, which may need this mutex in Deliver to finish.
    std::lock_guard lock(impl_->core->mutex);
    if (impl_->session) impl_->session->RequestClose(kCloseNormal, {});
}

std::uint64_t WsClient::Connect(const std::string& host, std::uint16_t port, const std::string& path,
                                std::chrono::milliseconds timeout) {
    Impl& impl = *impl_;
    // The first Connect picks the io thread and later attempts stay on it, so an old session and
    // its successor never run in parallel.
    if (!impl.io) {
        impl.io = SharedIo::Acquire();
        impl.context = &impl.io->Next();
    }
    const SessionLimits limits{impl.settings.maxMessageBytes, impl.settings.maxQueuedBytes, impl.settings.closeTimeout};
    std::shared_ptr<ClientSession> session;
    std::uint64_t attempt = 0;
    {
        std::lock_guard lock(impl.core->mutex);
        // From here on the previous attempt's events are refused, and those it queued
        // already are dropped.
        attempt = ++impl.core->attempt;
        impl.core->events.Clear();
        impl.core->status.store(WsClientStatus::Connecting);
        if (impl.session) impl.session->RequestClose(kCloseNormal, {});
        session =
            std::make_shared<ClientSession>(*impl.context, impl.core, attempt, limits, host, port, path, timeout);
        impl.session = session;
    }
    // The captured pointer keeps the session alive until Start has run, even if another Connect
    // replaces it first. As Start runs on the io thread, an immediate failure also arrives as
    // events and not inside this call.
    asio::post(*impl.context, [session] { session->Start(); });
    return attempt;
}

bool WsClient::Send(std::vector<std::uint8_t> bytes) {
    std::lock_guard lock(impl_->core->mutex);
    // The session pointer outlives its connection, so the status has to be checked as well.
    if (!impl_->session || impl_->core->status.load() != WsClientStatus::Open) return false;
    // Called with the mutex held, which Deliver takes too: the session's Send and RequestClose
    // must not report events directly on the calling thread.
    return impl_->session->Send(std::move(bytes));
}

void WsClient::Close() {
    std::lock_guard lock(impl_->core->mutex);
    if (!impl_->session || impl_->core->status.load() == WsClientStatus::Closed) return;
    // Set at once instead of on the Closed event, so that Send refuses frames from here on and a
    // second Close does nothing.
    impl_->core->status.store(WsClientStatus::Closed);
    impl_->session->RequestClose(kCloseNormal, {});
}

WsClientStatus WsClient::Status() const { return impl_->core->status.load(); }

std::uint64_t WsClient::Attempt() const {
    std::lock_guard lock(impl_->core->mutex);
    return impl_->core->attempt;
}

// The queue has its own mutex, so this does not need the core's. Whatever out held before is
// cleared.
void WsClient::Drain(std::vector<WsEvent>& out) { impl_->core->events.Drain(out); }

std::vector<WsEvent> WsClient::Drain() {
    std::vector<WsEvent> out;
    impl_->core->events.Drain(out);
    return out;
}

// Returns true at once when events are already waiting.
bool WsClient::WaitForEvents(std::chrono::milliseconds timeout) { return impl_->core->events.Wait(timeout); }

}  // namespace engine::ws
