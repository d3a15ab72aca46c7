#pragma once
// The generic host of master modules: it listens for peers through the framework's server
// socket, keeps the connected peers by id and by a per-connection GUID, attaches a
// PeerSecurityExtension to every peer, finds the module components in the scene, initialises
// them in dependency order and routes every received message by its op code to the one
// handler registered for it. It answers three requests of the op-code table itself: the key
// exchange, the permission level and the peer GUID.
//
// Dispatch never lets a fault reach the peer: an op code without handler is logged
// "Handler for OpCode {0} does not exist" and, when the sender waits, answered NotHandled
// with InternalServerErrorMessage; a handler that throws is logged and answered Error with
// the same text.
//
// Main loop only.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/base/Event.hpp"
#include "engine/base/LogThrottle.hpp"
#include "engine/core/Component.hpp"
#include "framework/logging/QzLogger.hpp"
#include "framework/master/host/IServer.hpp"
#include "framework/master/host/PeerSecurityExtension.hpp"
#include "framework/messages/IIncommingMessage.hpp"
#include "framework/sockets/IServerSocket.hpp"

namespace zarvo {

class ServerBehaviour : public engine::Component, public IServer {
public:
    struct PermissionEntry {
        std::string Key;
        std::int32_t PermissionLevel = 0;
        bool operator==(const PermissionEntry&) const = default;

        // The scene form "KEY=LEVEL" (split at the last '='; LEVEL a decimal 32-bit
        // integer); none for a text without key or level.
        static std::optional<PermissionEntry> Parse(std::string_view text);
    };
    using PeerEvent = engine::Event<std::shared_ptr<IPeer>>;
    using PeerMap = std::unordered_map<std::int32_t, std::shared_ptr<IPeer>>;
    using GuidMap = std::map<PeerSecurityExtension::Guid, std::shared_ptr<IPeer>>;
    using HandlerMap = std::unordered_map<std::int16_t, std::shared_ptr<IPacketHandler>>;

    ServerBehaviour();
    ~ServerBehaviour() override;

    // ---- Settings ----
    // Search the scene for modules when starting.
    bool LookForModules = true;
    // Search only the host's object and the objects below it; false searches every scene.
    bool LookInChildrenOnly = true;
    // The keys a peer may present with a permission-level request, and the level each
    // grants. The scene's entries are the defaults; the master replaces them with the
    // deployment's keys when it sets any (PermissionKeys).
    std::vector<PermissionEntry> Permissions;
    // The text of every error answer of the dispatcher.
    std::string InternalServerErrorMessage = "Internal Server Error";
    // Worker threads for password hashes and envelope keys; 0 takes -kelHashThreads, else
    // one per usable core (PasswordHasher). Read when the pool is first needed.
    int PasswordHashThreads = 0;

    // ---- Events ----
    PeerEvent PeerConnected;
    PeerEvent PeerDisconnected;
    // Raised when the socket listens, before the modules are initialised; the store
    // factories register their stores here. A handler that throws makes the start fail.
    engine::Event<> Started;

    // ---- IServer ----
    void AddModule(IServerModule& module) override;
    void AddModuleAndInitialize(IServerModule& module) override;
    bool ContainsModule(const IServerModule& module) const override;
    bool InitializeModules() override;
    IServerModule* FindModule(const ModuleType& type) const override;
    std::vector<IServerModule*> GetInitializedModules() const override;
    std::vector<IServerModule*> GetUninitializedModules() const override;
    void SetHandler(std::shared_ptr<IPacketHandler> handler) override;
    void SetHandler(std::int16_t opCode, IncommingMessageHandler handler) override;
    std::shared_ptr<IPeer> GetPeer(std::int32_t peerId) const override;
    void RemoveModule(IServerModule& module) override;
    // Made on first use with PasswordHashThreads workers; stopped at quit and destruction.
    const std::shared_ptr<PasswordHasher>& Hasher() override;
    // Replaces the pool (before the first use: a manual pool in tests).
    void UseHasher(std::shared_ptr<PasswordHasher> hasher);

