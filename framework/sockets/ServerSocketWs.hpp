#pragma once
// The framework's server socket over WebSocket: it serves the path "/w" and exchanges
// binary frames, one framework frame per WebSocket message.
//
// It registers itself with QzUpdateRunner when it starts listening. Its per-frame step
// takes what the connections reported since the last step and handles, in this order:
// the frames of peers announced in earlier steps; then the connection events as they
// happened: a new connection gets its peer (PeerWsServer), announced with Connected and
// then handed the frames it sent so far, and a connection that ended (closed, failed, or
// refused an oversized message) raises Disconnected once with its peer, then the peer's
// own Disconnected, and its peer is released; then the actions queued with
// ExecuteOnUpdate. Stop closes every connection; the next step reports their ends and
// removes the socket from the update runner.
//
// An empty frame is a client's keep-alive: it counts as activity and reaches no handler.
// A step takes at most maxEventsPerStep events; connections idle for idleSeconds (not
// even a keep-alive) are closed; after a burst of ends the heap's free memory is given
// back to the system. The lines of connection ends (a failed connection, an idle one
// closed) are rate-limited across the socket, as the peers' malformed-frame lines are:
// the first few per interval, then the first of a later interval with the count held back.
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

#include "engine/base/Event.hpp"
#include "engine/base/LogThrottle.hpp"
#include "engine/ws/WsEvent.hpp"
#include "engine/ws/WsServer.hpp"
#include "framework/loop/IUpdatable.hpp"
#include "framework/sockets/IServerSocket.hpp"
#include "framework/sockets/PeerWsServer.hpp"
#include "framework/sockets/SendHold.hpp"

namespace zarvo {

struct ServerSocketWsSettings {
    // How long frames to a new peer wait after it was announced.
    double sendHoldSeconds = SendHold::DefaultSeconds;
    // The real-time clock of the hold; null is the frame loop's real time.
    SendHold::Clock clock;
    // The address to listen on: every interface by default.
    std::string address = "0.0.0.0";
    // The transport's limits: the largest accepted message (maxMessageBytes; a larger
    // one ends its connection only), the write queue, the handshake and close times,
    // connections per address and the io threads.
    engine::ws::WsServerSettings transport;
    // A connection that sent nothing (no frame, the key exchange and every request
    // count) for this long is closed; 0 or less: never. Measured on `clock`.
    double idleSeconds = 120;
    // The most connection events one step takes, so that a flood cannot stall a frame;
    // the rest wait for the next step, which then runs without waiting for its frame.
    std::size_t maxEventsPerStep = 256;
    // After this many connections ended, the heap's free memory goes back to the system
    // (malloc_trim, on a thread of its own, at most once per trimIntervalSeconds); 0: never.
    int trimAfterCloses = 64;
    double trimIntervalSeconds = 5;
};

class ServerSocketWs final : public IServerSocket, public IUpdatable {
public:
    static constexpr std::string_view ServicePath = "/w";

    explicit ServerSocketWs(ServerSocketWsSettings settings = {});
    ~ServerSocketWs() override;
    ServerSocketWs(const ServerSocketWs&) = delete;
    ServerSocketWs& operator=(const ServerSocketWs&) = delete;

    PeerEvent& Connected() override { return connected_; }
    PeerEvent& Disconnected() override { return disconnected_; }

    // Also stops when the application quits (STimer::ApplicationQuit).
    ListenResult Listen(int port) override;
    void Stop() override;
    std::uint16_t Port() const override;
    bool IsListening() const;

    // Queues an action for the next step, after its connection events; any thread.
    void ExecuteOnUpdate(std::function<void()> action);

    // Peers whose connections are open or whose end is not yet reported.
    std::size_t PeerCount() const { return peers_.size(); }

    void Update() override;

private:
    void HandleEvents();
    // Writes a connection-end line at Warn (a failure) or Info when the throttle lets it.
    void LogEnd(bool failure, const std::string& line);
    void Announce(const engine::ws::WsEvent& opened, const std::vector<std::size_t>* earlyFrames,
                  std::vector<engine::ws::WsEvent>& events);
    // Raises the end of a connection once; `release` drops the socket's hold on the peer.
    void EndPeer(std::uint64_t id, bool release);
    void RunActions();
    void ReleaseHolds();
    void CloseIdle();
    void TrimAfterCloses();

    ServerSocketWsSettings settings_;
    std::shared_ptr<engine::ws::WsServer> server_;
    std::unordered_map<std::uint64_t, std::shared_ptr<PeerWsServer>> peers_;
    // Peers whose hold has not ended, in the order their holds end.
    std::deque<std::weak_ptr<PeerWsServer>> holds_;
    std::vector<engine::ws::WsEvent> events_;
    std::optional<engine::Event<>::Token> quitToken_;
    bool stopping_ = false;
    double nextIdleCheck_ = 0;
    int closesSinceTrim_ = 0;
    engine::LogThrottle endLog_;
    double nextTrim_ = 0;
    // The trim walks the whole heap; the main loop must not wait for it.
    std::thread trimmer_;
    std::atomic<bool> trimming_{false};

    std::mutex actionsMutex_;
    std::vector<std::function<void()>> actions_;  // guarded by actionsMutex_
    std::vector<std::function<void()>> running_;  // main loop only

    PeerEvent connected_;
    PeerEvent disconnected_;
};

}  // namespace zarvo
