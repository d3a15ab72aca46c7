#include "engine/ws/WsServer.hpp"

#include "engine/ws/detail/WsSession.hpp"  // first: it carries the <utility> fix for asio

#include "engine/base/UsableCores.hpp"

#include <boost/asio/dispatch.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/http/write.hpp>
#include <boost/beast/websocket/rfc6455.hpp>

#include <sched.h>

#include <algorithm>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>

#include "engine/base/Guarded.hpp"
#include "engine/base/LogConsole.hpp"
#include "engine/base/LogThrottle.hpp"
#include "engine/ws/WsEventQueue.hpp"

namespace engine::ws {
namespace {

using namespace detail;
namespace http = beast::http;

// An upgrade request has a request line and a few headers; nothing larger is read.
constexpr std::uint32_t kMaxRequestHeaderBytes = 8 * 1024;
constexpr std::chrono::milliseconds kAcceptRetry{100};
// Refused connections and failed accepts: the first few lines, then one per interval.
constexpr int kLogBurst = 3;
constexpr double kLogIntervalSeconds = 10.0;

double SteadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Writes `line` when the throttle lets it through, with the count of lines held back.
void LogThrottled(LogThrottle& throttle, const std::string& line) {
    std::uint64_t heldBack = 0;
    if (!throttle.Allow(SteadySeconds(), heldBack)) return;
    LogConsole::Write(LogSeverity::Warning,
                      "WebSocket server: " + line +
                          (heldBack ? " (" + std::to_string(heldBack) + " more like it not logged)" : std::string()));
}

// Outside text put into a log line: printable ASCII only, and not too much of it.
std::string Printable(std::string_view text) {
    constexpr std::size_t kMax = 80;
    std::string out;
    for (char c : text.substr(0, kMax)) out += (c >= 0x20 && c < 0x7f) ? c : '?';
    if (text.size() > kMax) out += "...";
    return out;
}

void LogWarning(const std::string& line) { LogConsole::Write(LogSeverity::Warning, "WebSocket server: " + line); }

class ServerSession;

// What the sessions of one server share: the event queue and the table of live
// connections. It outlives the io thread and every session.
struct ServerCore final : SessionOwner {
    WsEventQueue events;
    std::string path;
    std::chrono::milliseconds handshakeTimeout{0};

    std::mutex mutex;
    bool running = false;
    std::uint64_t lastId = 0;
    struct Entry {
        std::weak_ptr<ServerSession> session;
        std::string address;
    };
    std::unordered_map<std::uint64_t, Entry> sessions;
    // Connections per remote address, for the per-address limit.
    std::unordered_map<std::string, int> perAddress;

    std::size_t maxBacklog = 0;
    std::size_t maxPerConnection = 0;
    // Undrained messages per connection, and the sessions that stopped reading: for the
    // whole queue (`paused`) or for their own share of it (Flow::paused).
    struct Flow {
        std::size_t pending = 0;
        std::shared_ptr<WsSession> paused;
    };
    std::mutex flowMutex;
    std::unordered_map<std::uint64_t, Flow> flows;
    std::vector<std::shared_ptr<WsSession>> paused;

    void Deliver(WsEvent event) override {
        if (event.kind == WsEventKind::Message && maxPerConnection > 0) {
            std::lock_guard lock(flowMutex);
            ++flows[event.id].pending;
        }
        events.Push(std::move(event));
    }

    bool PauseReading(const std::shared_ptr<WsSession>& session) override {
        std::lock_guard lock(flowMutex);
        if (maxPerConnection > 0) {
            Flow& flow = flows[session->Id()];
            if (flow.pending >= maxPerConnection) {
                flow.paused = session;
                return true;
            }
        }
        if (maxBacklog == 0 || events.ApproximateSize() < maxBacklog) return false;
        paused.push_back(session);
        return true;
    }

