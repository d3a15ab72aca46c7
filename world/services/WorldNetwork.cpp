#include "world/services/WorldNetwork.hpp"

#include <string>

#include "engine/core/GameObject.hpp"
#include "framework/logging/Logs.hpp"

namespace zarvo {
namespace {

// Reports server but not client, so without an installed network ServerOnly passes and ClientOnly
// warns and returns false.
class LocalNetwork final : public IWorldNetwork {
public:
    bool IsServer() const override { return true; }
    bool IsClient() const override { return false; }
    std::optional<std::size_t> ObserverCount(const engine::GameObject&) const override { return std::nullopt; }
    std::uint32_t NetId(const engine::GameObject&) const override { return 0; }
    engine::GameObject* FindObject(std::uint32_t) const override { return nullptr; }
    void SendClientCall(const engine::GameObject&, const ClientCallInfo&, std::vector<std::uint8_t>) override {}
    void Spawn(engine::GameObject&) override {}
    // With no clients to inform, removing the object comes down to destroying it here; an empty
    // body would leave it in the world.
    void Unspawn(engine::GameObject& object) override { engine::Destroy(object); }
    void ListChanged(const engine::Component&, std::uint32_t, SyncListOp, std::size_t) override {}
};

LocalNetwork local;
IWorldNetwork* installed = nullptr;

}  // namespace

IWorldNetwork& WorldNetwork::Get() { return installed ? *installed : local; }

void WorldNetwork::Install(IWorldNetwork* network) { installed = network; }

bool WorldNetwork::ServerOnly(std::string_view signature) {
    if (IsServer()) return true;
    Logs::Warn("[Server] function '" + std::string(signature) + "' called on client");
    return false;
}

void WorldNetwork::SendClientCall(const engine::GameObject& object, const ClientCallInfo& call,
                                  std::vector<std::uint8_t> arguments) {
    // Checked before forwarding, so a call from a pure client is logged and its arguments are
    // dropped.
    if (!IsServer()) {
        Logs::Error("RPC Function " + std::string(call.name) + " called on client.");
        return;
    }
    Get().SendClientCall(object, call, std::move(arguments));
}

bool WorldNetwork::ClientOnly(std::string_view signature) {
    if (IsClient()) return true;
    Logs::Warn("[Client] function '" + std::string(signature) + "' called on server");
    return false;
}

}  // namespace zarvo
