/*
 * Turns the player's wire declarations into a descriptive table, registrations with the remote
 * registry, and the server's calls to clients. The table and the registration both walk
 * ForEachRemote, so they share one order. Outgoing calls do not consult the table: they send
 * through the typed Remote objects. RpcUsedItem passes no connection, while each targeted call
 * goes through ToOwner, which looks up the owning connection anew at every call.
 */
#include "replication/PlayerRemotes.hpp"

#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include "engine/net/NetworkIdentity.hpp"
#include "engine/net/NetworkServer.hpp"
#include "framework/logging/Logs.hpp"

namespace zarvo {
namespace player_wire {
namespace {

// The name of one argument's encoding, as WireEntry::arguments lists it.
template <class T>
std::string EncodingName() {
    // The final static_assert depends on T, so it fires only for a type that no branch names; a
    // new argument type needs its branch here before the table compiles. An array recurses on its
    // value_type: an array of std::int32_t yields "int[]".
    if constexpr (std::is_same_v<T, bool>) return "bool";
    else if constexpr (std::is_same_v<T, std::int32_t>) return "int";
    else if constexpr (std::is_same_v<T, std::uint32_t>) return "unsigned";
    else if constexpr (std::is_same_v<T, std::int64_t>) return "long";
    else if constexpr (std::is_same_v<T, float>) return "float";
    else if constexpr (std::is_same_v<T, std::string>) return "text";
    else if constexpr (std::is_same_v<T, engine::Vector2>) return "vector2";
    else if constexpr (std::is_same_v<T, engine::Vector3>) return "vector3";
    else if constexpr (std::is_same_v<T, ObjectHandle>) return "object";
    else if constexpr (std::is_same_v<T, Item>) return "Item";
    else if constexpr (std::is_same_v<T, ItemSlot>) return "ItemSlot";
    else if constexpr (std::is_same_v<T, Guild>) return "Guild";
    else if constexpr (std::is_same_v<T, Party>) return "Party";
    else if constexpr (engine::net::IsNetArray<T>::value) return EncodingName<typename T::value_type>() + "[]";
    else static_assert(sizeof(T) == 0, "an argument type without a name on the protocol page");
}

// The comma fold runs left to right, so the names keep the argument order, and index 0 gets no
// separator: bool then std::string gives "bool, text". An empty tuple gives an empty text.
template <class Tuple, std::size_t... I>
std::string EncodingNames(std::index_sequence<I...>) {
    std::string text;
    ((text += (I == 0 ? "" : ", ") + EncodingName<std::tuple_element_t<I, Tuple>>()), ...);
    return text;
}

}  // namespace

const std::array<WireEntry, 86>& Table() {
    // WireEntry holds its arguments as a string_view, so the strings need an owner that lives as
    // long as the table. They must also be in their final place before the table takes views of
    // them, hence a separate static built first.
    static const std::array<std::string, 86> arguments = [] {
        std::array<std::string, 86> a{};
        std::size_t i = 0;
        ForEachRemote([&](const auto& r) {
            using Travelling = typename std::decay_t<decltype(r)>::Travelling;
            a[i++] = EncodingNames<Travelling>(std::make_index_sequence<std::tuple_size_v<Travelling>>{});
        });
        return a;
    }();
    static const std::array<WireEntry, 86> table = [] {
        std::array<WireEntry, 86> t{};
        std::size_t i = 0;
        ForEachRemote([&](const auto& r) {
            // The index pairs each declaration with its argument text only because both walks
            // visit the pack in the same order. The size 86 must change together with that pack,
            // as nothing here checks i against it.
            t[i] = {r.kind, r.hash, r.name, r.channel, r.delivery, arguments[i]};
            ++i;
        });
        return t;
    }();
    return table;
}

}  // namespace player_wire

void RegisterPlayerRemotes() {
    // Each Remote has its own type, so the generic lambda instantiates Register once per
    // declaration, with that method's signature.
    player_wire::ForEachRemote([](const auto& remote) { engine::net::Register(remote); });
}

namespace {

using engine::net::NetworkConnection;

// The server's connection that owns the player, none (with a warning) when no client owns it.
NetworkConnection* OwnerConnection(Player& player, std::string_view call) {
    const auto* identity = player.GetComponent<engine::net::NetworkIdentity>();
    engine::net::NetworkServer* server = engine::net::NetworkSides::Current().server;
    NetworkConnection* connection = nullptr;
    // A missing identity, server or owner leaves the pointer null, and a null from Find ends in
    // the same warning.
    if (identity && server && identity->OwnerConnection()) connection = server->Find(*identity->OwnerConnection());
    if (!connection)
        Logs::Warn(std::string(call) + " not sent: " + player.Owner().Name() + " has no owning connection");
    return connection;
}

template <class R, class... A>
void ToOwner(const R& remote, Player& player, const A&... args) {
    // Without a connection the call is dropped, not queued for later; remote.name only labels the
    // warning.
    if (NetworkConnection* to = OwnerConnection(player, remote.name)) remote.Send(player, to, args...);
}

}  // namespace

using namespace player_wire;

void LayerPlayerRemotes::RpcUsedItem(Player& player, const Item& item) { kRpcUsedItem.Send(player, item); }
void LayerPlayerRemotes::TargetGuildSync(Player& player, const Guild& guild) {
    ToOwner(kTargetGuildSync, player, guild);
}
void LayerPlayerRemotes::TargetPartySync(Player& player, const Party& party) {
    ToOwner(kTargetPartySync, player, party);
}
void LayerPlayerRemotes::TargetWarpEffect(Player& player) { ToOwner(kTargetWarpEffect, player); }
void LayerPlayerRemotes::TargetItemBuyResult(Player& player, bool bResult) {
    ToOwner(kTargetItemBuyResult, player, bResult);
}
void LayerPlayerRemotes::TargetKangwhaResult(Player& player, bool bResult) {
    ToOwner(kTargetKangwhaResult, player, bResult);
}
void LayerPlayerRemotes::TargetJinwhaResult(Player& player, bool bResult) {
    ToOwner(kTargetJinwhaResult, player, bResult);
}
void LayerPlayerRemotes::TargetDropItem(Player& player) { ToOwner(kTargetDropItem, player); }
void LayerPlayerRemotes::TargetCatchDropItem(Player& player) { ToOwner(kTargetCatchDropItem, player); }
void LayerPlayerRemotes::TargetStorePurchaseResult(Player& player, const std::string& transactionId,
                                                   std::int32_t outcome, const std::vector<std::int32_t>& granted) {
    ToOwner(kTargetStorePurchaseResult, player, transactionId, outcome, granted);
}

}  // namespace zarvo
