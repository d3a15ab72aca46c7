/*
 * Ties chat identity to the selected character: the log-in hook is empty, so SelectCharacter makes
 * the chat user through the base's CreateChatUser and AddChatUser. Joins pass through CheckJoin,
 * which answers by callback, at once without a guild store and otherwise on the store's reply.
 */
#include "framework/master/chat/GameChatModule.hpp"

#include "framework/hub/Kel.hpp"
#include "framework/hub/KelServer.hpp"
#include "framework/logging/QzLogger.hpp"
#include "framework/master/chat/IGuildChannels.hpp"

namespace zarvo {

void GameChatModule::Initialize(IServer& server) {
    ChatModule::Initialize(server);
    if (!Kel::Server().DbAccessors.GetAccessor<IGuildChannels>())
        Logger().Warn("No guild store is registered: guild channels are open to every user");
}

void GameChatModule::OnUserLoggedIn(const std::shared_ptr<IUserExtension>&) {}

void GameChatModule::SelectCharacter(const std::shared_ptr<IPeer>& peer, const std::string& character) {
    if (!peer || !peer->IsConnected() || character.empty()) return;
    auto current = peer->GetExtension<ChatUserExtension>();
    if (current && current->Username == character) return;
    // The test above respects case while the base keys users by lower-cased name: "Kim" to "kim"
    // is a change under one key, so the old user must go before the new one is added.
    if (current) RemoveChatUser(current);
    auto user = CreateChatUser(peer, character);
    if (AddChatUser(user)) peer->AddExtension<ChatUserExtension>(user);
}

ChatChannel* GameChatModule::GetOrCreateChannel(const std::string& name) {
    return ChatModule::GetOrCreateChannel(name, true);
}

void GameChatModule::CheckJoin(const ChatUserExtension& user, const std::string& channel,
                               std::function<void(bool)> done) {
    auto guilds = Kel::Server().DbAccessors.GetAccessor<IGuildChannels>();
    if (!guilds) return done(true);
    QzLogger* logger = &Logger();
    guilds->MayJoin(user.Username, channel, [logger, done = std::move(done)](StoreResult<bool> result) {
        // A failed lookup counts as a refusal, so a store error never opens a guild's channel.
        if (!result) {
            logger->Error(std::string("The guild check of a chat channel failed: ") + result.Error().what());
            return done(false);
        }
        done(result.Value());
    });
}

}  // namespace zarvo
