#pragma once
// What every transport's peer shares: the peer id, the sending forms, requests with
// response callbacks and time-outs, the split of received frames into answers and
// ordinary messages, per-peer properties and extensions.
//
// A transport derives from BasePeer, implements IsConnected, Disconnect and SendFrame,
// calls HandleDataReceived for every received frame and NotifyDisconnectEvent when the
// connection ends. Peers must be owned by std::shared_ptr (make them with make_shared).
//
// Requests: each gets the next id of this peer (from 1) and expires on tick K + T + 1 of
// the timer (K the tick when sent, T the time-out), when its callback gets Timeout and a
// message whose text is "Time out". While requests are pending the peer listens to the
// timer's tick and the timer keeps it alive, so the requests of a dropped peer still end
// with their time-out answer; once none is pending the peer stops listening and nothing
// but its owners keeps it. Callbacks and message handlers run with no lock held, so they
// may send on this peer again. Requests are made and frames handled on the main loop.
#include <any>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "framework/messages/IPeer.hpp"

namespace zarvo {

class BasePeer : public IPeer, public std::enable_shared_from_this<BasePeer> {
public:
    static constexpr int DefaultTimeoutSecs = IMsgDispatcher::DefaultTimeoutSecs;

    ~BasePeer() override;
    BasePeer(const BasePeer&) = delete;
    BasePeer& operator=(const BasePeer&) = delete;

    std::int32_t Id() const override;
    PeerEvent& Disconnected() override { return disconnected_; }
    MessageEvent& MessageReceived() override { return messageReceived_; }
    std::shared_ptr<IPeer> Peer() const override { return nullptr; }

    using IMsgDispatcher::SendMessage;
    void SendMessage(IMessage& message, DeliveryMethod deliveryMethod) final;
    std::int32_t SendMessage(IMessage& message, ResponseCallback callback, int timeoutSecs,
                             DeliveryMethod deliveryMethod) final;

    void SetProperty(std::int32_t id, std::any value) override;
    std::any GetProperty(std::int32_t id) const override;
    std::any GetProperty(std::int32_t id, std::any defaultValue) const override;

    // One received frame, beginning at `start`. A malformed frame is logged and dropped;
    // an answer completes its request (an unknown id is ignored); anything else goes to
    // HandleMessage. An error thrown by a callback or handler (a malformed body among
    // them) is logged and goes no further.
    void HandleDataReceived(std::span<const std::uint8_t> buffer, std::size_t start = 0);
    // Raises Disconnected with this peer.
    void NotifyDisconnectEvent();
    // Raises MessageReceived.
    void NotifyMessageEvent(const std::shared_ptr<IIncommingMessage>& message);

    // Requests still waiting for their answer or time-out.
    std::size_t PendingRequestCount() const;

protected:
    BasePeer() = default;

    virtual void HandleMessage(const std::shared_ptr<IIncommingMessage>& message) { NotifyMessageEvent(message); }
    // Hands one frame to the transport.
    virtual void SendFrame(std::vector<std::uint8_t> frame, DeliveryMethod deliveryMethod) = 0;
    // Writes the line about a frame or body that could not be read (an error log line);
    // a transport facing the open network may rate-limit it.
    virtual void LogMalformed(const std::string& line);

    void StoreExtension(std::type_index type, std::shared_ptr<void> extension) override;
    std::shared_ptr<void> FindExtension(std::type_index type) const override;

private:
    struct PendingRequest {
        ResponseCallback callback;
        std::int64_t expiryTick;
    };

    void OnTick(std::int64_t tick);
    ResponseCallback TakeCallback(std::int32_t requestId);
    // Listens to the timer's tick exactly while requests are pending.
    void UpdateTickSubscription();
    std::shared_ptr<IIncommingMessage> MakeTimeoutAnswer();

    mutable std::atomic<std::int32_t> id_{-1};

    mutable std::mutex requestsMutex_;
    std::unordered_map<std::int32_t, PendingRequest> pending_;  // guarded by requestsMutex_
    std::int32_t nextRequestId_ = 1;                            // guarded by requestsMutex_
    std::optional<std::uint64_t> tickToken_;                    // main loop only
    bool tickOwnsPeer_ = false;                                 // main loop only

    std::unordered_map<std::int32_t, std::any> properties_;
    std::unordered_map<std::type_index, std::shared_ptr<void>> extensions_;
    MessageEvent messageReceived_;
    PeerEvent disconnected_;
};

}  // namespace zarvo
