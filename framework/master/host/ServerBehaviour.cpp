/*
 * Hosts modules on one server socket: it accepts peers, dispatches their messages by op code and
 * brings modules up in dependency order. Awake subscribes to the socket and registers the host's
 * own three requests; StartServer then listens, raises Started, and collects and initialises the
 * modules. Each accepted peer gets a security record that the key, permission and GUID requests
 * work on. Slow key work goes to a worker pool and its outcome returns on the main loop, where the
 * record is updated. OnDestroy undoes the subscriptions before it lets the modules go.
 */
#include "framework/master/host/ServerBehaviour.hpp"

#include <array>
#include <charconv>
#include <exception>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "engine/base/Hex.hpp"
#include "engine/base/Utf16.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/SceneManager.hpp"
#include "engine/crypto/ConstantTime.hpp"
#include "engine/crypto/RsaKey.hpp"
#include "engine/crypto/SecureRandom.hpp"
#include "engine/time/Time.hpp"
#include "framework/hub/Kel.hpp"
#include "framework/logging/LogGuarded.hpp"
#include "framework/logging/Logs.hpp"
#include "framework/master/host/OpCodeHandler.hpp"
#include "framework/master/host/PasswordHasher.hpp"
#include "framework/master/host/ServerModuleBehaviour.hpp"
#include "framework/messages/KelOpCodes.hpp"
#include "framework/messages/PacketHandler.hpp"

