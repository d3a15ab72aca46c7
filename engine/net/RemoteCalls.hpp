#pragma once
// Commands, client calls and targeted calls, each declared once by its method:
//
//     inline constexpr engine::net::Remote<&Player::CmdUseSkill> kCmdUseSkill{
//         RemoteKind::Command, 0x59de776b, "CmdUseSkill", 0};
//     inline constexpr engine::net::Remote<&Player::CmdCraft> kCmdCraft{
//         RemoteKind::Command, 0x44acdf5f, "CmdCraft", 1, Delivery::Reliable};
//
// The channel is the one the protocol declares; the delivery says how this side's sender
// sends: on that channel (AsDeclared), or on the layer's reliable channel 0 whatever the
// declared one (Reliable), for a one-shot call whose loss would leave the peer wrong. The
// receiving side takes an invocation from any channel: the channel is not in its bytes.
//
// The argument types come from the method's signature, so the sender, the reader and the
// registration follow from that one line: `kCmdUseSkill.Send(player, 3)` writes the call
// (payload: packed hash, packed network id, the arguments in their encodings) and
// `Register(kCmdUseSkill)` makes the receiving side read the arguments and run the method.
// A targeted call's method takes the connection first (`NetworkConnection*`); it is not
// written, the call goes to that connection only, and the reader passes the client's own
// connection to the server.
//
// Argument encodings (NetValue): int and unsigned packed, long packed, enumerations as 4
// bytes, float, bool, text, Vector2/Vector3 as floats, arrays (std::vector) as a 16-bit
// count and the elements, records through their Serialize.
//
// Which side runs here is the process's NetworkSides (set by its network manager). The
// wrong-side rules and their log lines:
//   Command sender without a client:   "Command function <name> called on server."
//   Command sender on a host:          the method runs at once, nothing is sent
//   Command reader without a server:   "Command <name> called on client."
//   Client-call sender without server: "RPC Function <name> called on client."
//   Client-call reader without client: "RPC <name> called on server."
//   Targeted sender without a server:  "TargetRPC Function <name> called on client."
//   Targeted to the host's own link:   "TargetRPC Function <name> called on connection to server"
//   Targeted reader without a client:  "TargetRPC <name> called on server."
// A reader's line is written when an invocation of a registered hash reaches the end
// where its kind does not run (a command at a client, a call at the server: each end's
// readers are registered by ListenForRemotes); those lines are rate-limited (outside
// input decides how many arrive) and the invocation is dropped.
// The server drops (and logs) a command from a connection that does not own the object, a
// hash without a registration, an object without the registered component, and arguments
// that do not read exactly. Main loop only.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/base/EngineLog.hpp"
#include "engine/base/Vector2.hpp"
#include "engine/base/Vector3.hpp"
#include "engine/core/Component.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/net/NetStreams.hpp"
#include "engine/net/NetworkClient.hpp"
#include "engine/net/NetworkConnection.hpp"
#include "engine/net/NetworkIdentity.hpp"

namespace engine::net {

class ServerObjects;
class ClientObjects;
class NetworkServer;
class NetworkClient;

enum class RemoteKind : std::uint8_t { Command, ClientCall, TargetCall };

// How the sender delivers an invocation (see the top of this file).
enum class Delivery : std::uint8_t { AsDeclared, Reliable };

// The layer's reliable, ordered channel (TransportSettings' channel 0).
inline constexpr std::uint8_t kReliableChannel = 0;

constexpr std::uint8_t SendingChannel(std::uint8_t declared, Delivery delivery) {
    return delivery == Delivery::Reliable ? kReliableChannel : declared;
}

// The layer's message types of remote invocations.
struct RemoteMessage {
    static constexpr std::uint16_t Call = 2;     // client calls and targeted calls
    static constexpr std::uint16_t Command = 5;  // commands
};

// What runs in this process; the network manager sets it when it starts and clears it
// when it stops. A host has both.
struct NetworkSides {
    NetworkServer* server = nullptr;
    ServerObjects* serverObjects = nullptr;
    NetworkClient* client = nullptr;
    ClientObjects* clientObjects = nullptr;

