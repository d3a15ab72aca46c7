#pragma once
// The client end of a framework connection. Everything here belongs to the main loop.
//
// Status: Disconnected at construction; Connect moves to Connecting; the socket's
// per-frame step moves to Connected when the connection opens and to Disconnected when
// it ends, whether it had opened or the attempt failed (refused, unreachable, timed
// out). Disconnect moves to Disconnected at once.
//
// Events: StatusChanged is raised with every new status. Connected is raised when the
// connection opens. Disconnected is raised when an opened connection ends, by either
// side; an attempt that never opened ends with StatusChanged(Disconnected) only. The
// transitions that come from the network are raised inside the socket's per-frame
// step; Connect and Disconnect raise theirs before they return.
//
// Received messages go to the handler registered for their op code (at most one per op
// code). A request without a handler is answered Error and logged; a plain message
// without one is dropped.
//
// Sending (the IMsgDispatcher forms) goes through the current connection's peer. A
// request while not connected gets NotConnected at once; a plain message sent while
// connecting waits, with everything sent during a short hold after the connection
// opens, and all of them then go out in the order they were sent.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "engine/base/Event.hpp"
#include "framework/messages/IMsgDispatcher.hpp"
#include "framework/messages/IPacketHandler.hpp"
#include "framework/messages/IncommingMessageHandler.hpp"
#include "framework/messages/PacketHandler.hpp"
#include "framework/sockets/ConnectionStatus.hpp"

namespace zarvo {

class IClientSocket : public IMsgDispatcher {
public:
    // Called once with the socket by WaitConnection.
    using ConnectionCallback = std::function<void(IClientSocket& socket)>;
    using ListenerToken = engine::Event<>::Token;

    static constexpr int DefaultConnectTimeoutMillis = 10000;
    static constexpr double DefaultWaitConnectionSecs = 10.0;

    virtual ConnectionStatus Status() const = 0;
    virtual bool IsConnected() const = 0;
    bool IsConnecting() const { return Status() == ConnectionStatus::Connecting; }
    // The address of the current or last attempt.
    virtual const std::string& ConnectionIp() const = 0;
    virtual int ConnectionPort() const = 0;

    virtual engine::Event<>& Connected() = 0;
    virtual engine::Event<>& Disconnected() = 0;
    virtual engine::Event<ConnectionStatus>& StatusChanged() = 0;

    // Starts a new attempt, closing the previous one (whose late events are never
    // seen). The time-out covers resolving, connecting and the opening handshake; when
    // it passes the attempt ends Disconnected. Returns this socket.
    virtual IClientSocket& Connect(std::string_view ip, int port, int timeoutMillis) = 0;
    IClientSocket& Connect(std::string_view ip, int port) { return Connect(ip, port, DefaultConnectTimeoutMillis); }
    // Connect to the address of the last attempt, after Disconnect.
    virtual void Reconnect() = 0;
    // Closes the connection or abandons the attempt; nothing when already disconnected.
    virtual void Disconnect() = 0;

    // Calls back exactly once: at once when connected, else when the connection opens
    // or when `timeoutSeconds` of game time (STimer) have passed, whichever comes
    // first. The callback reads the outcome from IsConnected. Nothing is called when
    // the socket is destroyed first.
    virtual void WaitConnection(ConnectionCallback callback, double timeoutSeconds) = 0;
    void WaitConnection(ConnectionCallback callback) { WaitConnection(std::move(callback), DefaultWaitConnectionSecs); }

    // Subscribes the callback to Connected (it runs at every later opening) and, when
    // the flag is set and the socket is connected, calls it at once.
    virtual ListenerToken AddConnectionListener(std::function<void()> callback,
                                                bool invokeInstantlyIfConnected = true) = 0;
    virtual void RemoveConnectionListener(ListenerToken token) = 0;

    // Registers the handler under its op code, replacing any other; returns it.
    virtual std::shared_ptr<IPacketHandler> SetHandler(std::shared_ptr<IPacketHandler> handler) = 0;
    std::shared_ptr<IPacketHandler> SetHandler(std::int16_t opCode, IncommingMessageHandler handler) {
        return SetHandler(std::make_shared<PacketHandler>(opCode, std::move(handler)));
    }
    // Removes the entry of the handler's op code only when it is this very handler.
    virtual void RemoveHandler(const std::shared_ptr<IPacketHandler>& handler) = 0;
};

}  // namespace zarvo
