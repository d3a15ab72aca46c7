#pragma once
// Internal to engine/ws: one open WebSocket connection on an io thread. Included only by
// the .cpp files of engine/ws; the public headers expose standard types alone.
//
// A session owns its stream and its write queue. Every member is touched on the io
// thread only, except Send and RequestClose, which any thread may call. Pending
// handlers hold the session through shared_from_this, so it lives exactly as long as
// an operation on it is outstanding.
#include <utility>  // asio's awaitable.hpp uses std::exchange without including it

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/websocket/stream.hpp>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/ws/WsEvent.hpp"
#include "engine/ws/detail/SocketStream.hpp"

namespace engine::ws::detail {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

struct SessionLimits {
    std::size_t maxMessageBytes = 0;
    // The queue's cost: each frame's bytes and its buffer's bookkeeping, and the bytes
    // gathered for the kernel and not yet with it.
    std::size_t maxQueuedBytes = 0;
    std::chrono::milliseconds closeTimeout{0};
};

class WsSession;

// Where a session reports to. The calls come on the io threads.
class SessionOwner {
public:
    virtual ~SessionOwner() = default;
    virtual void Deliver(WsEvent event) = 0;
    // Called once when the session is finished, after its last event.
    virtual void Ended(std::uint64_t id) = 0;
    // While the owner has more undrained events than it wants, it keeps the session and
    // returns true: the session stops reading (the kernel holds its peer back) until the
    // owner calls ResumeReading on the session's executor. False: read on.
    virtual bool PauseReading(const std::shared_ptr<WsSession>& /*session*/) { return false; }
};

class WsSession : public std::enable_shared_from_this<WsSession> {
public:
    WsSession(tcp::socket socket, std::shared_ptr<SessionOwner> owner, std::uint64_t id, SessionLimits limits);
    virtual ~WsSession() = default;
    WsSession(const WsSession&) = delete;
    WsSession& operator=(const WsSession&) = delete;

    std::uint64_t Id() const { return id_; }
    // The connection's strand (or the client's io context).
    const asio::any_io_executor& Executor() const { return executor_; }

    // What one queued frame costs beyond its bytes: the queue's entry and the heap's
    // own bookkeeping of the buffer.
    static constexpr std::size_t kFrameCost = sizeof(std::vector<std::uint8_t>) + 16;
    // The gathered bytes at which frames stop moving to the socket until it drains.
    static constexpr std::size_t kGatherHighWater = 256 * 1024;

    // Any thread. Queues one binary frame; false when the session no longer sends. A
    // frame that would take the queue's cost over the limit is refused and ends the
    // session with an error: its peer is not keeping up.
    bool Send(std::vector<std::uint8_t> bytes);

    // Any thread. Stops accepting frames, sends the ones queued so far, then closes.
    void RequestClose(std::uint16_t code, std::string reason);

    // io thread: the body of RequestClose.
    void Close(std::uint16_t code, std::string reason);

    // io thread: reads again after the owner paused the session.
    void ResumeReading();

protected:
    enum class Phase { Handshake, Open, Closing, Done };

    // io thread: the role's opening handshake succeeded.
    void Opened();

    // io thread: end the session, reporting an error and then the close; reporting a
    // clean close; or reporting nothing (a connection that never opened on a server).
    void EndWithError(std::string text);
    void EndClean(std::uint16_t code, std::string reason);
    void EndSilently();

    void CloseSocket();
    // The role's start: lets the socket's own writes keep the session alive.
    void BindStream() { ws_.next_layer().KeepAlive(shared_from_this()); }
    void ArmDeadline(std::chrono::milliseconds after);
    void CancelDeadline();

    // Close requested while the opening handshake still runs.
    virtual void AbortHandshake(std::uint16_t code, std::string reason) = 0;
    // The armed deadline passed; the base closes the socket.
    virtual void DeadlineExpired();

    websocket::stream<SocketStream> ws_;
    Phase phase_ = Phase::Handshake;
    // The server's role: frames go out unmasked, so the session frames them itself into
    // the socket's gathered buffer instead of one WebSocket write per frame.
    bool unmaskedFrames_ = false;
    SessionLimits limits_;

private:
    void TakeIncoming();
    void WriteNext();
    void OnWrite(const beast::error_code& ec);
    void StartRead();
    // Reads again now, unless the owner pauses the session.
    void ReadWhenDrained();
    void OnRead(const beast::error_code& ec);
    void SendCloseFrame();
    void Overflowed();
    static std::size_t Cost(const std::vector<std::uint8_t>& frame) { return frame.capacity() + kFrameCost; }
    void Finish();

    asio::any_io_executor executor_;
    asio::steady_timer deadline_;
    std::uint64_t deadlineSerial_ = 0;
    std::shared_ptr<SessionOwner> owner_;
    std::uint64_t id_;

    beast::flat_buffer readBuffer_;

    // Frames handed over by other threads, waiting for the io thread: copied in back to
    // back with their sizes, so that the sender's buffers are freed by the sender. (Buffers
    // of the main loop's heap freed by the io threads by the hundred thousand fragment
    // that heap until one allocation of the main loop sorts thousands of free chunks.)
    struct Handed {
        std::vector<std::uint8_t> bytes;
        std::vector<std::uint32_t> sizes;
    };
    std::mutex sendMutex_;
    Handed incoming_;
    // The Cost of incoming_ + writes_ + the frame being written; changed under
    // sendMutex_ except by a finished write, which only lowers it.
    std::atomic<std::size_t> queuedBytes_{0};
    bool sendClosed_ = false;

    // io thread only.
    Handed taken_;
    std::deque<std::vector<std::uint8_t>> writes_;
    std::vector<std::uint8_t> inFlight_;
    bool writing_ = false;
    bool awaitingDrain_ = false;
    bool readPaused_ = false;
    bool closeSent_ = false;
    std::uint16_t closeCode_ = kCloseNormal;
    std::string closeReason_;
};

}  // namespace engine::ws::detail
