#pragma once
// What the world asks of the multiplayer layer: which side this process runs, the
// observers and network ids of world objects, client calls to every observer, spawning
// and destroying objects on the server and all clients, and the list changes of the
// synchronised lists. The replication layer installs its implementation; without one the
// process is a server that keeps no observer lists (every creature is worth updating),
// sends nothing and destroys objects locally.
//
// Main loop only. The installed object must outlive its installation.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace engine {
class Component;
class GameObject;
}  // namespace engine

namespace zarvo {

// One client call of a networked class: its name, its protocol hash and its channel.
struct ClientCallInfo {
    std::string_view name;
    std::uint32_t hash;
    int channel;
};

enum class SyncListOp : std::uint8_t { Add = 0, Clear = 1, Insert = 2, Remove = 3, RemoveAt = 4, Set = 5, Dirty = 6 };

class IWorldNetwork {
public:
    virtual ~IWorldNetwork() = default;
    virtual bool IsServer() const = 0;
    virtual bool IsClient() const = 0;
    // The number of connections that observe the object; none when the process keeps no
    // observer list for it (a pure client, or no replication running).
    virtual std::optional<std::size_t> ObserverCount(const engine::GameObject& object) const = 0;
    // The ids of the connections that observe the object, in the layer's observer order
    // (empty when the process keeps no observer list).
    virtual std::vector<std::uint32_t> ObserverConnections(const engine::GameObject&) const { return {}; }
    // The id of the connection that owns the object, none for an object without owner.
    virtual std::optional<std::uint32_t> OwnerConnection(const engine::GameObject&) const { return std::nullopt; }
    // The object's network id, 0 for an object without one.
    virtual std::uint32_t NetId(const engine::GameObject& object) const = 0;
    // This side's object of a network id (a client's copy), none when it has no such object.
    virtual engine::GameObject* FindObject(std::uint32_t netId) const = 0;
    // Sends the encoded arguments of a client call to every ready observer of the object.
    virtual void SendClientCall(const engine::GameObject& object, const ClientCallInfo& call,
                                std::vector<std::uint8_t> arguments) = 0;
    // Spawns a newly built object for every client.
    virtual void Spawn(engine::GameObject& object) = 0;
    // Destroys the object on the server and all clients.
    virtual void Unspawn(engine::GameObject& object) = 0;
    // Hides the object from every client but its owner's at once, or shows it again (by the
    // proximity rule's next rebuild).
    virtual void SetHidden(engine::GameObject&, bool) {}
    // The server's clock minus this process's game clock, as a client last received it;
    // 0 on a server, a host, and a client before its first reception.
    virtual double ServerClockOffset() const { return 0; }
    // A bound synchronised list of the component changed (the layer sends the element).
    virtual void ListChanged(const engine::Component& owner, std::uint32_t listHash, SyncListOp op,
                             std::size_t index) = 0;
};

class WorldNetwork {
public:
    // The installed implementation, or the local one described above.
    static IWorldNetwork& Get();
    // Installs `network` (null: back to the local one).
    static void Install(IWorldNetwork* network);

    static bool IsServer() { return Get().IsServer(); }
    static bool IsClient() { return Get().IsClient(); }

    // The wrong-side warnings: "[Server] function '<signature>' called on client" and
    // "[Client] function '<signature>' called on server". True when the side is right.
    static bool ServerOnly(std::string_view signature);
    // Sends a client call, or logs "RPC Function <name> called on client." when no server
    // runs here.
    static void SendClientCall(const engine::GameObject& object, const ClientCallInfo& call,
                               std::vector<std::uint8_t> arguments);
    static bool ClientOnly(std::string_view signature);

    WorldNetwork() = delete;
};

}  // namespace zarvo