    // Main loop, after a drain of `drained`: a connection paused for its own share reads
    // again once half of that was drained; those paused for the whole queue once it is
    // down to half its limit (each on its own strand). A session that paused after this
    // check waits for the next drain.
    void Drained(const std::vector<WsEvent>& drained) {
        std::vector<std::shared_ptr<WsSession>> resume;
        {
            std::lock_guard lock(flowMutex);
            if (maxPerConnection > 0) {
                for (const WsEvent& event : drained) {
                    if (event.kind != WsEventKind::Message) continue;
                    const auto found = flows.find(event.id);
                    if (found == flows.end()) continue;
                    Flow& flow = found->second;
                    if (flow.pending > 0) --flow.pending;
                    if (flow.paused && flow.pending * 2 <= maxPerConnection) resume.push_back(std::move(flow.paused));
                    if (flow.pending == 0 && !flow.paused) flows.erase(found);
                }
            }
            if (!paused.empty() && events.ApproximateSize() * 2 <= maxBacklog) {
                resume.insert(resume.end(), paused.begin(), paused.end());
                paused.clear();
            }
        }
        if (resume.empty()) return;
        // Held so that Stop cannot tear the io context down meanwhile.
        std::lock_guard lock(mutex);
        if (!running) return;
        for (auto& session : resume) asio::post(session->Executor(), [session] { session->ResumeReading(); });
    }

    void Ended(std::uint64_t id) override {
        std::lock_guard lock(mutex);
        const auto found = sessions.find(id);
        if (found == sessions.end()) return;
        const auto count = perAddress.find(found->second.address);
        if (count != perAddress.end() && --count->second <= 0) perAddress.erase(count);
        sessions.erase(found);
    }
};

// A server connection: reads the upgrade request itself (the stream would accept any
// path), refuses what is not an upgrade of the served path, then accepts.
class ServerSession final : public WsSession {
public:
    ServerSession(tcp::socket socket, std::shared_ptr<ServerCore> core, std::uint64_t id, SessionLimits limits)
        : WsSession(std::move(socket), core, id, limits), core_(std::move(core)) {
        unmaskedFrames_ = true;
        beast::error_code ec;
        const auto remote = beast::get_lowest_layer(ws_).remote_endpoint(ec);
        remote_ =
            ec ? std::string("an unknown address") : remote.address().to_string() + ":" + std::to_string(remote.port());
    }

    void Start() {
        BindStream();
        ArmDeadline(core_->handshakeTimeout);
        parser_.emplace();
        parser_->header_limit(kMaxRequestHeaderBytes);
        http::async_read(ws_.next_layer(), buffer_, *parser_,
                         [self = Self()](const beast::error_code& ec, std::size_t) { self->OnRequest(ec); });
    }

private:
    std::shared_ptr<ServerSession> Self() { return std::static_pointer_cast<ServerSession>(shared_from_this()); }

    void OnRequest(const beast::error_code& ec) {
        if (phase_ != Phase::Handshake) return;
        if (ec) {
            LogWarning(timedOut_ ? "no upgrade request from " + remote_ + " within the handshake time-out"
                                 : "no valid upgrade request from " + remote_ + ": " + ec.message());
            EndSilently();
            CloseSocket();
            return;
        }
        const auto& request = parser_->get();
        if (!websocket::is_upgrade(request)) {
            LogWarning("refused a request that is not a WebSocket upgrade from " + remote_);
            Refuse(request.version());
            return;
        }
        const std::string_view target(request.target().data(), request.target().size());
        if (target != core_->path) {
            LogWarning("refused an upgrade for path \"" + Printable(target) + "\" from " + remote_);
            Refuse(request.version());
            return;
        }
        ws_.async_accept(request, [self = Self()](const beast::error_code& error) { self->OnAccepted(error); });
    }

    void OnAccepted(const beast::error_code& ec) {
        if (phase_ != Phase::Handshake) return;
        if (ec) {
            LogWarning("handshake with " + remote_ + " failed: " + ec.message());
            EndSilently();
            CloseSocket();
            return;
        }
        parser_.reset();
        buffer_ = {};
        Opened();
    }

    void Refuse(unsigned version) {
        response_.emplace(http::status::not_found, version);
        response_->set(http::field::content_type, "text/plain");
        response_->keep_alive(false);
        response_->body() = "Not Found";
        response_->prepare_payload();
        http::async_write(ws_.next_layer(), *response_, [self = Self()](const beast::error_code&, std::size_t) {
            self->EndSilently();
            self->ws_.next_layer().OnDrained([self] { self->CloseSocket(); });
        });
    }

    void AbortHandshake(std::uint16_t, std::string) override {
        EndSilently();
        CloseSocket();
    }

    void DeadlineExpired() override {
        if (phase_ == Phase::Handshake) timedOut_ = true;
        CloseSocket();
    }