    // ---- Host ----
    // Starts listening on the port, raises Started, then collects, registers and
    // initialises the modules found in the scene. A Started handler that throws, or found
    // modules that hold two of one type, stop the socket again before any peer's frame is
    // handled and before any module is added. False (with the reason logged and in LastStartError) when the host is not
    // running afterwards.
    virtual bool StartServer(int port);
    // Stops the socket; IsRunning turns false.
    virtual void StopServer();
    bool IsRunning() const { return running_; }
    const std::string& LastStartError() const { return lastStartError_; }

    const std::shared_ptr<IServerSocket>& Socket() const { return socket_; }
    const PeerMap& ConnectedPeers() const { return connectedPeers_; }
    const GuidMap& PeersByGuidLookup() const { return peersByGuid_; }
    const HandlerMap& Handlers() const { return handlers_; }
    QzLogger& Logger() const { return *logger_; }

protected:
    // Makes the socket and registers the host's own handlers.
    void Awake() override;
    // Unsubscribes from the socket and the peers, stops the socket and the worker pool.
    void OnDestroy() override;
    // Stops the worker pool: the threads end with the frame loop.
    void OnApplicationQuit() override;

    virtual void HandleGetPeerGuidRequest(const std::shared_ptr<IIncommingMessage>& message);
    virtual void HandlePermissionLevelRequest(const std::shared_ptr<IIncommingMessage>& message,
                                              const std::string& key);
    virtual void HandleAesKeyRequest(const std::shared_ptr<IIncommingMessage>& message,
                                     const std::string& publicKeyXml);
    virtual void OnPeerConnected(const std::shared_ptr<IPeer>&) {}
    virtual void OnPeerDisconnected(const std::shared_ptr<IPeer>&) {}
    virtual void OnMessageReceived(const std::shared_ptr<IIncommingMessage>& message);
    virtual void OnServerStopped() {}

    // Marks the start as failed: logs the reason at Error level and keeps it.
    void FailStart(const std::string& reason);
    // Stops the socket again, then FailStart.
    void RefuseStart(const std::string& reason);

private:
    struct RegisteredModule {
        std::type_index type;
        IServerModule* module;
    };

    std::vector<IServerModule*> CollectModules() const;
    // Answers every waiting key request of the connection with the error answer; the next
    // request starts the exchange again.
    void FailKeyExchange(PeerSecurityExtension& security, const std::string& error);
    void HandlePeerConnected(const std::shared_ptr<IPeer>& peer);
    void HandlePeerDisconnected(const std::shared_ptr<IPeer>& peer);
    bool IsSatisfied(const ModuleType& dependency) const;
    // Whether a line about a refused request of this peer may be written now (a few per
    // interval and peer); `note` gets the count of lines held back, if any.
    bool AllowRequestLog(const std::shared_ptr<IPeer>& peer, std::string& note);
    bool IsInitialized(const RegisteredModule& entry) const;

    std::shared_ptr<IServerSocket> socket_;
    engine::Event<std::shared_ptr<IPeer>>::Token connectedToken_ = 0;
    engine::Event<std::shared_ptr<IPeer>>::Token disconnectedToken_ = 0;
    PeerMap connectedPeers_;
    std::unordered_map<std::int32_t, IPeer::MessageEvent::Token> messageTokens_;
    GuidMap peersByGuid_;
    std::unordered_map<std::int32_t, engine::LogThrottle> requestLogs_;
    std::vector<RegisteredModule> modules_;  // registration order
    std::unordered_set<std::type_index> initializedModules_;
    std::unordered_set<std::type_index> failedModules_;  // Initialize threw; never retried
    HandlerMap handlers_;
    std::shared_ptr<PasswordHasher> hasher_;
    bool running_ = false;
    std::string lastStartError_;
    QzLogger* logger_;
};

}  // namespace zarvo
