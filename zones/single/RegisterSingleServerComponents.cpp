/*
 * Binds names to the network manager's members in the component registry, then has the manager
 * register its hooks. The server list has no direct binding: two setters fill the same entries,
 * one part each.
 */
#include "zones/single/RegisterSingleServerComponents.hpp"

#include <string>
#include <vector>

#include "engine/reflect/ComponentRegistry.hpp"
#include "ui/kit/UIPopup.hpp"
#include "zones/single/NetworkManagerMMO.hpp"

namespace zarvo {
namespace {

// The server list as two lists of one entry per server: names and addresses.
template <std::string NetworkManagerMMO::ServerInfo::*Part>
void SetServerParts(NetworkManagerMMO& manager, const std::vector<std::string>& values) {
    // Resizing keeps existing entries, so the part written by the other setter survives and either
    // may run first. Both lists need equal lengths, as the later call fixes the size: three names,
    // then two addresses, leave two servers.
    manager.serverList.resize(values.size());
    for (std::size_t i = 0; i < values.size(); ++i) manager.serverList[i].*Part = values[i];
}

}  // namespace

void RegisterSingleServerComponents() {
    engine::ComponentRegistry::Register<NetworkManagerMMO>("NetworkManagerMMO")
        .Field("uiPopup", &NetworkManagerMMO::uiPopup)
        .Field<std::vector<std::string>>("serverNames", &SetServerParts<&NetworkManagerMMO::ServerInfo::name>)
        .Field<std::vector<std::string>>("serverIps", &SetServerParts<&NetworkManagerMMO::ServerInfo::ip>)
        .Field("characterLimit", &NetworkManagerMMO::characterLimit)
        .Field("characterNameMaxLength", &NetworkManagerMMO::characterNameMaxLength)
        .Field("accountMaxLength", &NetworkManagerMMO::accountMaxLength)
        .Field("saveInterval", &NetworkManagerMMO::saveInterval)
        .Field("networkPort", &NetworkManagerMMO::networkPort)
        .Field("bindAddress", &NetworkManagerMMO::bindAddress);
    NetworkManagerMMO::RegisterHooks();
}

}  // namespace zarvo
