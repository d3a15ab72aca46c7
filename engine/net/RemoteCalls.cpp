#include "engine/net/RemoteCalls.hpp"

#include <string>

#include "engine/base/Guarded.hpp"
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
    const std::uint32_t hash = reader.ReadPackedUInt32();
    return {hash, reader.ReadPackedUInt32()};
}

// Runs a received invocation on its component; a malformed one or a failing body is logged.
void Run(const RemoteEntry& entry, Component& component, engine::NetworkReader& reader, NetworkConnection* connection) {
    Guarded([](std::string_view line) { EngineLog::Error(line); }, [&] { return std::string(entry.name); },
            [&] { entry.invoke(component, reader, connection); }, kThrewWording);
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
    auto& table = entry.kind == RemoteKind::Command ? commands_ : calls_;
    const auto [it, added] = table.try_emplace(entry.hash, entry);
    if (added) return;
    if (it->second.name != entry.name)
        EngineLog::Warn("Remote hash " + std::to_string(entry.hash) + " of " + std::string(entry.name) + " replaces " +
                        std::string(it->second.name));
    it->second = std::move(entry);
}

const RemoteEntry* RemoteRegistry::Find(bool command, std::uint32_t hash) const {
    const auto& table = command ? commands_ : calls_;
    const auto it = table.find(hash);
    return it == table.end() ? nullptr : &it->second;
}

void RemoteRegistry::Clear() {
    commands_.clear();
    calls_.clear();
}

bool SendRemote(const RemoteEntry& entry, const Component& on, std::vector<std::uint8_t> arguments,
                NetworkConnection* to) {
    const NetworkIdentity* identity = on.GetComponent<NetworkIdentity>();
    if (!identity || identity->NetId() == 0) {
        EngineLog::Error(std::string(entry.name) + " called on an object that is not spawned");
        return false;
    }
    engine::NetworkWriter writer;
    writer.WritePackedUInt32(entry.hash);
    writer.WritePackedUInt32(identity->NetId());
    for (std::uint8_t byte : arguments) writer.WriteByte(byte);
    const auto& payload = writer.Bytes();
    const std::uint8_t channel = SendingChannel(entry.channel, entry.delivery);
    const NetworkSides& sides = NetworkSides::Current();
    bool sent = false;
    switch (entry.kind) {
        case RemoteKind::Command:
            if (!identity->IsOwned()) {
                EngineLog::Warn("Command " + std::string(entry.name) + " refused: this client does not own the object");
                return false;
            }
            sent = sides.client && sides.client->Connection() &&
                   sides.client->Connection()->Send(RemoteMessage::Command, payload, channel);
            break;
        case RemoteKind::ClientCall:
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
    if (server && serverObjects) {
        server->Handlers().Register(
            RemoteMessage::Command, [serverObjects](NetworkConnection& from, std::span<const std::uint8_t> payload) {
                engine::NetworkReader reader(payload);
                const Header h = ReadHeader(reader);
                const RemoteEntry* entry = RemoteRegistry::Get().Find(true, h.hash);
                NetworkIdentity* identity = serverObjects->Find(h.netId);
                if (!entry || !identity) return;
                if (identity->OwnerConnection() != from.Id()) {
                    EngineLog::Warn("Command " + std::string(entry->name) + " from connection " +
                                    std::to_string(from.Id()) + " dropped: it does not own object " +
                                    std::to_string(h.netId));
                    return;
                }
                Component* component = entry->find(identity->Owner());
                if (!component) return;
                Run(*entry, *component, reader, nullptr);
            });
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
                                        Run(*entry, *component, reader, client->Connection());
                                    });
    }
}

namespace detail {

void LogWrongSide(std::string_view text) { EngineLog::Error(text); }

}  // namespace detail

}  // namespace engine::net