    static NetworkSides& Current();
    bool IsServer() const { return server != nullptr; }
    bool IsClient() const { return client != nullptr; }
};

// ---- Argument encodings ----

// One argument's field line, for the writing and the reading stream alike, so that the
// two can never disagree on an argument's encoding.
template <class T>
struct IsNetArray : std::false_type {};
template <class T>
struct IsNetArray<std::vector<T>> : std::true_type {};

template <class Stream, class T>
void NetArgument(Stream& s, T& v) {
    if constexpr (std::is_same_v<T, bool>) {
        s.Bool(v);
    } else if constexpr (std::is_enum_v<T>) {
        s.Enum(v);
    } else if constexpr (std::is_same_v<T, std::int32_t>) {
        s.Int(v);
    } else if constexpr (std::is_same_v<T, std::uint32_t>) {
        // Packed unsigned: the same bytes as the int of the same bits.
        auto bits = static_cast<std::int32_t>(v);
        s.Int(bits);
        if constexpr (Stream::Reading) v = static_cast<std::uint32_t>(bits);
    } else if constexpr (std::is_same_v<T, std::int64_t>) {
        s.Long(v);
    } else if constexpr (std::is_same_v<T, float>) {
        s.Float(v);
    } else if constexpr (std::is_same_v<T, std::string>) {
        s.Text(v);
    } else if constexpr (std::is_same_v<T, Vector2>) {
        s.Float(v.x);
        s.Float(v.y);
    } else if constexpr (std::is_same_v<T, Vector3>) {
        s.Float(v.x);
        s.Float(v.y);
        s.Float(v.z);
    } else if constexpr (IsNetArray<T>::value) {
        s.Array(v);  // 16-bit count, then the elements
    } else {
        s.Record(v);
    }
}

template <class T>
struct NetValue {
    static void Write(engine::NetworkWriter& w, const T& v) {
        engine::NetWriteStream s(w);
        NetArgument(s, const_cast<T&>(v));  // a writing stream never changes the value
    }
    static T Read(engine::NetworkReader& r) {
        engine::NetReadStream s(r);
        T v{};
        NetArgument(s, v);
        return v;
    }
};

// ---- The registry the receiving side dispatches through ----

struct RemoteEntry {
    RemoteKind kind;
    std::uint32_t hash;
    std::string_view name;
    std::uint8_t channel;  // as declared
    // Finds the registered component on the object; null when it has none.
    Component* (*find)(GameObject&);
    // Reads the arguments and runs the method; `connection` is the targeted call's first
    // argument on the client.
    std::function<void(Component&, engine::NetworkReader&, NetworkConnection*)> invoke;
    Delivery delivery = Delivery::AsDeclared;
};

class RemoteRegistry {
public:
    static RemoteRegistry& Get();
    // Registers an entry; a second entry of one hash within commands, or within calls,
    // replaces the first with a warning.
    void Add(RemoteEntry entry);
    // The command of a hash (Command) or the call of a hash (ClientCall or TargetCall).
    const RemoteEntry* Find(bool command, std::uint32_t hash) const;
    void Clear();

private:
    std::unordered_map<std::uint32_t, RemoteEntry> commands_;
    std::unordered_map<std::uint32_t, RemoteEntry> calls_;
};

// Sends a written invocation: commands to the server, client calls to the object's ready
// observers, targeted calls to one connection. False when nothing was sent.
bool SendRemote(const RemoteEntry& entry, const Component& on, std::vector<std::uint8_t> payload,
                NetworkConnection* to);
// Starts dispatching received invocations on this process's sides (commands on the server
// end, calls on the client end).
void ListenForRemotes(NetworkServer* server, ServerObjects* serverObjects, NetworkClient* client,
                      ClientObjects* clientObjects);

namespace detail {

template <class M>
struct MethodTraits;
template <class C, class... A>
struct MethodTraits<void (C::*)(A...)> {
    using Class = C;
    using Args = std::tuple<std::decay_t<A>...>;
};

template <class Tuple, std::size_t... I>
void WriteArgs(engine::NetworkWriter& w, const Tuple& args, std::index_sequence<I...>) {
    (NetValue<std::tuple_element_t<I, Tuple>>::Write(w, std::get<I>(args)), ...);
}

template <class Tuple, std::size_t... I>
Tuple ReadArgs(engine::NetworkReader& r, std::index_sequence<I...>) {
    // Braced initialisation reads the arguments in declaration order.
    return Tuple{NetValue<std::tuple_element_t<I, Tuple>>::Read(r)...};
}

// The tuple type of the elements after the first `Skip`.
template <std::size_t Skip, class Tuple, std::size_t... I>
auto TailOf(std::index_sequence<I...>) -> std::tuple<std::tuple_element_t<I + Skip, Tuple>...>;

// The elements after the first `Skip`.
template <std::size_t Skip, class Tuple>
auto Tail(const Tuple& all) {
    return [&]<std::size_t... I>(std::index_sequence<I...>) {
        return std::tuple<std::tuple_element_t<I + Skip, Tuple>...>{std::get<I + Skip>(all)...};
    }
    (std::make_index_sequence<std::tuple_size_v<Tuple> - Skip>{});
}

void LogWrongSide(std::string_view text);

// Whether a method's first argument is the addressee's connection (false for none).
template <class Tuple>
struct FirstIsConnection : std::false_type {};
template <class First, class... Rest>
struct FirstIsConnection<std::tuple<First, Rest...>> : std::is_same<First, NetworkConnection*> {};

}  // namespace detail

template <auto Method>
struct Remote {
    using Traits = detail::MethodTraits<decltype(Method)>;
    using Class = typename Traits::Class;
    using AllArgs = typename Traits::Args;
    // A targeted call's method takes the addressee's connection first.
    static constexpr bool kTakesConnection = detail::FirstIsConnection<AllArgs>::value;
    // The arguments that travel: all of them, but a leading connection.
    static constexpr std::size_t kSkipped = kTakesConnection ? 1 : 0;
    using Travelling =
        decltype(detail::TailOf<kSkipped, AllArgs>(std::make_index_sequence<std::tuple_size_v<AllArgs> - kSkipped>{}));

