/*
 * Compares whole lobbies by value and supplies the default records that reading fills.
 */
#include "framework/packets/LobbyDataPacket.hpp"

#include <algorithm>
#include <tuple>

namespace zarvo {
namespace {

// Entries must match in key and position. Records match when both pointers are equal, including
// both null, or when the objects they point to are equal; one null against a record differs.
template <typename Entries>
bool SameRecords(const Entries& a, const Entries& b) {
    return std::ranges::equal(a, b, [](const auto& x, const auto& y) {
        return x.first == y.first && (x.second == y.second || (x.second && y.second && *x.second == *y.second));
    });
}

// Every field but the keyed records, which are compared by what they point to.
auto Plain(const LobbyDataPacket& p) {
    // Ties references, so nothing is copied. A new plain field must be added here, or equality
    // will ignore it.
    return std::tie(p.LobbyState, p.LobbyType, p.StatusText, p.GameMaster, p.CurrentUserUsername, p.LobbyId,
                    p.LobbyName, p.LobbyProperties, p.MaxPlayers, p.AdditionalData, p.Controls, p.EnableManualStart,
                    p.EnableReadySystem, p.EnableTeamSwitching);
}

}  // namespace

std::shared_ptr<LobbyMemberData> LobbyDataPacket::CreateLobbyMemberData() const {
    return std::make_shared<LobbyMemberData>();
}

std::shared_ptr<LobbyTeamData> LobbyDataPacket::CreateTeamData() const { return std::make_shared<LobbyTeamData>(); }

bool LobbyDataPacket::operator==(const LobbyDataPacket& other) const {
    return Plain(*this) == Plain(other) && SameRecords(Players, other.Players) && SameRecords(Teams, other.Teams);
}

}  // namespace zarvo
