/*
 * Asks the master for its games list and hands the result to a callback. The shorter overloads
 * fill in an empty filter and the client's own connection, then end in the last one. Failures are
 * logged, not passed on, so a caller cannot tell them from an empty list.
 */
#include "framework/client/KelMatchmakerClient.hpp"

#include "framework/logging/Logs.hpp"
#include "framework/messages/KelOpCodes.hpp"
#include "framework/wire/SerializationExtensions.hpp"

namespace zarvo {

void KelMatchmakerClient::FindGames(FindGamesCallback callback) { FindGames(StringDictionary{}, std::move(callback)); }

void KelMatchmakerClient::FindGames(const StringDictionary& filter, FindGamesCallback callback) {
    FindGames(filter, std::move(callback), Connection());
}

void KelMatchmakerClient::FindGames(const StringDictionary& filter, FindGamesCallback callback,
                                    const std::shared_ptr<IClientSocket>& connection) {
    if (!connection || !connection->IsConnected()) {
        Logs::Error("Not connected");
        if (callback) callback({});
        return;
    }
    connection->SendMessage(
        KelOpCodes::FindGames, SerializationExtensions::ToBytes(filter),
        [callback = std::move(callback)](ResponseStatus status, const std::shared_ptr<IIncommingMessage>& response) {
            // Stays empty on each failure path, so the single callback below serves them all.
            std::vector<GameInfoPacket> games;
            if (status != ResponseStatus::Success) {
                // The answer may be null or carry empty text; both lead to the general message.
                const std::string text = response ? response->AsString() : std::string();
                Logs::Error(text.empty() ? "Unknown error while requesting a list of games" : text);
            } else {
                try {
                    // The lambda supplies a blank packet for each entry to be read into.
                    games = response->DeserializeList([] { return GameInfoPacket(); });
                } catch (const std::exception& error) {
                    Logs::Error(std::string("A malformed games list was dropped: ") + error.what());
                    games.clear();
                }
            }
            if (callback) callback(games);
        });
}

}  // namespace zarvo