    std::shared_ptr<ServerCore> core_;
    std::string remote_;
    bool timedOut_ = false;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::empty_body>> parser_;
    std::optional<http::response<http::string_body>> response_;
};

}  // namespace

struct WsServer::Impl {
    WsServerSettings settings;
    std::shared_ptr<ServerCore> core = std::make_shared<ServerCore>();

    std::unique_ptr<asio::io_context> io;
    std::optional<asio::executor_work_guard<asio::io_context::executor_type>> work;
    // The acceptor and its retry timer share a strand; each connection gets its own.
    std::optional<tcp::acceptor> acceptor;
    std::optional<asio::steady_timer> retry;
    std::vector<std::thread> threads;
    std::uint16_t port = 0;
    // Failed accepts repeat every pause while descriptors are short: one line per interval.
    LogThrottle acceptLog{1, kLogIntervalSeconds};
    LogThrottle refusedLog{kLogBurst, kLogIntervalSeconds};

    SessionLimits Limits() const { return {settings.maxMessageBytes, settings.maxQueuedBytes, settings.closeTimeout}; }

    // The acceptor's strand. The Impl outlives the threads (Stop joins them), so `this`
    // is safe here.
    void Accept() {
        acceptor->async_accept(asio::make_strand(*io), [this](const beast::error_code& ec, tcp::socket socket) {
            if (ec == asio::error::operation_aborted || !acceptor->is_open()) return;
            if (ec) {
                // Out of descriptors and the like: pause instead of spinning, and log once
                // per interval rather than once per attempt.
                LogThrottled(acceptLog, "accept failed: " + ec.message() + "; accepting pauses");
                retry->expires_after(std::max(settings.acceptPause, std::chrono::milliseconds(1)));
                retry->async_wait([this](const beast::error_code& waitError) {
                    if (!waitError && acceptor->is_open()) Accept();
                });
                return;
            }
            Admit(std::move(socket));
            Accept();
        });
    }

    void Admit(tcp::socket socket) {
        beast::error_code ec;
        const auto remote = socket.remote_endpoint(ec);
        std::string address = ec ? std::string() : remote.address().to_string();
        std::shared_ptr<ServerSession> session;
        {
            std::lock_guard lock(core->mutex);
            int& count = core->perAddress[address];
            if (settings.maxConnectionsPerAddress > 0 && count >= settings.maxConnectionsPerAddress) {
                LogThrottled(refusedLog, "refused a connection from " + address + ": it has " + std::to_string(count) +
                                             " connections already");
                socket.close(ec);
                return;
            }
            ++count;
            socket.set_option(tcp::no_delay(true), ec);
            if (settings.sendBufferBytes > 0)
                socket.set_option(asio::socket_base::send_buffer_size(settings.sendBufferBytes), ec);
            const auto id = ++core->lastId;
            session = std::make_shared<ServerSession>(std::move(socket), core, id, Limits());
            core->sessions.emplace(id, ServerCore::Entry{session, std::move(address)});
        }
        asio::dispatch(session->Executor(), [session] { session->Start(); });
    }

