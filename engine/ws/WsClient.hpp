#pragma once
// A WebSocket client connection, driven by an io thread that the clients of the process
// share: one by default, or a few (SetIoThreads) that the clients take in turn (started
// with the first client that connects, ended with the last client object).
//
// Connect starts an attempt: resolve, connect and the opening handshake, all within
// the given time-out. Each attempt has a number; its events carry it as their id. An
// attempt that opens reports Opened, its Messages, then at most one Error and exactly
// one Closed; one that fails or times out reports Error and Closed with the error text.
// A new Connect closes the previous attempt and drops its events, queued or still to
// come, so that none is taken for the new attempt's.
//
// Frames are binary: a text frame from the server ends the connection with an Error
// and close code 1003. Frames are written one at a time, in the order Send was called.
//
// Status() is the connection's state now, published by the io thread; the events are
// the ordered account of how it got there. Call the members from one thread (the main
// loop). The destructor closes the connection; only the last client of the process
// waits for that, at most the close time-out, as it ends the shared io thread.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/ws/WsEvent.hpp"

namespace engine::ws {

enum class WsClientStatus : std::uint8_t { Connecting, Open, Closed };

struct WsClientSettings {
    // The largest message accepted from the server; a larger one ends the connection.
    std::size_t maxMessageBytes = 1024 * 1024;
    // The most bytes queued and not yet written.
    std::size_t maxQueuedBytes = 8 * 1024 * 1024;
    // Time a closing connection gets to flush its queue and finish the close handshake.
    std::chrono::milliseconds closeTimeout{3000};
};

class WsClient {
public:
    explicit WsClient(WsClientSettings settings = {});
    ~WsClient();

    // The io threads the process's clients share from the next time they start (when no
    // client object holds them): at least 1. A process that drives many connections at
    // once (a load generator) spreads them over several; a game client needs one.
    static void SetIoThreads(int threads);
    WsClient(const WsClient&) = delete;
    WsClient& operator=(const WsClient&) = delete;

    // Starts a new attempt and returns its number (1, 2, ...). A time-out that is not
    // positive fails the attempt at once.
    std::uint64_t Connect(const std::string& host, std::uint16_t port, const std::string& path = "/w",
                          std::chrono::milliseconds timeout = std::chrono::seconds(10));

    // Queues one binary frame; false unless the connection is open. Passing the queue
    // limit refuses the frame and ends the connection with an Error.
    bool Send(std::vector<std::uint8_t> bytes);

    // Closes normally after the frames queued so far (or abandons an attempt still
    // connecting); the attempt's Closed event follows. Nothing when not connected.
    void Close();

    WsClientStatus Status() const;
    // The number of the current attempt, 0 before the first Connect.
    std::uint64_t Attempt() const;

    // Takes every event of the current attempt queued so far, oldest first.
    void Drain(std::vector<WsEvent>& out);
    std::vector<WsEvent> Drain();

    // Blocks until an event is queued or the time-out passed; true when events wait.
    bool WaitForEvents(std::chrono::milliseconds timeout);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine::ws