    RemoteKind kind;
    std::uint32_t hash;
    std::string_view name;
    std::uint8_t channel;  // as declared
    Delivery delivery = Delivery::AsDeclared;

    // The channel this side's sender puts the invocation on.
    constexpr std::uint8_t SendChannel() const { return SendingChannel(channel, delivery); }

    RemoteEntry Entry() const {
        RemoteEntry entry{
            kind, hash, name, channel, [](GameObject& o) -> Component* { return o.GetComponent<Class>(); }, {}};
        entry.delivery = delivery;
        entry.invoke = [](Component& component, engine::NetworkReader& reader, NetworkConnection* connection) {
            auto& self = static_cast<Class&>(component);
            auto args = detail::ReadArgs<Travelling>(reader, std::make_index_sequence<std::tuple_size_v<Travelling>>{});
            if (reader.Remaining() != 0) throw engine::NetEncodingError("bytes left after the arguments");
            std::apply(
                [&](auto&&... a) {
                    if constexpr (kTakesConnection) {
                        (self.*Method)(connection, std::move(a)...);
                    } else {
                        (void)connection;
                        (self.*Method)(std::move(a)...);
                    }
                },
                std::move(args));
        };
        return entry;
    }

    // The sender, with the method's own arguments (a targeted call's connection first).
    template <class... A>
    bool Send(Class& on, A&&... args) const {
        static_assert(sizeof...(A) == std::tuple_size_v<AllArgs>, "the method's arguments");
        const NetworkSides& sides = NetworkSides::Current();
        const std::string n(name);
        if (kind == RemoteKind::Command) {
            if (!sides.IsClient()) {
                detail::LogWrongSide("Command function " + n + " called on server.");
                return false;
            }
            if (sides.IsServer()) {  // a host runs its own commands at once
                (on.*Method)(std::forward<A>(args)...);
                return true;
            }
        } else if (!sides.IsServer()) {
            detail::LogWrongSide((kind == RemoteKind::ClientCall ? "RPC Function " : "TargetRPC Function ") + n +
                                 " called on client.");
            return false;
        }
        const AllArgs all{std::forward<A>(args)...};
        if constexpr (kTakesConnection) {
            NetworkConnection* to = std::get<0>(all);
            if (kind != RemoteKind::TargetCall || !to) return false;
            if (sides.client && to == sides.client->Connection()) {
                detail::LogWrongSide("TargetRPC Function " + n + " called on connection to server");
                return false;
            }
            return SendRemote(Entry(), on, Write(detail::Tail<1>(all)), to);
        } else {
            if (kind == RemoteKind::TargetCall) {
                detail::LogWrongSide("TargetRPC Function " + n + " takes no connection");
                return false;
            }
            return SendRemote(Entry(), on, Write(all), nullptr);
        }
    }

private:
    template <class Tuple>
    static std::vector<std::uint8_t> Write(const Tuple& values) {
        engine::NetworkWriter w;
        detail::WriteArgs(w, values, std::make_index_sequence<std::tuple_size_v<Tuple>>{});
        return w.TakeBytes();
    }
};

// Registers the receiving side of a declaration.
template <auto Method>
void Register(const Remote<Method>& remote) {
    RemoteRegistry::Get().Add(remote.Entry());
}

}  // namespace engine::net
