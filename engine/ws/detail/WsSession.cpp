#include "engine/ws/detail/WsSession.hpp"

#include <boost/asio/post.hpp>

#include <algorithm>

namespace engine::ws::detail {
namespace {

// A close frame carries at most 123 bytes of reason.
websocket::close_reason MakeCloseReason(std::uint16_t code, const std::string& reason) {
    websocket::close_reason out(code);
    out.reason.assign(reason.data(), std::min<std::size_t>(reason.size(), out.reason.max_size()));
    return out;
}

// The read buffer keeps its capacity between messages; after an unusually large one
// it gives the memory back, so idle connections stay small.
constexpr std::size_t kReadBufferKeep = 64 * 1024;

}  // namespace

WsSession::WsSession(tcp::socket socket, std::shared_ptr<SessionOwner> owner, std::uint64_t id, SessionLimits limits)
    : ws_(std::move(socket)),
      limits_(limits),
      executor_(ws_.get_executor()),
      deadline_(executor_),
      owner_(std::move(owner)),
      id_(id) {
    ws_.binary(true);
    ws_.read_message_max(limits_.maxMessageBytes);
}

bool WsSession::Send(std::vector<std::uint8_t> bytes) {
    bool schedule = false;
    {
        std::lock_guard lock(sendMutex_);
        if (sendClosed_) return false;
        const std::size_t cost = bytes.size() + kFrameCost;  // as the io thread's copy costs
        const std::size_t used = queuedBytes_.load(std::memory_order_relaxed) + ws_.next_layer().Buffered();
        if (cost > limits_.maxQueuedBytes - std::min(used, limits_.maxQueuedBytes)) {
            sendClosed_ = true;
            asio::post(executor_, [self = shared_from_this()] { self->Overflowed(); });
            return false;
        }
        queuedBytes_.fetch_add(cost, std::memory_order_relaxed);
        // One hand-over is enough for a whole burst: the io thread takes them all.
        schedule = incoming_.sizes.empty();
        incoming_.bytes.insert(incoming_.bytes.end(), bytes.begin(), bytes.end());
        incoming_.sizes.push_back(static_cast<std::uint32_t>(bytes.size()));
    }
    if (schedule) asio::post(executor_, [self = shared_from_this()] { self->TakeIncoming(); });
    return true;
}

void WsSession::RequestClose(std::uint16_t code, std::string reason) {
    {
        std::lock_guard lock(sendMutex_);
        sendClosed_ = true;
    }
    // Posted after every hand-over of earlier frames, so those are written first.
    asio::post(executor_, [self = shared_from_this(), code, reason = std::move(reason)]() mutable {
        self->Close(code, std::move(reason));
    });
}

void WsSession::Close(std::uint16_t code, std::string reason) {
    {
        std::lock_guard lock(sendMutex_);
        sendClosed_ = true;
    }
    switch (phase_) {
        case Phase::Handshake:
            AbortHandshake(code, std::move(reason));
            return;
        case Phase::Open:
            phase_ = Phase::Closing;
            closeCode_ = code;
            closeReason_ = std::move(reason);
            // A peer that never answers the close (or never reads the queued frames)
            // cannot hold the connection open.
            ArmDeadline(limits_.closeTimeout);
            TakeIncoming();
            if (!writing_ && writes_.empty()) SendCloseFrame();
            return;
        case Phase::Closing:
        case Phase::Done:
            return;
    }
}

void WsSession::Opened() {
    if (phase_ != Phase::Handshake) return;
    phase_ = Phase::Open;
    CancelDeadline();
    WsEvent event;
    event.kind = WsEventKind::Opened;
    event.id = id_;
    beast::error_code ec;
    const auto remote = beast::get_lowest_layer(ws_).remote_endpoint(ec);
    if (!ec) {
        event.text = remote.address().to_string();
        event.port = remote.port();
    }
    owner_->Deliver(std::move(event));
    StartRead();
    WriteNext();
}

void WsSession::TakeIncoming() {
    {
        // Swapping with the emptied scratch vector hands its capacity back to the senders.
        std::lock_guard lock(sendMutex_);
        std::swap(taken_, incoming_);
    }
    if (phase_ != Phase::Done) {
        std::size_t at = 0;
        for (const std::uint32_t size : taken_.sizes) {
            const auto from = taken_.bytes.begin() + static_cast<std::ptrdiff_t>(at);
            writes_.emplace_back(from, from + size);  // capacity == size: its Cost as counted
            at += size;
        }
    }
    taken_.bytes.clear();
    taken_.sizes.clear();
    // A burst's capacity is not kept for the life of the session.
    constexpr std::size_t kKeptBytes = 64 * 1024;
    if (taken_.bytes.capacity() > kKeptBytes) taken_.bytes.shrink_to_fit();
    if (taken_.sizes.capacity() > kKeptBytes / sizeof(std::uint32_t)) taken_.sizes.shrink_to_fit();
    if (phase_ == Phase::Open || phase_ == Phase::Closing) WriteNext();
}

void WsSession::WriteNext() {
    if (writing_ || awaitingDrain_ || writes_.empty() || closeSent_ || phase_ == Phase::Done) return;
    if (ws_.next_layer().Buffered() >= kGatherHighWater) {
        // The socket has a full write's worth waiting: the rest stays queued (and counted)
        // until the kernel took it.
        awaitingDrain_ = true;
        ws_.next_layer().OnDrained([self = shared_from_this()] {
            self->awaitingDrain_ = false;
            self->WriteNext();
        });
        return;
    }
    if (unmaskedFrames_) {
        // A server's frames are unmasked and uncompressed: each is its header and its
        // bytes, written straight into the gathered buffer, all of them in one go.
        auto& stream = ws_.next_layer();
        while (!writes_.empty() && stream.Buffered() < kGatherHighWater) {
            stream.AppendBinaryFrame(writes_.front());
            queuedBytes_.fetch_sub(Cost(writes_.front()), std::memory_order_relaxed);
            writes_.pop_front();
        }
        stream.FlushPending();
        if (!writes_.empty()) {
            WriteNext();  // waits for the drain
        } else if (phase_ == Phase::Closing && !closeSent_) {
            SendCloseFrame();
        }
        return;
    }
    // The frame being written lives apart from the queue, so ending the session may
    // clear the queue while the write is still in flight.
    inFlight_ = std::move(writes_.front());
    writes_.pop_front();
    writing_ = true;
    ws_.async_write(asio::buffer(inFlight_),
                    [self = shared_from_this()](const beast::error_code& ec, std::size_t) { self->OnWrite(ec); });
}

void WsSession::OnWrite(const beast::error_code& ec) {
    writing_ = false;
    if (phase_ == Phase::Done) return;
    queuedBytes_.fetch_sub(Cost(inFlight_), std::memory_order_relaxed);
    inFlight_.clear();
    if (ec) {
        if (phase_ == Phase::Closing) {
            EndClean(closeCode_, closeReason_);
        } else {
            EndWithError(ec.message());
        }
        CloseSocket();
        return;
    }
    if (!writes_.empty()) {
        WriteNext();
    } else if (phase_ == Phase::Closing && !closeSent_) {
        SendCloseFrame();
    }
}

void WsSession::StartRead() {
    ws_.async_read(readBuffer_,
                   [self = shared_from_this()](const beast::error_code& ec, std::size_t) { self->OnRead(ec); });
}

void WsSession::OnRead(const beast::error_code& ec) {
    if (phase_ == Phase::Done) return;
    if (ec) {
        if (phase_ == Phase::Closing) {
            // Our close is under way; the read ends with it.
            EndClean(closeCode_, closeReason_);
        } else if (ec == websocket::error::closed) {
            // The peer closed; the stream has answered its close frame already.
            const auto& reason = ws_.reason();
            EndClean(reason.code == websocket::close_code::none ? kCloseNoStatus : reason.code,
                     std::string(reason.reason.data(), reason.reason.size()));
        } else {
            // Resets, end of stream without a close, protocol violations and messages
            // over the size limit (the stream has sent its close frame for those).
            EndWithError(ec.message());
        }
        CloseSocket();
        return;
    }
    if (!ws_.got_binary()) {
        readBuffer_.clear();
        EndWithError("text frames are not accepted");
        ArmDeadline(limits_.closeTimeout);
        ws_.async_close(MakeCloseReason(kCloseUnsupportedData, {}),
                        [self = shared_from_this()](const beast::error_code&) { self->CloseSocket(); });
        return;
    }
    WsEvent event;
    event.kind = WsEventKind::Message;
    event.id = id_;
    const auto* begin = static_cast<const std::uint8_t*>(readBuffer_.cdata().data());
    event.data.assign(begin, begin + readBuffer_.size());
    readBuffer_.clear();
    if (readBuffer_.capacity() > kReadBufferKeep) readBuffer_.shrink_to_fit();
    owner_->Deliver(std::move(event));
    ReadWhenDrained();
}

void WsSession::ReadWhenDrained() {
    if (owner_->PauseReading(shared_from_this())) {
        readPaused_ = true;
        return;
    }
    StartRead();
}

void WsSession::ResumeReading() {
    if (!readPaused_ || phase_ == Phase::Done) return;
    readPaused_ = false;
    ReadWhenDrained();
}

void WsSession::SendCloseFrame() {
    if (closeSent_) return;
    closeSent_ = true;
    ws_.async_close(MakeCloseReason(closeCode_, closeReason_), [self = shared_from_this()](const beast::error_code&) {
        self->EndClean(self->closeCode_, self->closeReason_);
        self->CloseSocket();
    });
}

void WsSession::Overflowed() {
    if (phase_ == Phase::Done) return;
    EndWithError("send queue over its limit of " + std::to_string(limits_.maxQueuedBytes) +
                 " bytes (the peer is not reading)");
    // The peer is not reading, so a close frame would wait behind the queue: cut it off.
    CloseSocket();
}

void WsSession::EndWithError(std::string text) {
    if (phase_ == Phase::Done) return;
    WsEvent error;
    error.kind = WsEventKind::Error;
    error.id = id_;
    error.text = text;
    owner_->Deliver(std::move(error));
    EndClean(kCloseAbnormal, std::move(text));
}

void WsSession::EndClean(std::uint16_t code, std::string reason) {
    if (phase_ == Phase::Done) return;
    Finish();
    WsEvent closed;
    closed.kind = WsEventKind::Closed;
    closed.id = id_;
    closed.code = code;
    closed.text = std::move(reason);
    // The place is freed before the close is told, so a connection made on hearing of it is
    // counted without this one. Ended may drop the last reference to this session: only
    // locals are used after it.
    const std::shared_ptr<SessionOwner> owner = owner_;
    owner->Ended(id_);
    owner->Deliver(std::move(closed));
}

void WsSession::EndSilently() {
    if (phase_ == Phase::Done) return;
    Finish();
    owner_->Ended(id_);
}

void WsSession::Finish() {
    phase_ = Phase::Done;
    CancelDeadline();
    writes_.clear();
    std::lock_guard lock(sendMutex_);
    sendClosed_ = true;
    incoming_.bytes.clear();
    incoming_.sizes.clear();
    queuedBytes_ = 0;
}

void WsSession::CloseSocket() {
    // Nothing is left to time out; a pending wait would only keep the session alive.
    CancelDeadline();
    auto& socket = beast::get_lowest_layer(ws_);
    if (!socket.is_open()) return;
    beast::error_code ignored;
    socket.shutdown(tcp::socket::shutdown_both, ignored);
    socket.close(ignored);
}

void WsSession::ArmDeadline(std::chrono::milliseconds after) {
    // A serial rather than the timer's own cancellation: a wait that completed just
    // before a cancel must not act on a later phase.
    const auto serial = ++deadlineSerial_;
    deadline_.expires_after(after);
    deadline_.async_wait([self = shared_from_this(), serial](const beast::error_code& ec) {
        if (ec || serial != self->deadlineSerial_) return;
        self->DeadlineExpired();
    });
}

void WsSession::CancelDeadline() {
    ++deadlineSerial_;
    deadline_.cancel();
}

void WsSession::DeadlineExpired() { CloseSocket(); }

}  // namespace engine::ws::detail
