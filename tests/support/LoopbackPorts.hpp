#pragma once
// Loopback ports for tests that talk over real sockets: a port that was free a moment ago,
// and a listener that never accepts (connections complete in the kernel, and every opening
// handshake over them stays unanswered).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>

#include "engine/base/LoopbackPort.hpp"

namespace testsupport {

inline std::uint16_t FreeLoopbackPort() { return engine::FreeLoopbackPort(); }

class SilentListener {
public:
    SilentListener() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(fd_, 16);
        socklen_t size = sizeof addr;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &size);
        port = ntohs(addr.sin_port);
    }
    ~SilentListener() {
        if (fd_ >= 0) ::close(fd_);
    }
    SilentListener(const SilentListener&) = delete;
    SilentListener& operator=(const SilentListener&) = delete;

    std::uint16_t port = 0;

private:
    int fd_ = -1;
};

}  // namespace testsupport
