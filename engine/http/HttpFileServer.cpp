/*
 * Accepts loopback connections on one thread and answers them from a map of fixed texts. Start
 * opens the listener and a wake pipe and then starts Loop, which accepts a client, has Handle read
 * the request head and send what Answer makes of it, and closes the connection. Stop writes to the
 * pipe, which the polls in Loop and Handle both watch, and joins the thread before closing the
 * descriptors it uses. The thread reads the map without a lock, so Serve has to come before Start.
 */
#include "engine/http/HttpFileServer.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace engine::http {
namespace {

constexpr std::size_t kMaxHead = 8 * 1024;
constexpr int kHeadMillis = 2000;

std::string Reply(int status, const char* reason, const std::string& type, const std::string& body,
                  bool withBody = true) {
    std::string out = "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\n";
    out += "Content-Type: " + type + "\r\n";
    out += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    out += "Connection: close\r\n\r\n";
    // A HEAD answer leaves the body out but keeps the Content-Length a GET would get.
    if (withBody) out += body;
    return out;
}

void SendAll(int fd, const std::string& data) {
    std::size_t sent = 0;
    while (sent < data.size()) {
        // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a closed peer
        // into an error return instead of a SIGPIPE that could end the process.
        const ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) {
            if (n < 0 && errno == EINTR) continue;
            return;
        }
        sent += static_cast<std::size_t>(n);
    }
}

}  // namespace

HttpFileServer::~HttpFileServer() { Stop(); }

void HttpFileServer::Serve(const std::string& path, std::string text, std::string contentType) {
    files_[path] = {std::move(text), std::move(contentType)};
}

bool HttpFileServer::Start(std::uint16_t port, std::string* error) {
    auto fail = [&](const char* what) {
        // errno is read before Stop, whose system calls may overwrite it.
        if (error) *error = std::string(what) + ": " + std::strerror(errno);
        Stop();
        return false;
    };
    if (Running()) return true;
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener_ < 0) return fail("socket");
    // Lets a restarted server bind its port while old connections still linger in TIME_WAIT.
    const int yes = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return fail("bind");
    if (::listen(listener_, 16) != 0) return fail("listen");
    // With port 0 the system picks the port at bind, so the real number is read back from the
    // socket.
    socklen_t length = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    // The pipe has to exist before the thread starts, since Loop polls it from its first pass.
    if (::pipe2(wake_, O_CLOEXEC) != 0) return fail("pipe");
    thread_ = std::thread([this] { Loop(); });
    return true;
}

void HttpFileServer::Stop() {
    // Nobody reads this byte, so the pipe stays readable and wakes Handle first and then Loop.
    // After a Stop the descriptors are -1, so a second call does nothing.
    if (wake_[1] >= 0) {
        const char byte = 0;
        [[maybe_unused]] const ssize_t n = ::write(wake_[1], &byte, 1);
    }
    if (thread_.joinable()) thread_.join();
    for (int* fd : {&listener_, &wake_[0], &wake_[1]})
        if (*fd >= 0) {
            ::close(*fd);
            *fd = -1;
        }
}

void HttpFileServer::Loop() {
    while (true) {
        pollfd fds[2] = {{listener_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        // The wake pipe is tested first, so a stop wins over a client that is waiting.
        if (fds[1].revents) return;
        if (!(fds[0].revents & POLLIN)) continue;
        const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) continue;
        Handle(client);
        ::close(client);
    }
}

void HttpFileServer::Handle(int client) const {
    std::string head;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kHeadMillis);
    char buffer[1024];
    while (head.find("\r\n\r\n") == std::string::npos) {
        // The text has no line end, so Answer turns it into a 400. Reads add at most 1024 bytes,
        // so the head stays below 9 KiB plus one byte.
        if (head.size() > kMaxHead) return SendAll(client, Answer("too large"));
        // The time left is worked out anew on each pass, so a client sending byte by byte gets 2 s
        // in total, not 2 s per read.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return;
        pollfd fds[2] = {{client, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        if (::poll(fds, 2, static_cast<int>(left.count())) <= 0 || fds[1].revents) return;
        const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
        if (n <= 0) return;
        head.append(buffer, static_cast<std::size_t>(n));
    }
    SendAll(client, Answer(head));
}

std::string HttpFileServer::Answer(const std::string& head) const {
    static const std::string kText = "text/plain; charset=utf-8";
    const std::size_t lineEnd = head.find("\r\n");
    const std::string line = head.substr(0, lineEnd);
    const std::size_t s1 = line.find(' ');
    const std::size_t s2 = s1 == std::string::npos ? s1 : line.find(' ', s1 + 1);
    // The line must be three parts split by single spaces. For "GET /v.txt HTTP/1.1" the spaces
    // are at 3 and 10, so the target is the 6 characters from 4; a third space makes it a 400.
    if (lineEnd == std::string::npos || s2 == std::string::npos || line.compare(s2 + 1, 5, "HTTP/") != 0 ||
        line.find(' ', s2 + 1) != std::string::npos)
        return Reply(400, "Bad Request", kText, "bad request\n");
    const std::string method = line.substr(0, s1);
    const std::string target = line.substr(s1 + 1, s2 - s1 - 1);
    if (method != "GET" && method != "HEAD") return Reply(405, "Method Not Allowed", kText, "method not allowed\n");
    // The query is dropped before the lookup, so "/v.txt?x=1" finds "/v.txt". The path is only a
    // map key and never reaches the file system.
    const auto it = files_.find(target.substr(0, target.find('?')));
    if (it == files_.end()) return Reply(404, "Not Found", kText, "not found\n", method == "GET");
    return Reply(200, "OK", it->second.type, it->second.text, method == "GET");
}

}  // namespace engine::http
