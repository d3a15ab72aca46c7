/*
 * Provides the helpers the WebSocket tests run on. Pump moves events from the server's and
 * clients' queues into EventLogs and repeats this until a condition holds, on the calling thread,
 * so a log needs no lock. RawSocket is a blocking TCP client that writes handshake and frame bytes
 * by hand; Connect has to come before its calls that send or receive, as they share fd. Pattern
 * makes repeatable payloads.
 */
#include "tests/engine/ws/WsTestSupport.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>

namespace engine::ws::test {

std::size_t EventLog::Count(WsEventKind kind) const {
    return static_cast<std::size_t>(
        std::count_if(events.begin(), events.end(), [&](const WsEvent& e) { return e.kind == kind; }));
}

std::size_t EventLog::Count(WsEventKind kind, std::uint64_t id) const {
    return static_cast<std::size_t>(
        std::count_if(events.begin(), events.end(), [&](const WsEvent& e) { return e.kind == kind && e.id == id; }));
}

std::vector<Bytes> EventLog::Messages(std::uint64_t id) const {
    std::vector<Bytes> out;
    for (const auto& e : events) {
        if (e.kind == WsEventKind::Message && e.id == id) out.push_back(e.data);
    }
    return out;
}

// Returns the first match, or null. The pointer leads into events and may be invalidated when a
// later pump pass appends to it.
const WsEvent* EventLog::Find(WsEventKind kind, std::uint64_t id) const {
    for (const auto& e : events) {
        if (e.kind == kind && e.id == id) return &e;
    }
    return nullptr;
}

std::vector<std::uint64_t> EventLog::OpenedIds() const {
    std::vector<std::uint64_t> out;
    for (const auto& e : events) {
        if (e.kind == WsEventKind::Opened) out.push_back(e.id);
    }
    return out;
}

void Pump::DrainOnce() {
    if (server_ != nullptr) {
        server_->Drain(batch_);
        for (auto& e : batch_) {
            // The echo has to come before the move below, which takes the payload out of e.
            if (echo_ && e.kind == WsEventKind::Message) server_->Send(e.id, e.data);
            server.events.push_back(std::move(e));
        }
    }
    for (auto& entry : clients_) {
        entry.client->Drain(batch_);
        for (auto& e : batch_) entry.log->events.push_back(std::move(e));
    }
}

// Drains and tests once before looking at the clock, so even a zero limit gets one full pass.
bool Pump::Until(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        DrainOnce();
        if (done()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        // Wait for I/O: the server's queue wakes us at once; clients are looked at
        // again after a short wait on it.
        if (server_ != nullptr) {
            server_->WaitForEvents(std::chrono::milliseconds(2));
        } else if (!clients_.empty()) {
            clients_.front().client->WaitForEvents(std::chrono::milliseconds(2));
        }
    }
}

RawSocket::~RawSocket() {
    if (fd >= 0) ::close(fd);
}

bool RawSocket::Connect(std::uint16_t port) {
    fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return false;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
}

bool RawSocket::SendAll(const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // send may take just a part, hence the loop. MSG_NOSIGNAL turns a closed peer into an
        // error return in place of a SIGPIPE that would end the test process.
        const auto n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

// Stops early on hang-up, error or time-out and returns what came so far. The time-out covers one
// recv, not the whole call.
std::string RawSocket::Receive(std::size_t count, std::chrono::milliseconds timeout) {
    timeval tv{};
    tv.tv_sec = static_cast<time_t>(timeout.count() / 1000);
    tv.tv_usec = static_cast<suseconds_t>((timeout.count() % 1000) * 1000);
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    std::string out;
    char buffer[4096];
    while (out.size() < count) {
        const auto n = ::recv(fd, buffer, std::min(sizeof buffer, count - out.size()), 0);
        if (n <= 0) break;
        out.append(buffer, static_cast<std::size_t>(n));
    }
    return out;
}

void RawSocket::SetReceiveBuffer(int bytes) { ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes); }

std::string RawSocket::Upgrade(const std::string& path) {
    SendAll("GET " + path +
            " HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
            "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n");
    std::string header;
    while (header.find("\r\n\r\n") == std::string::npos) {
        // Reads byte by byte so that frames sent right after the header stay in the socket for a
        // later Receive.
        const auto part = Receive(1);
        if (part.empty()) break;
        header += part;
    }
    return header;
}

// For opcode 1 and "hello" this gives 0x81, 0x85, the four mask bytes and the masked text, whose
// first byte is 0x68 ^ 0x12 = 0x7A.
std::string RawSocket::ClientFrame(std::uint8_t opcode, const std::string& payload) {
    // Short payloads only (under 126 bytes), which is all the tests need.
    const std::uint8_t mask[4] = {0x12, 0x34, 0x56, 0x78};
    std::string frame;
    frame += static_cast<char>(0x80 | opcode);
    frame += static_cast<char>(0x80 | payload.size());
    for (auto m : mask) frame += static_cast<char>(m);
    for (std::size_t i = 0; i < payload.size(); ++i) frame += static_cast<char>(payload[i] ^ mask[i % 4]);
    return frame;
}

Bytes Pattern(std::size_t size, std::uint32_t seed) {
    Bytes out(size);
    // Seed 0 starts at x = 1; the first step gives 1015568748, whose top byte is 60. The top byte
    // is used because the low bits of such a generator repeat quickly.
    std::uint32_t x = seed * 2654435761u + 1;
    for (auto& b : out) {
        x = x * 1664525u + 1013904223u;
        b = static_cast<std::uint8_t>(x >> 24);
    }
    return out;
}

}  // namespace engine::ws::test
