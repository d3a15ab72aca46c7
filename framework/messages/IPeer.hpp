#pragma once
// One end of a connection as the other end sees it. Peers are owned through
// std::shared_ptr (received messages and pending requests refer to them).
#include <any>
#include <cstdint>
#include <memory>
#include <string_view>
#include <typeindex>
#include <typeinfo>

#include "engine/base/Event.hpp"
#include "framework/messages/IMsgDispatcher.hpp"

namespace zarvo {

class IIncommingMessage;

class IPeer : public IMsgDispatcher {
public:
    using MessageEvent = engine::Event<std::shared_ptr<IIncommingMessage>>;
    using PeerEvent = engine::Event<std::shared_ptr<IPeer>>;

    // Unique within the process, from 0, in the order ids are first read; never reused.
    virtual std::int32_t Id() const = 0;
    virtual bool IsConnected() const = 0;
    // Raised once with this peer when its connection ends.
    virtual PeerEvent& Disconnected() = 0;
    // Raised with every received message that is not an answer to one of our requests.
    virtual MessageEvent& MessageReceived() = 0;
    MessageEvent& OnMessage() { return MessageReceived(); }
    virtual void Disconnect(std::string_view reason) = 0;

    // Per-peer values by number, kept for the peer's life. An empty std::any is "none".
    virtual void SetProperty(std::int32_t id, std::any value) = 0;
    virtual std::any GetProperty(std::int32_t id) const = 0;
    virtual std::any GetProperty(std::int32_t id, std::any defaultValue) const = 0;

    // Per-peer extensions by type T: AddExtension replaces one already stored under T.
    template <typename T>
    std::shared_ptr<T> AddExtension(std::shared_ptr<T> extension) {
        StoreExtension(typeid(T), extension);
        return extension;
    }
    template <typename T>
    std::shared_ptr<T> GetExtension() const {
        return std::static_pointer_cast<T>(FindExtension(typeid(T)));
    }
    template <typename T>
    bool HasExtension() const {
        return FindExtension(typeid(T)) != nullptr;
    }

protected:
    virtual void StoreExtension(std::type_index type, std::shared_ptr<void> extension) = 0;
    virtual std::shared_ptr<void> FindExtension(std::type_index type) const = 0;
};

}  // namespace zarvo
