#pragma once
// One connection of a WebSocket server socket as its peer uses it: the server and the
// connection's id. It refers to the server without owning it, so a peer that outlives
// its server socket sends nothing. Main loop only.
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "engine/ws/WsServer.hpp"

namespace zarvo {

class WsService {
public:
    WsService(std::weak_ptr<engine::ws::WsServer> server, std::uint64_t id) : server_(std::move(server)), id_(id) {}

    std::uint64_t Id() const { return id_; }

    // Queues one binary frame; false when the connection or its server is gone.
    bool SendData(std::vector<std::uint8_t> bytes) const {
        const auto server = server_.lock();
        return server && server->Send(id_, std::move(bytes));
    }
    // Closes the connection normally after the frames queued so far.
    void Disconnect() const {
        if (const auto server = server_.lock()) server->Close(id_);
    }

private:
    std::weak_ptr<engine::ws::WsServer> server_;
    std::uint64_t id_;
};

}  // namespace zarvo
