#pragma once
// Internal to engine/ws: the TCP socket under a WebSocket stream, batching system calls
// in both directions.
//
// Writes gather: a write is copied into the pending buffer and completes at once; the
// pending bytes go out in one system call while none is in flight, and whatever is
// written meanwhile waits for the next one. So the frames queued for a connection, and
// the control frames the WebSocket layer answers on its own, leave in one write per
// round trip of the kernel, in the order they were written. The writer keeps the
// buffer small by asking Buffered() and waiting for OnDrained before writing more.
//
// Reads take what the kernel has: one system call into a per-thread scratch buffer of
// kReadChunk bytes, and what the reader did not ask for stays in a per-connection
// buffer for its next read. An idle connection holds no read buffer.
//
// Every call belongs to the connection's executor (its strand). A failed write closes
// the socket, so the reads end with the error too.
#include <utility>  // asio's awaitable.hpp uses std::exchange without including it

#include <boost/asio/async_result.hpp>
#include <boost/asio/buffer.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/beast/core/bind_handler.hpp>
#include <boost/beast/core/error.hpp>
#include <boost/beast/websocket/teardown.hpp>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

namespace engine::ws::detail {

class SocketStream {
public:
    using socket_type = boost::asio::ip::tcp::socket;
    using executor_type = socket_type::executor_type;
    using error_code = boost::beast::error_code;

    static constexpr std::size_t kReadChunk = 64 * 1024;

    explicit SocketStream(socket_type socket) : socket_(std::move(socket)) {}

    executor_type get_executor() { return socket_.get_executor(); }
    socket_type& next_layer() { return socket_; }
    const socket_type& next_layer() const { return socket_; }

    template <class MutableBuffers, class Token>
    auto async_read_some(const MutableBuffers& buffers, Token&& token) {
        return boost::asio::async_initiate<Token, void(error_code, std::size_t)>(
            [this](auto handler, const MutableBuffers& into) { StartRead(into, std::move(handler)); }, token, buffers);
    }

    template <class ConstBuffers, class Token>
    auto async_write_some(const ConstBuffers& buffers, Token&& token) {
        return boost::asio::async_initiate<Token, void(error_code, std::size_t)>(
            [this](auto handler, const ConstBuffers& from) {
                const std::size_t size = boost::asio::buffer_size(from);
                error_code ec = writeError_;
                if (!ec) {
                    const std::size_t at = pending_.size();
                    pending_.resize(at + size);
                    boost::asio::buffer_copy(boost::asio::buffer(pending_.data() + at, size), from);
                    buffered_.fetch_add(size, std::memory_order_relaxed);
                    if (!flushing_) Flush();
                }
                boost::asio::post(socket_.get_executor(),
                                  boost::beast::bind_handler(std::move(handler), ec, ec ? 0 : size));
            },
            token, buffers);
    }

    // Appends one unmasked, final binary frame (header and payload), as a server sends
    // it; FlushPending then hands what was appended to the kernel.
    void AppendBinaryFrame(const std::vector<std::uint8_t>& payload);
    void FlushPending();

    // The owner of this stream, held by the stream's own writes while they are in flight.
    void KeepAlive(std::weak_ptr<void> owner) { owner_ = std::move(owner); }

    // Bytes written and not yet handed to the kernel. Any thread (a relaxed reading).
    std::size_t Buffered() const { return buffered_.load(std::memory_order_relaxed); }
    // Runs `then` once the bytes written so far are with the kernel or the write failed;
    // at once (posted) when nothing waits.
    void OnDrained(std::function<void()> then);

private:
    template <class MutableBuffers, class Handler>
    void StartRead(const MutableBuffers& into, Handler handler) {
        if (readOffset_ < readBuffer_.size() || boost::asio::buffer_size(into) == 0) {
            const std::size_t n = TakeBuffered(into);
            boost::asio::post(socket_.get_executor(), boost::beast::bind_handler(std::move(handler), error_code{}, n));
            return;
        }
        socket_.async_wait(socket_type::wait_read, [this, into, handler = std::move(handler)](error_code ec) mutable {
            std::size_t n = 0;
            if (!ec) {
                if (!ReadAvailable(ec)) {
                    // Woken without data (it went to an earlier read): wait again.
                    StartRead(into, std::move(handler));
                    return;
                }
                if (!ec) n = TakeBuffered(into);
            }
            handler(ec, n);
        });
    }

    // Copies buffered read bytes into `into`; the bytes taken.
    template <class MutableBuffers>
    std::size_t TakeBuffered(const MutableBuffers& into) {
        const std::size_t n = boost::asio::buffer_copy(
            into, boost::asio::buffer(readBuffer_.data() + readOffset_, readBuffer_.size() - readOffset_));
        readOffset_ += n;
        if (readOffset_ == readBuffer_.size()) ReleaseReadBuffer();
        return n;
    }

    // One non-blocking read into the scratch buffer, kept in the read buffer. False when
    // nothing was there; `ec` carries a failure or the end of the stream.
    bool ReadAvailable(error_code& ec);
    void ReleaseReadBuffer();
    void Flush();
    void OnFlushed(const error_code& ec, std::size_t bytes);

    socket_type socket_;
    bool nonBlocking_ = false;
    std::vector<std::uint8_t> readBuffer_;
    std::size_t readOffset_ = 0;

    std::vector<std::uint8_t> pending_;
    std::vector<std::uint8_t> inFlight_;
    bool flushing_ = false;
    error_code writeError_;
    std::atomic<std::size_t> buffered_{0};
    std::vector<std::function<void()>> drained_;
    std::weak_ptr<void> owner_;
};

// The WebSocket layer's end of a connection: the socket's own, once the gathered bytes
// (the close frame among them) are written.
void teardown(boost::beast::role_type role, SocketStream& stream, boost::beast::error_code& ec);

template <class Handler>
void async_teardown(boost::beast::role_type role, SocketStream& stream, Handler&& handler) {
    // The waiting list holds copyable callbacks; the handler itself moves only.
    auto held = std::make_shared<std::decay_t<Handler>>(std::forward<Handler>(handler));
    stream.OnDrained([role, &stream, held] {
        boost::beast::websocket::async_teardown(role, stream.next_layer(), std::move(*held));
    });
}

}  // namespace engine::ws::detail
