#pragma once
// How the panels send the local player's commands: through the player's wire table
// (replication/PlayerRemotes.hpp), one declaration per command, so a panel writes
//
//     PanelCommands::Send(player_wire::kCmdRespawn, player);
//
// A button's callback uses SendLocal, which takes the local player at the moment of the
// click (nothing is sent without one), so no callback outlives the player it names.
//
// (The player's own client-side steps go through PlayerServices' IPlayerCommands instead,
// because player/ cannot see the wire table; the panels can.)
// While a recorder is installed (tests, tools) the command is handed to it instead, by
// name with its arguments in their wire encodings, and nothing is sent. The server checks
// every command again; a panel never waits for an answer. Main loop only.
#include <cstdint>
#include <functional>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/net/RemoteCalls.hpp"
#include "ui/kit/ClientUtils.hpp"

namespace zarvo {

class PanelCommands {
public:
    using Recorder = std::function<void(std::string_view command, const std::vector<std::uint8_t>& arguments)>;

    // None sends over the wire again.
    static void SetRecorder(Recorder recorder) { Slot() = std::move(recorder); }

    template <auto Method, class... A>
    static void Send(const engine::net::Remote<Method>& command, typename engine::net::Remote<Method>::Class& player,
                     A&&... args) {
        if (Slot()) {
            using All = typename engine::net::Remote<Method>::AllArgs;
            const All values{std::forward<A>(args)...};
            engine::NetworkWriter writer;
            engine::net::detail::WriteArgs(writer, values, std::make_index_sequence<std::tuple_size_v<All>>{});
            Slot()(command.name, writer.Bytes());
            return;
        }
        command.Send(player, std::forward<A>(args)...);
    }

    template <auto Method, class... A>
    static void SendLocal(const engine::net::Remote<Method>& command, A&&... args) {
        if (auto* player = ClientUtils::ClientLocalPlayer()) Send(command, *player, std::forward<A>(args)...);
    }

private:
    static Recorder& Slot() {
        static Recorder recorder;
        return recorder;
    }
};

}  // namespace zarvo
