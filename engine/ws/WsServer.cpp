#include "engine/ws/WsServer.hpp"

#include "engine/ws/detail/WsSession.hpp"  // first: it carries the <utility> fix for asio

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/http/write.hpp>
#include <boost/beast/websocket/rfc6455.hpp>

#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>

#include "engine/base/Guarded.hpp"
#include "engine/base/LogConsole.hpp"
#include "engine/ws/WsEventQueue.hpp"

namespace engine::ws {
namespace {

using namespace detail;
namespace http = beast::http;

// An upgrade request has a request line and a few headers; nothing larger is read.
constexpr std::uint32_t kMaxRequestHeaderBytes = 8 * 1024;
constexpr std::chrono::milliseconds kAcceptRetry{100};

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
    std::unordered_map<std::uint64_t, std::weak_ptr<ServerSession>> sessions;

    void Deliver(WsEvent event) override { events.Push(std::move(event)); }
    void Ended(std::uint64_t id) override {
        std::lock_guard lock(mutex);
        sessions.erase(id);
    }
};

// A server connection: reads the upgrade request itself (the stream would accept any
// path), refuses what is not an upgrade of the served path, then accepts.
class ServerSession final : public WsSession {
public:
    ServerSession(tcp::socket socket, std::shared_ptr<ServerCore> core, std::uint64_t id,
                  SessionLimits limits)
        : WsSession(std::move(socket), core, id, limits), core_(std::move(core)) {
        beast::error_code ec;
        const auto remote = ws_.next_layer().remote_endpoint(ec);
        remote_ = ec ? std::string("an unknown address")
                     : remote.address().to_string() + ":" + std::to_string(remote.port());
    }

    void Start() {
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
            self->CloseSocket();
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
    std::optional<tcp::acceptor> acceptor;
    std::optional<asio::steady_timer> retry;
    std::thread thread;
    std::uint16_t port = 0;

    SessionLimits Limits() const {
        return {settings.maxMessageBytes, settings.maxQueuedBytes, settings.closeTimeout};
    }

    // io thread. The Impl outlives the thread (Stop joins it), so `this` is safe here.
    void Accept() {
        acceptor->async_accept([this](const beast::error_code& ec, tcp::socket socket) {
            if (ec == asio::error::operation_aborted || !acceptor->is_open()) return;
            if (ec) {
                // Out of descriptors and the like: try again shortly instead of spinning.
                LogWarning("accept failed: " + ec.message());
                retry->expires_after(kAcceptRetry);
                retry->async_wait([this](const beast::error_code& waitError) {
                    if (!waitError && acceptor->is_open()) Accept();
                });
                return;
            }
            beast::error_code ignored;
            socket.set_option(tcp::no_delay(true), ignored);
            std::shared_ptr<ServerSession> session;
            {
                std::lock_guard lock(core->mutex);
                const auto id = ++core->lastId;
                session = std::make_shared<ServerSession>(std::move(socket), core, id, Limits());
                core->sessions.emplace(id, session);
            }
            session->Start();
            Accept();
        });
    }

    void CloseAll() {
        beast::error_code ignored;
        acceptor->close(ignored);
        retry->cancel();
        std::vector<std::shared_ptr<ServerSession>> live;
        {
            std::lock_guard lock(core->mutex);
            for (auto& [id, weak] : core->sessions) {
                if (auto session = weak.lock()) live.push_back(std::move(session));
            }
        }
        for (auto& session : live) session->Close(kCloseNormal, "Stopping");
    }
};

WsServer::WsServer(WsServerSettings settings) : impl_(std::make_unique<Impl>()) {
    impl_->settings = settings;
}

WsServer::~WsServer() { Stop(); }

WsListenResult WsServer::Listen(std::uint16_t port, std::string path, std::string address) {
    Impl& impl = *impl_;
    if (impl.thread.joinable()) return {false, "the server is listening already"};

    beast::error_code ec;
    const auto ip = asio::ip::make_address(address, ec);
    if (ec) return {false, "invalid address \"" + address + "\": " + ec.message()};

    auto io = std::make_unique<asio::io_context>(1);
    tcp::acceptor acceptor(*io);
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
        impl.core->running = true;
    }
    impl.port = bound.port();
    impl.acceptor.emplace(std::move(acceptor));
    impl.retry.emplace(*io);
    impl.work.emplace(io->get_executor());
    impl.io = std::move(io);
    asio::post(*impl.io, [&impl] { impl.Accept(); });
    impl.thread = std::thread([&impl] {
        // A handler that throws must not end the process or the server.
        while (!Guarded([](std::string_view line) { LogConsole::Write(LogSeverity::Error, line); },
                        "WebSocket server: io thread", [&impl] { impl.io->run(); })) {
        }
    });
    return {true, {}};
}

void WsServer::Stop() {
    Impl& impl = *impl_;
    if (!impl.thread.joinable()) return;
    {
        std::lock_guard lock(impl.core->mutex);
        impl.core->running = false;
    }
    asio::post(*impl.io, [&impl] { impl.CloseAll(); });
    // Without the guard run() returns once every connection has finished closing.
    impl.work.reset();
    impl.thread.join();
    {
        std::lock_guard lock(impl.core->mutex);
        impl.core->sessions.clear();
    }
    impl.retry.reset();
    impl.acceptor.reset();
    impl.io.reset();
    impl.port = 0;
}

bool WsServer::IsListening() const { return impl_->thread.joinable(); }

std::uint16_t WsServer::Port() const { return impl_->port; }

bool WsServer::Send(std::uint64_t id, std::vector<std::uint8_t> bytes) {
    ServerCore& core = *impl_->core;
    // Held while queuing, so that Stop cannot tear the io context down meanwhile.
    std::lock_guard lock(core.mutex);
    if (!core.running) return false;
    const auto found = core.sessions.find(id);
    if (found == core.sessions.end()) return false;
    const auto session = found->second.lock();
    return session && session->Send(std::move(bytes));
}

void WsServer::Close(std::uint64_t id) {
    ServerCore& core = *impl_->core;
    std::lock_guard lock(core.mutex);
    if (!core.running) return;
    const auto found = core.sessions.find(id);
    if (found == core.sessions.end()) return;
    if (const auto session = found->second.lock()) session->RequestClose(kCloseNormal, {});
}

void WsServer::Drain(std::vector<WsEvent>& out) { impl_->core->events.Drain(out); }

std::vector<WsEvent> WsServer::Drain() {
    std::vector<WsEvent> out;
    impl_->core->events.Drain(out);
    return out;
}

bool WsServer::WaitForEvents(std::chrono::milliseconds timeout) { return impl_->core->events.Wait(timeout); }

}  // namespace engine::ws
