#pragma once
// An in-process stand-in of the multiplayer layer's game client for room connectors: the
// test says when it is connected, and every call is logged ("connect ip:port", "stop",
// "token T").
#include <cstdint>
#include <string>
#include <vector>

#include "framework/rooms/GameClientLayer.hpp"

namespace zarvo::test {

class StandInGameClient final : public IGameClientLayer {
public:
    void Connect(const std::string& address, std::int32_t port) override {
        address_ = address;
        port_ = port;
        active = true;
        log.push_back("connect " + address + ":" + std::to_string(port));
    }
    void Stop() override {
        active = false;
        connected = false;
        log.push_back("stop");
    }
    bool IsConnected() const override { return connected; }
    bool IsActive() const override { return active; }
    const std::string& Address() const override { return address_; }
    std::int32_t Port() const override { return port_; }
    void SendAccess(const std::string& token) override { log.push_back("token " + token); }

    bool active = false, connected = false;
    std::vector<std::string> log;

private:
    std::string address_;
    std::int32_t port_ = 0;
};

}  // namespace zarvo::test
