#include "framework/sockets/ServerSocketWs.hpp"

#include <malloc.h>

#include <algorithm>
#include <exception>
#include <string>
#include <utility>

#include "engine/base/MainLoopWake.hpp"
#include "framework/logging/LogGuarded.hpp"
#include "framework/logging/Logs.hpp"
#include "framework/loop/QzUpdateRunner.hpp"
#include "framework/loop/STimer.hpp"
#include "framework/sockets/RaiseGuarded.hpp"

namespace zarvo {

using engine::ws::WsEvent;
using engine::ws::WsEventKind;

ServerSocketWs::ServerSocketWs(ServerSocketWsSettings settings)
    : settings_(std::move(settings)), server_(std::make_shared<engine::ws::WsServer>(settings_.transport)) {
    if (!settings_.clock) settings_.clock = &SendHold::RealTime;
}

ServerSocketWs::~ServerSocketWs() {
    if (trimmer_.joinable()) trimmer_.join();
    QzUpdateRunner::Instance().Forget(this);
    if (quitToken_) STimer::Instance().ApplicationQuit.Unsubscribe(*quitToken_);
    server_->Stop();
    // The socket is gone: its peers end without events.
    for (auto& [id, peer] : peers_) peer->MarkEnded();
}

IServerSocket::ListenResult ServerSocketWs::Listen(int port) {
    if (port < 0 || port > 65535) return {false, "Invalid port " + std::to_string(port)};
    const auto result = server_->Listen(static_cast<std::uint16_t>(port), std::string(ServicePath), settings_.address);
    if (!result) return {false, result.error};
    stopping_ = false;  // the ends that an earlier Stop queued are still reported
    if (!quitToken_) quitToken_ = STimer::Instance().ApplicationQuit.Subscribe([this] { Stop(); });
    QzUpdateRunner::Instance().Add(this);
    return {true, {}};
}

void ServerSocketWs::Stop() {
    if (quitToken_) {
        STimer::Instance().ApplicationQuit.Unsubscribe(*quitToken_);
        quitToken_.reset();
    }
    if (!server_->IsListening()) return;
    // Closes every connection with 1000 "Stopping"; their Closed events wait for the
    // next step, which reports them and then leaves the update runner.
    server_->Stop();
    stopping_ = true;
}

std::uint16_t ServerSocketWs::Port() const { return server_->Port(); }

bool ServerSocketWs::IsListening() const { return server_->IsListening(); }

void ServerSocketWs::ExecuteOnUpdate(std::function<void()> action) {
    if (!action) return;
    std::lock_guard lock(actionsMutex_);
    actions_.push_back(std::move(action));
}

void ServerSocketWs::Update() {
    server_->Drain(events_, std::max<std::size_t>(settings_.maxEventsPerStep, 1));
    // Events left for the next step: it runs at once rather than at the next frame.
    if (server_->Pending() > 0) engine::MainLoopWake::Signal();
    if (!events_.empty()) HandleEvents();
    RunActions();
    ReleaseHolds();
    CloseIdle();
    TrimAfterCloses();
    if (stopping_ && !server_->IsListening()) {
        stopping_ = false;
        // Stop queued the end of every connection; nothing of them is left to report.
        std::vector<std::uint64_t> left;
        for (const auto& [id, peer] : peers_) left.push_back(id);
        for (const auto id : left) EndPeer(id, true);
        QzUpdateRunner::Instance().Remove(this);
    }
}

void ServerSocketWs::HandleEvents() {
    std::vector<WsEvent> events = std::exchange(events_, {});

    // Frames of peers announced in earlier steps come first. The frames of connections
    // that opened in this batch wait for their peer's announcement.
    std::unordered_map<std::uint64_t, std::vector<std::size_t>> early;
    for (std::size_t i = 0; i < events.size(); ++i) {
        const WsEvent& event = events[i];
        if (event.kind != WsEventKind::Message) continue;
        auto it = peers_.find(event.id);
        if (it == peers_.end()) {
            early[event.id].push_back(i);
            continue;
        }
        const std::shared_ptr<PeerWsServer> peer = it->second;
        peer->NoteActivity();
        // An empty frame is a client's keep-alive: it only shows the client is there. A
        // peer disconnected by its user takes no further frames.
        if (peer->IsConnected() && !event.data.empty()) peer->HandleDataReceived(event.data);
    }

    // Then the connection events, in the order they happened.
    for (const WsEvent& event : events) {
        switch (event.kind) {
            case WsEventKind::Opened: {
                auto found = early.find(event.id);
                Announce(event, found != early.end() ? &found->second : nullptr, events);
                break;
            }
            case WsEventKind::Message:
                break;
            case WsEventKind::Error:
                LogEnd(true, "WebSocket connection " + std::to_string(event.id) + " failed: " + event.text);
                EndPeer(event.id, false);
                break;
            case WsEventKind::Closed:
                EndPeer(event.id, true);
                break;
        }
    }

    events.clear();
    if (events_.empty()) events_ = std::move(events);  // keeps the buffer for the next step
}

void ServerSocketWs::Announce(const WsEvent& opened, const std::vector<std::size_t>* earlyFrames,
                              std::vector<WsEvent>& events) {
    auto peer = std::make_shared<PeerWsServer>(WsService(server_, opened.id), opened.text, opened.port, settings_.clock,
                                               settings_.sendHoldSeconds);
    peers_[opened.id] = peer;
    peer->StartHold();
    holds_.push_back(peer);
    RaiseGuarded("Connected", connected_, std::shared_ptr<IPeer>(peer));
    if (!earlyFrames) return;
    for (const std::size_t i : *earlyFrames) {
        if (!peer->IsConnected()) break;
        if (!events[i].data.empty()) peer->HandleDataReceived(events[i].data);
    }
}

void ServerSocketWs::EndPeer(std::uint64_t id, bool release) {
    auto it = peers_.find(id);
    if (it == peers_.end()) return;
    if (release) ++closesSinceTrim_;
    const std::shared_ptr<PeerWsServer> peer = it->second;
    if (release) peers_.erase(it);
    if (!peer->MarkEnded()) return;
    RaiseGuarded("Disconnected", disconnected_, std::shared_ptr<IPeer>(peer));
    RunGuarded("Disconnected", [&] { peer->NotifyDisconnectEvent(); });
}

void ServerSocketWs::LogEnd(bool failure, const std::string& line) {
    std::uint64_t heldBack = 0;
    if (!endLog_.Allow(settings_.clock(), heldBack)) return;
    const std::string text =
        heldBack ? line + " (" + std::to_string(heldBack) + " more connection ends not logged)" : line;
    if (failure)
        Logs::Warn(text);
    else
        Logs::Info(text);
}

void ServerSocketWs::RunActions() {
    {
        std::lock_guard lock(actionsMutex_);
        if (actions_.empty()) return;
        running_.swap(actions_);
    }
    for (auto& action : running_) {
        LogGuarded("A server socket action failed", action);
    }
    running_.clear();
}

void ServerSocketWs::CloseIdle() {
    if (settings_.idleSeconds <= 0 || peers_.empty()) return;
    const double now = settings_.clock();
    // A whole pass over the peers once a second at most.
    if (now < nextIdleCheck_) return;
    nextIdleCheck_ = now + std::min(1.0, settings_.idleSeconds);
    for (const auto& [id, peer] : peers_) {
        if (!peer->IsConnected() || now - peer->LastActivity() < settings_.idleSeconds) continue;
        LogEnd(false, "Closing WebSocket connection " + std::to_string(id) + " from " + peer->RemoteAddress() +
                          ": nothing received for " + std::to_string(static_cast<long long>(settings_.idleSeconds)) +
                          " s");
        peer->Disconnect("idle");
    }
}

void ServerSocketWs::TrimAfterCloses() {
    if (settings_.trimAfterCloses <= 0 || closesSinceTrim_ < settings_.trimAfterCloses) return;
    const double now = settings_.clock();
    if (now < nextTrim_ || trimming_) return;
    closesSinceTrim_ = 0;
    nextTrim_ = now + settings_.trimIntervalSeconds;
    if (trimmer_.joinable()) trimmer_.join();
    trimming_ = true;
    // The buffers of the ended connections went back to the heap; without this the
    // process keeps them as its own after a flood.
    trimmer_ = std::thread([this] {
        ::malloc_trim(0);
        trimming_ = false;
    });
}

void ServerSocketWs::ReleaseHolds() {
    while (!holds_.empty()) {
        const auto peer = holds_.front().lock();
        if (peer && !peer->ReleaseHoldIfDue()) break;  // the holds after it end later
        holds_.pop_front();
    }
}

}  // namespace zarvo
