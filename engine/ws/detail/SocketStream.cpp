/*
 * Moves bytes between a socket and per-connection buffers. One non-blocking read lands in the
 * thread's scratch buffer and is appended to readBuffer_, from which the header's templates serve
 * the reader. Outgoing frames collect in pending_; Flush swaps them into inFlight_ for one
 * async_write, and OnFlushed starts the next round or, with nothing left, runs the callbacks
 * OnDrained stored. flushing_ keeps a single write in flight, and buffered_ counts the bytes of
 * both write buffers.
 */
#include "engine/ws/detail/SocketStream.hpp"

#include <boost/asio/write.hpp>

#include <cstring>

namespace engine::ws::detail {
namespace {

// Each io thread reads into its own scratch buffer; a connection keeps only what its
// reader has not taken yet.
std::uint8_t* Scratch() {
    thread_local std::vector<std::uint8_t> scratch(SocketStream::kReadChunk);
    return scratch.data();
}

// Above this the read buffer's capacity goes back after it empties.
constexpr std::size_t kReadBufferKeep = 16 * 1024;
// After a large burst the pending buffer gives its memory back.
constexpr std::size_t kWriteBufferKeep = 256 * 1024;

}  // namespace

bool SocketStream::ReadAvailable(error_code& ec) {
    // Switched once per socket, so that read_some reports would_block instead of holding up the io
    // thread when the wait woke without data.
    if (!nonBlocking_) {
        socket_.non_blocking(true, ec);
        if (ec) return true;
        nonBlocking_ = true;
    }
    std::uint8_t* scratch = Scratch();
    const std::size_t n = socket_.read_some(boost::asio::buffer(scratch, kReadChunk), ec);
    if (ec == boost::asio::error::would_block || ec == boost::asio::error::try_again) {
        // Cleared because an empty socket is no failure: false alone tells StartRead to wait
        // again.
        ec = {};
        return false;
    }
    if (ec) return true;
    // The reader takes from the front; what it left is moved down before appending.
    if (readOffset_ > 0) {
        readBuffer_.erase(readBuffer_.begin(), readBuffer_.begin() + static_cast<std::ptrdiff_t>(readOffset_));
        readOffset_ = 0;
    }
    readBuffer_.insert(readBuffer_.end(), scratch, scratch + n);
    return true;
}

void SocketStream::AppendBinaryFrame(const std::vector<std::uint8_t>& payload) {
    if (writeError_) return;
    const std::size_t n = payload.size();
    std::uint8_t header[10];
    std::size_t headerSize = 2;
    header[0] = 0x82;  // final fragment, binary
    // The length takes its shortest form, high byte first: 300 gives 126, 0x01, 0x2C; 70000 gives
    // 127 and eight bytes ending in 0x01 0x11 0x70.
    if (n < 126) {
        header[1] = static_cast<std::uint8_t>(n);
    } else if (n <= 0xFFFF) {
        header[1] = 126;
        header[2] = static_cast<std::uint8_t>(n >> 8);
        header[3] = static_cast<std::uint8_t>(n);
        headerSize = 4;
    } else {
        header[1] = 127;
        const auto length = static_cast<std::uint64_t>(n);
        for (int i = 0; i < 8; ++i) header[2 + i] = static_cast<std::uint8_t>(length >> (56 - 8 * i));
        headerSize = 10;
    }
    pending_.insert(pending_.end(), header, header + headerSize);
    pending_.insert(pending_.end(), payload.begin(), payload.end());
    buffered_.fetch_add(headerSize + n, std::memory_order_relaxed);
}

void SocketStream::FlushPending() {
    // During a write the appended bytes can wait: OnFlushed calls Flush, which picks them up.
    if (!flushing_) Flush();
}

void SocketStream::ReleaseReadBuffer() {
    readBuffer_.clear();
    readOffset_ = 0;
    if (readBuffer_.capacity() > kReadBufferKeep) readBuffer_.shrink_to_fit();
}

void SocketStream::Flush() {
    if (pending_.empty() || writeError_) return;
    flushing_ = true;
    // inFlight_ is empty here; after the swap pending_ can grow without moving the bytes
    // async_write still refers to.
    inFlight_.swap(pending_);
    boost::asio::async_write(
        socket_, boost::asio::buffer(inFlight_),
        [this, alive = owner_.lock()](const error_code& ec, std::size_t bytes) { OnFlushed(ec, bytes); });
}

void SocketStream::OnFlushed(const error_code& ec, std::size_t bytes) {
    flushing_ = false;
    // Must precede the clear below, which sets the size to zero.
    buffered_.fetch_sub(inFlight_.size(), std::memory_order_relaxed);
    (void)bytes;
    inFlight_.clear();
    if (inFlight_.capacity() > kWriteBufferKeep) inFlight_.shrink_to_fit();
    if (ec) {
        writeError_ = ec;
        buffered_.fetch_sub(pending_.size(), std::memory_order_relaxed);
        pending_.clear();
        error_code ignored;
        socket_.shutdown(socket_type::shutdown_both, ignored);
        socket_.close(ignored);
    } else {
        Flush();
    }
    if (flushing_ || drained_.empty()) return;
    // Moved out first, since a callback may call OnDrained and grow drained_ during the loop.
    auto waiting = std::move(drained_);
    drained_.clear();
    for (auto& then : waiting) then();
}

void SocketStream::OnDrained(std::function<void()> then) {
    if (!flushing_ && pending_.empty()) {
        boost::asio::post(socket_.get_executor(), std::move(then));
        return;
    }
    drained_.push_back(std::move(then));
}

void teardown(boost::beast::role_type role, SocketStream& stream, boost::beast::error_code& ec) {
    boost::beast::websocket::teardown(role, stream.next_layer(), ec);
}

}  // namespace engine::ws::detail