    void CloseAll() {
        beast::error_code ignored;
        acceptor->close(ignored);
        retry->cancel();
        std::vector<std::shared_ptr<ServerSession>> live;
        {
            std::lock_guard lock(core->mutex);
            for (auto& [id, entry] : core->sessions) {
                if (auto session = entry.session.lock()) live.push_back(std::move(session));
            }
        }
        // Each on its own strand.
        for (auto& session : live) session->RequestClose(kCloseNormal, "Stopping");
    }
};

WsServer::WsServer(WsServerSettings settings) : impl_(std::make_unique<Impl>()) { impl_->settings = settings; }

WsServer::~WsServer() { Stop(); }

int WsServer::IoThreadsFor(int usableCores) { return std::max(1, usableCores / 2); }

int WsServer::UsableCores() { return engine::UsableCores(); }

int WsServer::IoThreads() const { return static_cast<int>(impl_->threads.size()); }

WsListenResult WsServer::Listen(std::uint16_t port, std::string path, std::string address) {
    Impl& impl = *impl_;
    if (!impl.threads.empty()) return {false, "the server is listening already"};
    const int threadCount = impl.settings.ioThreads > 0 ? impl.settings.ioThreads : IoThreadsFor(UsableCores());

    beast::error_code ec;
    const auto ip = asio::ip::make_address(address, ec);
    if (ec) return {false, "invalid address \"" + address + "\": " + ec.message()};

    auto io = std::make_unique<asio::io_context>(threadCount);
    tcp::acceptor acceptor(asio::make_strand(*io));
    const tcp::endpoint endpoint(ip, port);
    acceptor.open(endpoint.protocol(), ec);
    // Lets a restarted server bind while old connections sit in TIME_WAIT; a port that
    // another socket listens on still fails.
    if (!ec) acceptor.set_option(asio::socket_base::reuse_address(true), ec);
    if (!ec) acceptor.bind(endpoint, ec);
    if (!ec) acceptor.listen(asio::socket_base::max_listen_connections, ec);
    if (ec) return {false, "cannot listen on " + address + ":" + std::to_string(port) + ": " + ec.message()};
    const auto bound = acceptor.local_endpoint(ec);
    if (ec) return {false, "cannot read the bound port: " + ec.message()};

    {
        std::lock_guard lock(impl.core->mutex);
        impl.core->path = std::move(path);
        impl.core->handshakeTimeout = impl.settings.handshakeTimeout;
        impl.core->maxBacklog = impl.settings.maxPendingEvents;
        impl.core->maxPerConnection = impl.settings.maxPendingPerConnection;
        impl.core->running = true;
    }
    impl.port = bound.port();
    impl.acceptor.emplace(std::move(acceptor));
    impl.retry.emplace(impl.acceptor->get_executor());
    impl.work.emplace(io->get_executor());
    impl.io = std::move(io);
    asio::post(impl.acceptor->get_executor(), [&impl] { impl.Accept(); });
    for (int i = 0; i < threadCount; ++i) {
        impl.threads.emplace_back([&impl] {
            // A handler that throws must not end the process or the server.
            while (!Guarded([](std::string_view line) { LogConsole::Write(LogSeverity::Error, line); },
                            "WebSocket server: io thread", [&impl] { impl.io->run(); })) {}
        });
    }
    return {true, {}};
}

void WsServer::Stop() {
    Impl& impl = *impl_;
    if (impl.threads.empty()) return;
    {
        std::lock_guard lock(impl.core->mutex);
        impl.core->running = false;
    }
    asio::post(impl.acceptor->get_executor(), [&impl] { impl.CloseAll(); });
    // Without the guard run() returns once every connection has finished closing.
    impl.work.reset();
    for (auto& thread : impl.threads) thread.join();
    impl.threads.clear();
    {
        std::lock_guard lock(impl.core->mutex);
        impl.core->sessions.clear();
        impl.core->perAddress.clear();
    }
    {
        std::lock_guard lock(impl.core->flowMutex);
        impl.core->paused.clear();
        impl.core->flows.clear();
    }
    impl.retry.reset();
    impl.acceptor.reset();
    impl.io.reset();
    impl.port = 0;
}

bool WsServer::IsListening() const { return !impl_->threads.empty(); }

std::uint16_t WsServer::Port() const { return impl_->port; }

bool WsServer::Send(std::uint64_t id, std::vector<std::uint8_t> bytes) {
    ServerCore& core = *impl_->core;
    // Held while queuing, so that Stop cannot tear the io context down meanwhile.
    std::lock_guard lock(core.mutex);
    if (!core.running) return false;
    const auto found = core.sessions.find(id);
    if (found == core.sessions.end()) return false;
    const auto session = found->second.session.lock();
    return session && session->Send(std::move(bytes));
}

void WsServer::Close(std::uint64_t id) {
    ServerCore& core = *impl_->core;
    std::lock_guard lock(core.mutex);
    if (!core.running) return;
    const auto found = core.sessions.find(id);
    if (found == core.sessions.end()) return;
    if (const auto session = found->second.session.lock()) session->RequestClose(kCloseNormal, {});
}

void WsServer::Drain(std::vector<WsEvent>& out) {
    impl_->core->events.Drain(out);
    impl_->core->Drained(out);
}

void WsServer::Drain(std::vector<WsEvent>& out, std::size_t maxEvents) {
    impl_->core->events.Drain(out, maxEvents);
    impl_->core->Drained(out);
}

std::size_t WsServer::Pending() const { return impl_->core->events.Size(); }

std::vector<WsEvent> WsServer::Drain() {
    std::vector<WsEvent> out;
    Drain(out);
    return out;
}

bool WsServer::WaitForEvents(std::chrono::milliseconds timeout) { return impl_->core->events.Wait(timeout); }

}  // namespace engine::ws
