#pragma once
// A WebSocket server on io threads of its own (ioThreads of them), so that it keeps
// accepting, reading and writing while the main loop runs a long frame. Each
// connection's reads and writes are serialised on a strand of its own; different
// connections run on different threads.
//
// Only the upgrade request for the served path is accepted; any other request gets
// HTTP 404 and is closed, and is never reported. Frames are binary: a text frame ends
// its connection with an Error event and close code 1003. Each connection writes from
// its own queue, in the order Send was called, the frames queued meanwhile gathered into
// one system call; reads take what the kernel has. A connection whose queue would cost
// more than maxQueuedBytes (its peer is not reading) is ended with an Error. One address
// holds at most maxConnectionsPerAddress connections; more are closed at once. When
// accepting fails (out of descriptors) the server pauses accepting for acceptPause and
// logs once per interval. While maxPendingEvents wait to be drained, the connections
// stop reading; so does one connection with maxPendingPerConnection messages waiting.
//
// What happens is reported through an event queue that the main loop drains: per
// connection Opened, its Messages, then at most one Error and exactly one Closed.
// Every event queued also signals MainLoopWake, so a sleeping server loop wakes.
// Connection ids count up from 1 per server and are never reused.
//
// Send, Close and Drain may be called from any thread; Listen and Stop from one owner
// thread. The destructor stops the server.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/ws/WsEvent.hpp"

namespace engine::ws {

struct WsServerSettings {
    // The largest message accepted from a client; a larger one ends that connection.
    std::size_t maxMessageBytes = 1024 * 1024;
    // The most one connection's unwritten frames may cost: their bytes plus each
    // buffer's bookkeeping (WsSession::kFrameCost), and the bytes gathered for the kernel.
    std::size_t maxQueuedBytes = 4 * 1024 * 1024;
    // The kernel's send buffer of each accepted connection, in bytes; 0 leaves the
    // system's own (self-tuning) size. A small buffer makes a stalled peer's frames
    // stay in the queue, where the limit above counts them.
    int sendBufferBytes = 0;
    // Connections open or opening at once from one remote address; 0 is no limit.
    int maxConnectionsPerAddress = 64;
    // io threads; 0 or less: half the cores this process may run on, at least 1.
    int ioThreads = 0;
    // Events queued and not yet drained at which the connections stop reading until the
    // main loop catches up (the kernel then holds the peers back); 0: no limit.
    std::size_t maxPendingEvents = 32 * 1024;
    // Messages of one connection queued and not yet drained at which that connection
    // stops reading until half of them were drained, so that one flooding peer cannot
    // fill the queue ahead of the others; 0: no limit.
    std::size_t maxPendingPerConnection = 128;
    // How long accepting pauses after it failed (out of descriptors and the like).
    std::chrono::milliseconds acceptPause{500};
    // Time for a new connection to finish its upgrade request and handshake.
    std::chrono::milliseconds handshakeTimeout{10000};
    // Time a closing connection gets to flush its queue and finish the close handshake.
    std::chrono::milliseconds closeTimeout{3000};
};

struct WsListenResult {
    bool ok = false;
    std::string error;
    explicit operator bool() const { return ok; }
};

class WsServer {
public:
    explicit WsServer(WsServerSettings settings = {});
    ~WsServer();
    WsServer(const WsServer&) = delete;
    WsServer& operator=(const WsServer&) = delete;

    // The io threads for a process that may run on `usableCores` cores: half, at least 1.
    static int IoThreadsFor(int usableCores);
    // The cores this process may run on (its affinity mask), at least 1.
    static int UsableCores();
    // The io threads of the running server (0 while stopped).
    int IoThreads() const;

    // Binds and starts serving `path`. Port 0 picks a free port (see Port()). Fails
    // when the address cannot be bound (for example the port is taken) or when the
    // server is listening already.
    WsListenResult Listen(std::uint16_t port, std::string path = "/w", std::string address = "0.0.0.0");

    // Stops accepting, closes every connection with code 1000 and the reason
    // "Stopping" (bounded by the close time-out) and joins the io thread. The Closed
    // events of those connections stay in the queue. Listen may be called again.
    void Stop();

    bool IsListening() const;
    // The bound port while listening, 0 otherwise.
    std::uint16_t Port() const;

    // Queues one binary frame for a connection. False for unknown or closing
    // connections, and when the frame passes the queue limit (the connection then
    // ends with an Error).
    bool Send(std::uint64_t id, std::vector<std::uint8_t> bytes);

    // Closes a connection normally after the frames queued so far; unknown ids are
    // ignored. Its Closed event follows.
    void Close(std::uint64_t id);

    // Takes every event queued so far, oldest first; with `maxEvents`, at most that many
    // (the rest stay queued for the next Drain).
    void Drain(std::vector<WsEvent>& out);
    void Drain(std::vector<WsEvent>& out, std::size_t maxEvents);
    std::vector<WsEvent> Drain();
    // Events queued and not yet drained.
    std::size_t Pending() const;

    // Blocks until an event is queued or the time-out passed; true when events wait.
    bool WaitForEvents(std::chrono::milliseconds timeout);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine::ws
