/*
 * Carries remote method invocations between a client and a server. SendRemote puts the entry's
 * hash and the object's network id in front of the encoded arguments and chooses the receivers by
 * the entry's kind. ListenForRemotes installs the handlers for the other end: they look up the
 * hash in the registry, find the object and its component, and run the entry's invoke under a
 * guard. A declaration has to be in the registry before its invocations arrive, or they are
 * dropped.
 */
#include "engine/net/RemoteCalls.hpp"

#include <chrono>
#include <string>

#include "engine/base/Guarded.hpp"
#include "engine/base/LogThrottle.hpp"
#include "engine/net/ClientObjects.hpp"
#include "engine/net/NetworkClient.hpp"
#include "engine/net/NetworkServer.hpp"
#include "engine/net/ServerObjects.hpp"

namespace engine::net {
namespace {

struct Header {
    std::uint32_t hash;
    std::uint32_t netId;
};

Header ReadHeader(engine::NetworkReader& reader) {
    // The hash comes first, as SendRemote writes it. After both reads the reader stands at the
    // first argument byte.
    const std::uint32_t hash = reader.ReadPackedUInt32();
    return {hash, reader.ReadPackedUInt32()};
}

// Runs a received invocation on its component; a malformed one or a failing body is logged.
void Run(const RemoteEntry& entry, Component& component, engine::NetworkReader& reader, NetworkConnection* connection) {
    Guarded([](std::string_view line) { EngineLog::Error(line); }, [&] { return std::string(entry.name); },
            [&] { entry.invoke(component, reader, connection); }, kThrewWording);
}

// The receiving side's wrong-side line of an invocation that arrived where its kind does
// not run: a command on a client, a call on the server. Outside input decides how many
// arrive, so the lines are rate-limited.
void LogReceivedOnWrongSide(const RemoteEntry& entry) {
    // Static, so the three kinds and both ends' handlers share one allowance of lines.
    static LogThrottle throttle(5, 10.0);
    std::uint64_t heldBack = 0;
    const double now = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    if (!throttle.Allow(now, heldBack)) return;
    const std::string name(entry.name);
    std::string line;
    switch (entry.kind) {
        case RemoteKind::Command:
            line = "Command " + name + " called on client.";
            break;
        case RemoteKind::ClientCall:
            line = "RPC " + name + " called on server.";
            break;
        case RemoteKind::TargetCall:
            line = "TargetRPC " + name + " called on server.";
            break;
    }
    if (heldBack) line += " (" + std::to_string(heldBack) + " more not logged)";
    EngineLog::Error(line);
}

// A handler for invocations of one kind that must not run on this end: logs the line of
// a known hash and drops the rest.
MessageHandler WrongSide(bool command) {
    return [command](NetworkConnection&, std::span<const std::uint8_t> payload) {
        engine::NetworkReader reader(payload);
        // An unknown hash has no entry to name, so it is dropped without a line.
        if (const RemoteEntry* entry = RemoteRegistry::Get().Find(command, ReadHeader(reader).hash))
            LogReceivedOnWrongSide(*entry);
    };
}

}  // namespace

NetworkSides& NetworkSides::Current() {
    static NetworkSides sides;
    return sides;
}

RemoteRegistry& RemoteRegistry::Get() {
    static RemoteRegistry registry;
    return registry;
}

void RemoteRegistry::Add(RemoteEntry entry) {
    // Commands and calls have separate tables, so one hash may stand for a command and for a call
    // at the same time.
    auto& table = entry.kind == RemoteKind::Command ? commands_ : calls_;
    // When the hash is taken, try_emplace leaves the old entry in place, so its name can still be
    // compared and printed before it is overwritten below.
    const auto [it, added] = table.try_emplace(entry.hash, entry);
    if (added) return;
    // Registering the same name again replaces the entry silently; only a different name under the
    // hash is worth a warning.
    if (it->second.name != entry.name)
        EngineLog::Warn("Remote hash " + std::to_string(entry.hash) + " of " + std::string(entry.name) + " replaces " +
                        std::string(it->second.name));
    it->second = std::move(entry);
}

const RemoteEntry* RemoteRegistry::Find(bool command, std::uint32_t hash) const {
    const auto& table = command ? commands_ : calls_;
    const auto it = table.find(hash);
    // The pointer leads into the table. Adding other hashes leaves it valid, adding the same hash
    // changes the entry behind it, and Clear() invalidates it.
    return it == table.end() ? nullptr : &it->second;
}

void RemoteRegistry::Clear() {
    commands_.clear();
    calls_.clear();
}

bool SendRemote(const RemoteEntry& entry, const Component& on, std::vector<std::uint8_t> arguments,
                NetworkConnection* to) {
    const NetworkIdentity* identity = on.GetComponent<NetworkIdentity>();
    // The receiver finds the object by its network id, and 0 stands for not spawned, so there
    // would be nothing to address.
    if (!identity || identity->NetId() == 0) {
        EngineLog::Error(std::string(entry.name) + " called on an object that is not spawned");
        return false;
    }
    engine::NetworkWriter writer;
    writer.WritePackedUInt32(entry.hash);
    writer.WritePackedUInt32(identity->NetId());
    // No length goes before the arguments: the receiving entry reads what its method takes and
    // throws when bytes are left over.
    for (std::uint8_t byte : arguments) writer.WriteByte(byte);
    const auto& payload = writer.Bytes();
    const std::uint8_t channel = SendingChannel(entry.channel, entry.delivery);
    const NetworkSides& sides = NetworkSides::Current();
    bool sent = false;
    switch (entry.kind) {
        case RemoteKind::Command:
            // Refused here before any traffic; the server checks ownership again on arrival,
            // against the connection the command came from.
            if (!identity->IsOwned()) {
                EngineLog::Warn("Command " + std::string(entry.name) + " refused: this client does not own the object");
                return false;
            }
            sent = sides.client && sides.client->Connection() &&
                   sides.client->Connection()->Send(RemoteMessage::Command, payload, channel);
            break;
        case RemoteKind::ClientCall:
            // Starts true, so a call with no ready observer counts as sent and logs no error. A
            // failed send turns the result false but does not stop the loop: if the second of
            // three fails, the third still gets the call.
            sent = true;
            for (std::uint32_t observer : identity->Observers()) {
                NetworkConnection* connection = sides.server ? sides.server->Find(observer) : nullptr;
                if (connection && connection->IsReady())
                    sent &= connection->Send(RemoteMessage::Call, payload, channel);
            }
            break;
        case RemoteKind::TargetCall:
            sent = to && to->Send(RemoteMessage::Call, payload, channel);
            break;
    }
    if (!sent)
        EngineLog::Error(std::string(entry.name) + " could not be sent (" + std::to_string(payload.size()) + " bytes)");
    return sent;
}

void ListenForRemotes(NetworkServer* server, ServerObjects* serverObjects, NetworkClient* client,
                      ClientObjects* clientObjects) {
    // The handlers keep these raw pointers, so the objects must outlive any dispatch through them.
    if (server && serverObjects) {
        server->Handlers().Register(
            RemoteMessage::Command, [serverObjects](NetworkConnection& from, std::span<const std::uint8_t> payload) {
                engine::NetworkReader reader(payload);
                const Header h = ReadHeader(reader);
                const RemoteEntry* entry = RemoteRegistry::Get().Find(true, h.hash);
                NetworkIdentity* identity = serverObjects->Find(h.netId);
                // An unregistered hash or an object that is no longer spawned ends here without a
                // log line.
                if (!entry || !identity) return;
                // The owner is optional, and an empty one equals no id, so a command to an object
                // without an owner is dropped whoever sent it.
                if (identity->OwnerConnection() != from.Id()) {
                    EngineLog::Warn("Command " + std::string(entry->name) + " from connection " +
                                    std::to_string(from.Id()) + " dropped: it does not own object " +
                                    std::to_string(h.netId));
                    return;
                }
                // The entry knows its component class, so the same network id can serve methods of
                // several components on one object.
                Component* component = entry->find(identity->Owner());
                if (!component) return;
                // A command has no addressee, hence no connection to pass on.
                Run(*entry, *component, reader, nullptr);
            });
        // Calls run on clients only.
        server->Handlers().Register(RemoteMessage::Call, WrongSide(false));
    }
    if (client && clientObjects) {
        client->Handlers().Register(RemoteMessage::Call,
                                    [client, clientObjects](NetworkConnection&, std::span<const std::uint8_t> payload) {
                                        engine::NetworkReader reader(payload);
                                        const Header h = ReadHeader(reader);
                                        const RemoteEntry* entry = RemoteRegistry::Get().Find(false, h.hash);
                                        NetworkIdentity* identity = clientObjects->Find(h.netId);
                                        if (!entry || !identity) return;
                                        Component* component = entry->find(identity->Owner());
                                        if (!component) return;
                                        // The connection is fetched when the call arrives, not
                                        // when the handler is registered; a targeted call's method
                                        // receives it as its first argument.
                                        Run(*entry, *component, reader, client->Connection());
                                    });
        // Commands run on the server only.
        client->Handlers().Register(RemoteMessage::Command, WrongSide(true));
    }
}

namespace detail {

void LogWrongSide(std::string_view text) { EngineLog::Error(text); }

}  // namespace detail

}  // namespace engine::net
