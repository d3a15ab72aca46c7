#pragma once
// Test transport: two peers joined in memory. Frames a peer sends wait in its outbox
// until the test delivers them, so a test decides when the other side sees them.
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/messages/BasePeer.hpp"

namespace zarvo::test {

class LoopbackPeer final : public BasePeer {
public:
    // Two connected peers; neither keeps the other alive.
    static std::pair<std::shared_ptr<LoopbackPeer>, std::shared_ptr<LoopbackPeer>> CreatePair() {
        auto a = std::make_shared<LoopbackPeer>();
        auto b = std::make_shared<LoopbackPeer>();
        a->remote_ = b;
        b->remote_ = a;
        return {a, b};
    }

    bool IsConnected() const override { return connected_; }
    void SetConnected(bool connected) { connected_ = connected; }

    void Disconnect(std::string_view reason) override {
        lastDisconnectReason = std::string(reason);
        if (!connected_) return;
        connected_ = false;
        NotifyDisconnectEvent();
        if (auto remote = remote_.lock(); remote && remote->connected_) {
            remote->connected_ = false;
            remote->NotifyDisconnectEvent();
        }
    }

    // Hands this peer's waiting frames to the other peer, in order; returns how many.
    std::size_t Flush() {
        std::size_t delivered = 0;
        while (!outbox_.empty()) {
            std::vector<std::uint8_t> frame = std::move(outbox_.front());
            outbox_.pop_front();
            if (auto remote = remote_.lock()) remote->HandleDataReceived(frame);
            ++delivered;
        }
        return delivered;
    }

    // Delivers in both directions until no frame is left.
    static void Pump(LoopbackPeer& a, LoopbackPeer& b) {
        while (a.Flush() + b.Flush() > 0) {}
    }

    std::size_t Waiting() const { return outbox_.size(); }

    std::vector<std::vector<std::uint8_t>> sentFrames;  // every frame sent, in order
    std::vector<DeliveryMethod> sentMethods;
    std::string lastDisconnectReason;

protected:
    void SendFrame(std::vector<std::uint8_t> frame, DeliveryMethod deliveryMethod) override {
        sentFrames.push_back(frame);
        sentMethods.push_back(deliveryMethod);
        outbox_.push_back(std::move(frame));
    }

private:
    bool connected_ = true;
    std::weak_ptr<LoopbackPeer> remote_;
    std::deque<std::vector<std::uint8_t>> outbox_;
};

}  // namespace zarvo::test