namespace zarvo {
namespace {

constexpr std::size_t kAesKeyBytes = 16;

// Compared through the constant-time helper, so that the time taken does not tell a client how
// much of its key was right.
bool SameSecret(std::string_view a, std::string_view b) {
    return engine::crypto::ConstantTime::Equals({reinterpret_cast<const std::uint8_t*>(a.data()), a.size()},
                                                {reinterpret_cast<const std::uint8_t*>(b.data()), b.size()});
}

// 32 lowercase hexadecimal digits of a fresh 128-bit value from the cryptographic source.
std::string NewAesKeyText() {
    std::array<std::uint8_t, kAesKeyBytes> bytes{};
    // HandleAesKeyRequest calls this while it builds the job, so the throw lands in its catch and
    // becomes a failed key exchange.
    if (!engine::crypto::SecureRandom::Fill(bytes)) throw std::runtime_error("the secure random source failed");
    return engine::Hex::Encode(bytes);
}

// Every ServerModuleBehaviour on `object` and below it, depth-first, on active objects.
void CollectBelow(const engine::GameObject& object, std::vector<IServerModule*>& found) {
    // Returning before the children are visited means that an inactive object hides its whole
    // subtree.
    if (!object.ActiveInHierarchy() || object.IsDestroyed()) return;
    for (ServerModuleBehaviour* module : object.GetComponents<ServerModuleBehaviour>()) found.push_back(module);
    for (std::size_t i = 0; i < object.ChildCount(); ++i) CollectBelow(object.Child(i), found);
}

std::shared_ptr<PeerSecurityExtension> SecurityOf(const IIncommingMessage& message) {
    auto security = message.Peer() ? message.Peer()->GetExtension<PeerSecurityExtension>() : nullptr;
    // Throws instead of returning null, so the request handlers can use the record untested; the
    // dispatch turns the exception into an Error answer.
    if (!security) throw std::logic_error("the peer has no security record");
    return security;
}

}  // namespace

ServerBehaviour::ServerBehaviour() : logger_(&Kel::Create().Logger("ServerBehaviour")) {}

ServerBehaviour::~ServerBehaviour() {
    // May follow a Stop from OnDestroy or OnApplicationQuit, so Stop has to bear repeated calls.
    if (hasher_) hasher_->Stop();
}

// ---- Creation and destruction ----

void ServerBehaviour::Awake() {
    socket_ = Kel::Create().ServerSocket();
    if (socket_) {
        connectedToken_ =
            socket_->Connected().Subscribe([this](const std::shared_ptr<IPeer>& peer) { HandlePeerConnected(peer); });
        disconnectedToken_ = socket_->Disconnected().Subscribe(
            [this](const std::shared_ptr<IPeer>& peer) { HandlePeerDisconnected(peer); });
    } else {
        // Not fatal here: the handlers below are still registered, and StartServer is what refuses
        // to run without a socket.
        Logger().Error("No server socket could be made: the server socket factory gave none");
    }
    // Bound through the virtual operations, so that a subclass's override is called.
    SetHandler(OpCodeHandler<KelOpCodes::AesKeyRequest, std::string>(
        [this](const auto& message, const std::string& xml) { HandleAesKeyRequest(message, xml); }));
    SetHandler(OpCodeHandler<KelOpCodes::RequestPermissionLevel, std::string>(
        [this](const auto& message, const std::string& key) { HandlePermissionLevelRequest(message, key); }));
    SetHandler(
        OpCodeHandler<KelOpCodes::PeerGuidRequest>([this](const auto& message) { HandleGetPeerGuidRequest(message); }));
}

void ServerBehaviour::OnDestroy() {
    // The message callbacks hold a plain pointer to this object, and a peer can live on through
    // other owners, so each subscription is removed before the host goes.
    for (const auto& [id, peer] : connectedPeers_) {
        if (auto it = messageTokens_.find(id); it != messageTokens_.end())
            peer->MessageReceived().Unsubscribe(it->second);
    }
    messageTokens_.clear();
    if (socket_) {
        socket_->Connected().Unsubscribe(connectedToken_);
        socket_->Disconnected().Unsubscribe(disconnectedToken_);
        if (running_) socket_->Stop();
    }
    running_ = false;
    // The key exchange's callback also reaches this object through a plain pointer, so the pool is
    // stopped as part of the teardown.
    if (hasher_) hasher_->Stop();
    // Modules are held by plain pointer and may outlive the host; clearing their server leaves
    // them no pointer to a destroyed object.
    for (auto& entry : modules_) entry.module->SetServer(nullptr);
    modules_.clear();
}

// ---- Modules ----

void ServerBehaviour::AddModule(IServerModule& module) {
    // The type decides, not the address: a second object of the same type is refused, because the
    // initialised and failed sets are keyed by type.
    if (ContainsModule(module)) {
        throw ModuleError("A module already exists in the server: " + ModuleTypeName(module));
    }
    modules_.push_back({ModuleTypeOf(module), &module});
}

void ServerBehaviour::AddModuleAndInitialize(IServerModule& module) {
    AddModule(module);
    // Walks the whole list, so modules that were waiting for this one can come up in the same
    // call.
    InitializeModules();
}

bool ServerBehaviour::ContainsModule(const IServerModule& module) const {
    const std::type_index type = ModuleTypeOf(module);
    for (const auto& entry : modules_)
        if (entry.type == type) return true;
    return false;
}

bool ServerBehaviour::IsInitialized(const RegisteredModule& entry) const {
    return initializedModules_.contains(entry.type);
}

bool ServerBehaviour::IsSatisfied(const ModuleType& dependency) const {
    // Being registered is not enough, the module must be initialised. isA tests the object itself,
    // so a module registered under another type can meet the dependency.
    for (const auto& entry : modules_)
        if (IsInitialized(entry) && dependency.isA(*entry.module)) return true;
    return false;
}

bool ServerBehaviour::InitializeModules() {
    // Strict passes also wait for optional dependencies; a lenient pass, which ignores them, comes
    // only after a strict pass that started nothing. Take A that optionally wants B, and B that
    // needs C, registered as A, B, C: the first pass starts C, the second B, the third A. Had B
    // failed, A would start in the lenient pass.
    bool strict = true;
    for (;;) {
        bool changed = false;
        // By index: a module's Initialize may add modules (the vector may grow).
        for (std::size_t i = 0; i < modules_.size(); ++i) {
            // A copy, because a reference into the vector would dangle if Initialize made it grow.
            const RegisteredModule entry = modules_[i];
            if (IsInitialized(entry) || failedModules_.contains(entry.type)) continue;
            IServerModule& module = *entry.module;
            bool ready = true;
            for (const auto& d : module.Dependencies()) ready = ready && IsSatisfied(d);
            if (ready && strict)
                for (const auto& d : module.OptionalDependencies()) ready = ready && IsSatisfied(d);
            if (!ready) continue;

            // Set before Initialize, so that the module can already reach its server there. It
            // stays set when Initialize fails.
            module.SetServer(this);
            try {
                module.Initialize(*this);
            } catch (const std::exception& error) {
                // Never initialised twice: a module whose Initialize failed stays out.
                failedModules_.insert(entry.type);
                Logger().Error("Failed to initialize module " + ModuleTypeName(module) + ": " + error.what());
                continue;
            }
            initializedModules_.insert(entry.type);
            // Back to strict at once, even within a lenient pass: the module just started may be
            // the optional dependency that others wait for.
            strict = true;
            changed = true;
        }
        if (changed) continue;
        // The loop ends only after a lenient pass without a start. It does end, since each further
        // round needs a newly initialised module and failed ones are not retried.
        if (!strict) break;
        strict = false;
    }
    // Also false for modules that never became ready, such as two that depend on each other, not
    // just for those whose Initialize threw.
    return GetUninitializedModules().empty();
}

IServerModule* ServerBehaviour::FindModule(const ModuleType& type) const {
    // The exact type is looked for first, so that an earlier module which merely satisfies isA
    // does not hide it. Among those, the first registered wins.
    for (const auto& entry : modules_)
        if (entry.type == type.type) return entry.module;
    for (const auto& entry : modules_)
        if (type.isA(*entry.module)) return entry.module;
    return nullptr;
}

std::vector<IServerModule*> ServerBehaviour::GetInitializedModules() const {
    std::vector<IServerModule*> list;
    for (const auto& entry : modules_)
        if (IsInitialized(entry)) list.push_back(entry.module);
    return list;
}

std::vector<IServerModule*> ServerBehaviour::GetUninitializedModules() const {
    std::vector<IServerModule*> list;
    for (const auto& entry : modules_)
        if (!IsInitialized(entry)) list.push_back(entry.module);
    return list;
}

void ServerBehaviour::RemoveModule(IServerModule& module) {
    for (auto it = modules_.begin(); it != modules_.end(); ++it) {
        // Matched by address, so passing another object of the same type removes nothing.
        if (it->module == &module) {
            initializedModules_.erase(it->type);
            // Forgetting the failure lets a module of this type be added and initialised again.
            failedModules_.erase(it->type);
            modules_.erase(it);
            return;
        }
    }
}

std::vector<IServerModule*> ServerBehaviour::CollectModules() const {
    std::vector<IServerModule*> found;
    // The narrower search starts at the host's own object, so modules attached beside it are found
    // too.
    if (LookInChildrenOnly) {
        CollectBelow(Owner(), found);
    } else {
        for (ServerModuleBehaviour* module : engine::SceneManager::FindObjectsOfType<ServerModuleBehaviour>())
            found.push_back(module);
    }
    return found;
}

// ---- Handlers and peers ----

void ServerBehaviour::SetHandler(std::shared_ptr<IPacketHandler> handler) {
    if (!handler) return;
    const std::int16_t opCode = handler->OpCode();
    // The last registration for an op code wins. One made after Awake therefore replaces even the
    // host's own requests.
    handlers_[opCode] = std::move(handler);
}

void ServerBehaviour::SetHandler(std::int16_t opCode, IncommingMessageHandler handler) {
    SetHandler(std::make_shared<PacketHandler>(opCode, std::move(handler)));
}

std::shared_ptr<IPeer> ServerBehaviour::GetPeer(std::int32_t peerId) const {
    auto it = connectedPeers_.find(peerId);
    return it != connectedPeers_.end() ? it->second : nullptr;
}

// ---- Start and stop ----

void ServerBehaviour::FailStart(const std::string& reason) {
    lastStartError_ = reason;
    Logger().Error(reason);
}

bool ServerBehaviour::StartServer(int port) {
    lastStartError_.clear();
    if (!socket_) {
        FailStart("Cannot start: there is no server socket");
        return false;
    }

    // The port is taken before Started is raised, so a port that is in use fails the start before
    // any Started handler has done work.
    if (auto result = socket_->Listen(port); !result) {
        FailStart("Failed to listen on port " + std::to_string(port) + ": " + result.error);
        return false;
    }
    // Set before Started, so its handlers run with the server marked as running; RefuseStart takes
    // it back.
    running_ = true;
    try {
        Started.Invoke();
    } catch (const std::exception& error) {
        RefuseStart(std::string("A Started handler failed: ") + error.what());
        return false;
    }
    // This path does not call InitializeModules: modules that were only added with AddModule stay
    // uninitialised until someone calls it.
    if (!LookForModules) return true;

    // Collected once the stores are registered. Two modules of one type are refused before
    // any is added, so that the server never runs with a module left out; no peer's frame
    // has been handled yet, since frames are handled on a later step of the frame loop.
    const std::vector<IServerModule*> found = CollectModules();
    std::unordered_set<std::type_index> types;
    // Seeded with the modules added by hand, so a found module is checked against those as well as
    // against the other found ones.
    for (const auto& entry : modules_) types.insert(entry.type);
    for (IServerModule* module : found) {
        if (!types.insert(ModuleTypeOf(*module)).second) {
            RefuseStart("A module already exists in the server: " + ModuleTypeName(*module));
            return false;
        }
    }
    // Cannot throw for a duplicate, since every type was checked above.
    for (IServerModule* module : found) AddModule(*module);
    // The result is dropped: a module that did not come up leaves the server running and can be
    // read from GetUninitializedModules.
    InitializeModules();
    return true;
}

void ServerBehaviour::RefuseStart(const std::string& reason) {
    socket_->Stop();
    running_ = false;
    FailStart(reason);
}

void ServerBehaviour::StopServer() {
    // Cleared first, so that code which runs during the socket's Stop finds the server no longer
    // marked as running.
    running_ = false;
    if (socket_) socket_->Stop();
}

void ServerBehaviour::HandlePeerConnected(const std::shared_ptr<IPeer>& peer) {
    // Drawn before anything is registered, so a refused peer leaves no entry in the tables.
    const auto guid = PeerSecurityExtension::NewGuid();
    if (!guid) {
        Logger().Error("Refused a connection: the secure random source failed");
        peer->Disconnect(InternalServerErrorMessage);
        return;
    }
    const std::int32_t id = peer->Id();
    messageTokens_[id] = peer->MessageReceived().Subscribe(
        [this](const std::shared_ptr<IIncommingMessage>& message) { OnMessageReceived(message); });
    connectedPeers_[id] = peer;
    auto security = std::make_shared<PeerSecurityExtension>();
    security->UniqueGuid = *guid;
    // The record and the tables are complete before PeerConnected is raised, so its handlers can
    // look the peer up and send through it.
    peer->AddExtension<PeerSecurityExtension>(security);
    peersByGuid_[*guid] = peer;
    engine::Guarded([this](std::string_view line) { Logger().Error(line); }, "Error in a peer-connected handler",
                    [&] {
                        PeerConnected.Invoke(peer);
                        OnPeerConnected(peer);
                    });
}

void ServerBehaviour::HandlePeerDisconnected(const std::shared_ptr<IPeer>& peer) {
    const std::int32_t id = peer->Id();
    if (auto it = messageTokens_.find(id); it != messageTokens_.end()) {
        peer->MessageReceived().Unsubscribe(it->second);
        messageTokens_.erase(it);
    }
    // The entries go before PeerDisconnected is raised, so a handler that calls GetPeer with this
    // id gets null.
    connectedPeers_.erase(id);
    requestLogs_.erase(id);
    // A peer refused in HandlePeerConnected got no record there, so there may be nothing to
    // remove.
    if (auto security = peer->GetExtension<PeerSecurityExtension>()) {
        auto it = peersByGuid_.find(security->UniqueGuid);
        // Erased only while it still points to this peer, so another peer's entry is not dropped.
        if (it != peersByGuid_.end() && it->second == peer) peersByGuid_.erase(it);
    }
    engine::Guarded([this](std::string_view line) { Logger().Error(line); }, "Error in a peer-disconnected handler",
                    [&] {
                        PeerDisconnected.Invoke(peer);
                        OnPeerDisconnected(peer);
                    });
}

void ServerBehaviour::OnApplicationQuit() {
    if (hasher_) hasher_->Stop();
}

const std::shared_ptr<PasswordHasher>& ServerBehaviour::Hasher() {
    // Made on first use, so a server without key work starts no threads. The count comes from
    // PasswordHashThreads if above 0, then from the command line; a 0 from there makes the pool
    // choose its default.
    if (!hasher_)
        hasher_ = std::make_shared<PasswordHasher>(PasswordHashThreads > 0
                                                       ? PasswordHashThreads
                                                       : PasswordHasher::ThreadsFromCommandLine(0));
    return hasher_;
}

void ServerBehaviour::UseHasher(std::shared_ptr<PasswordHasher> hasher) {
    // Handing in the pool already in use must not stop it; only a replaced one is stopped.
    if (hasher_ && hasher_ != hasher) hasher_->Stop();
    hasher_ = std::move(hasher);
}

// ---- Dispatch ----

void ServerBehaviour::OnMessageReceived(const std::shared_ptr<IIncommingMessage>& message) {
    const std::int16_t opCode = message->OpCode();
    auto it = handlers_.find(opCode);
    std::string note;
    if (it == handlers_.end()) {
        LogGuarded(
            "",
            [&] {
                if (AllowRequestLog(message->Peer(), note)) {
                    Logger().Warn("Handler for OpCode " + std::to_string(opCode) + " does not exist" + note);
                }
                // Outside the log limit: a client that expects an answer gets one even when the
                // log line is held back.
                if (message->IsExpectingResponse())
                    message->Respond(InternalServerErrorMessage, ResponseStatus::NotHandled);
            },
            engine::kBareWording);
        return;
    }
    // Held here, so that a handler that replaces itself keeps running.
    const std::shared_ptr<IPacketHandler> handler = it->second;
    // The exception comes back as a value, so a failing handler, or a RequestBodyError raised
    // before it, costs one request and not the main loop.
    const auto failure = engine::Catching([&] { handler->Handle(message); });
    if (!failure) return;
    LogGuarded(
        "",
        [&] {
            if (AllowRequestLog(message->Peer(), note)) {
                Logger().Error("Error while handling a message from Client. OpCode: " + std::to_string(opCode) + note);
                Logger().Error(failure->Text());
            }
            if (message->IsExpectingResponse()) message->Respond(InternalServerErrorMessage, ResponseStatus::Error);
        },
        engine::kBareWording);
}

bool ServerBehaviour::AllowRequestLog(const std::shared_ptr<IPeer>& peer, std::string& note) {
    note.clear();
    // Without a peer there is no per-connection limit to apply, so the line is logged.
    if (!peer) return true;
    std::uint64_t heldBack = 0;
    // Indexing creates the limiter at a peer's first logged fault. If 12 lines were held back, the
    // next allowed one ends with " (12 more from this connection not logged)".
    if (!requestLogs_[peer->Id()].Allow(engine::Time::RealtimeSinceStartup(), heldBack)) return false;
    if (heldBack) note = " (" + std::to_string(heldBack) + " more from this connection not logged)";
    return true;
}

// ---- The host's own requests ----

void ServerBehaviour::HandleAesKeyRequest(const std::shared_ptr<IIncommingMessage>& message,
                                          const std::string& publicKeyXml) {
    auto security = SecurityOf(*message);
    // One key per connection: later requests get the same bytes, whatever key they carry.
    if (security->AesKeyEncrypted) {
        message->Respond(*security->AesKeyEncrypted, ResponseStatus::Success);
        return;
    }
    // Queued before the test below, so the request that starts the exchange is answered by the
    // same loop as those that join it.
    security->WaitingKeyRequests.push_back(message);
    if (security->KeyExchangeUnderWay) return;

    // Reading the public key, the RSA encryption and the envelope key's derivation cost
    // about as much as a password check: they run on the worker pool, and the answer goes
    // out from the main loop once they are done.
    struct Exchange {
        std::string keyText;
        std::vector<std::uint8_t> encrypted;
        Envelope::Key envelopeKey;
    };
    // Weak, so that a job still in the pool does not keep alive the record of a peer that has
    // left.
    std::weak_ptr<PeerSecurityExtension> record = security;
    try {
        const auto& pool = Hasher();
        // Tested up front, so that the waiting requests get an error answer now instead of waiting
        // on a pool that has ended.
        if (pool->Stopped()) throw std::runtime_error("the worker pool is stopped");
        pool->Run<Exchange>(
            [xml = publicKeyXml, keyText = NewAesKeyText()]() mutable {
                const auto publicKey = engine::crypto::RsaKey::FromPublicXml(xml);
                if (!publicKey)
                    throw std::invalid_argument("the request holds no valid RSA public key of at least 2048 bits");
                // The 32 digits become 64 bytes in UTF-16, which fits into one 256-byte block of a
                // 2048-bit key.
                auto encrypted = publicKey->Encrypt(Utf16::EncodeLittleEndian(keyText));
                if (!encrypted) throw std::runtime_error("RSA encryption of the connection key failed");
                // Must come before the return moves keyText away. Deriving here also spares
                // EnvelopeKey the work on the main loop.
                auto envelopeKey = Envelope::DeriveKey(keyText);
                return Exchange{std::move(keyText), std::move(*encrypted), envelopeKey};
            },
            [this, record](PasswordHasher::Outcome<Exchange> outcome) {
                auto security = record.lock();
                if (!security) return;  // the peer is gone
                if (!outcome.value) {
                    FailKeyExchange(*security, outcome.error);
                    return;
                }
                // Taken out of the record first, so that a request arriving while answers go out
                // cannot change the list being walked.
                auto waiting = std::exchange(security->WaitingKeyRequests, {});
                security->KeyExchangeUnderWay = false;
                // All key fields are in place before the first answer leaves, since the peer may
                // send sealed requests as soon as it has the key.
                security->AesKey = std::move(outcome.value->keyText);
                security->AesKeyEncrypted = std::move(outcome.value->encrypted);
                security->DerivedAesKey = outcome.value->envelopeKey;
                for (const auto& request : waiting)
                    request->Respond(*security->AesKeyEncrypted, ResponseStatus::Success);
            });
    } catch (const std::exception& error) {
        // Nothing is under way: every request waiting so far is answered, and the next one
        // starts the exchange again.
        FailKeyExchange(*security, error.what());
        return;
    }
    // Set only after Run took the job, so a throw leaves it false. This relies on the outcome
    // arriving in a later loop step: a callback run inside Run would clear the flag before it is
    // set here.
    security->KeyExchangeUnderWay = true;
}

void ServerBehaviour::FailKeyExchange(PeerSecurityExtension& security, const std::string& error) {
    auto waiting = std::exchange(security.WaitingKeyRequests, {});
    security.KeyExchangeUnderWay = false;
    // The cause goes to the log alone; clients get the fixed text.
    Logger().Error("Error while handling a message from Client. OpCode: " + std::to_string(KelOpCodes::AesKeyRequest));
    Logger().Error(error);
    for (const auto& request : waiting)
        if (request->IsExpectingResponse()) request->Respond(InternalServerErrorMessage, ResponseStatus::Error);
}

void ServerBehaviour::HandlePermissionLevelRequest(const std::shared_ptr<IIncommingMessage>& message,
                                                   const std::string& key) {
    auto security = SecurityOf(*message);
    std::int32_t level = security->PermissionLevel;
    bool matched = false;
    // Every entry is looked at; the last match wins.
    for (const auto& entry : Permissions) {
        if (SameSecret(entry.Key, key)) {
            level = entry.PermissionLevel;
            matched = true;
        }
    }
    // An empty key that matches nothing is a query: it is answered with the level the peer already
    // has. A wrong non-empty key is refused and leaves the level as it was.
    if (!matched && !key.empty()) {
        message->Respond("Invalid permission key", ResponseStatus::Unauthorized);
        return;
    }
    // Replaces the level downwards too: a peer at 5 that sends a level 1 key is at 1 from its next
    // request on.
    security->PermissionLevel = level;
    message->Respond(level, ResponseStatus::Success);
}

void ServerBehaviour::HandleGetPeerGuidRequest(const std::shared_ptr<IIncommingMessage>& message) {
    const auto security = SecurityOf(*message);
    // Sent in the stored byte layout, whose first three fields are reversed against the text form.
    message->Respond(std::vector<std::uint8_t>(security->UniqueGuid.begin(), security->UniqueGuid.end()),
                     ResponseStatus::Success);
}

std::optional<ServerBehaviour::PermissionEntry> ServerBehaviour::PermissionEntry::Parse(std::string_view text) {
    const std::size_t equals = text.rfind('=');
    // Splitting at the last '=' lets a key contain that sign: "ab==3" gives key "ab=" and level 3.
    // An empty key ("=3") or an empty level ("ab=") is malformed.
    if (equals == std::string_view::npos || equals == 0 || equals + 1 == text.size()) return std::nullopt;
    const std::string_view number = text.substr(equals + 1);
    std::int32_t level = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), level);
    // The number must be used up to its end: "12x" stops at the x and is refused, as is
    // 2147483648, which overflows. "-1" is accepted, "+1" is not.
    if (error != std::errc() || end != number.data() + number.size()) return std::nullopt;
    return PermissionEntry{std::string(text.substr(0, equals)), level};
}

}  // namespace zarvo
