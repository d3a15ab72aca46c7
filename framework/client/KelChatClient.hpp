#pragma once
// The client's interface to the master's chat: pick a chat name, join and leave channels,
// set the default channel, list the own channels and a channel's users, send channel and
// private messages; events for incoming messages and for users joining or leaving the
// client's channels. The chat state (channels, default channel, chat name) lives on the
// master. Every request has a form on the client's connection and one on a given
// connection; failures reach the callback. Main loop only.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/Event.hpp"
#include "framework/client/KelBaseClient.hpp"
#include "framework/client/ModuleAnswers.hpp"
#include "framework/messages/SuccessCallback.hpp"
#include "framework/packets/ChatMessagePacket.hpp"

namespace zarvo {

class KelChatClient : public KelBaseClient {
public:
    using ChatUserHandler = engine::Event<const std::string& /*channel*/, const std::string& /*user*/>;
    using ChatMessageHandler = engine::Event<const ChatMessagePacket&>;
    using ChatChannelsCallback = ModuleAnswers::ListCallback;
    using ChatUsersCallback = ModuleAnswers::ListCallback;
    using Socket = std::shared_ptr<IClientSocket>;

    explicit KelChatClient(std::shared_ptr<IClientSocket> connection);

    ChatUserHandler UserLeftChannel;
    ChatUserHandler UserJoinedChannel;
    ChatMessageHandler MessageReceived;

    void PickUsername(const std::string& username, SuccessCallback callback);
    void PickUsername(const std::string& username, SuccessCallback callback, const Socket& connection);
    void JoinChannel(const std::string& channel, SuccessCallback callback);
    void JoinChannel(const std::string& channel, SuccessCallback callback, const Socket& connection);
    void LeaveChannel(const std::string& channel, SuccessCallback callback);
    void LeaveChannel(const std::string& channel, SuccessCallback callback, const Socket& connection);
    void SetDefaultChannel(const std::string& channel, SuccessCallback callback);
    void SetDefaultChannel(const std::string& channel, SuccessCallback callback, const Socket& connection);
    void GetMyChannels(ChatChannelsCallback callback);
    void GetMyChannels(ChatChannelsCallback callback, const Socket& connection);
    void GetUsersInChannel(const std::string& channel, ChatUsersCallback callback);
    void GetUsersInChannel(const std::string& channel, ChatUsersCallback callback, const Socket& connection);

    // No connection check: on a connection that is down the callback gets "Unknown error".
    void SendMessage(const ChatMessagePacket& packet, SuccessCallback callback);
    void SendMessage(const ChatMessagePacket& packet, SuccessCallback callback, const Socket& connection);
    // The master sends a channel message without a receiver to the sender's default channel.
    void SendToDefaultChannel(const std::string& nickname, const std::string& message, SuccessCallback callback);
    void SendChannelMessage(const std::string& channel, const std::string& message, SuccessCallback callback);
    void SendPrivateMessage(const std::string& receiver, const std::string& message, SuccessCallback callback);

private:
    // A text request that answers with success or failure.
    void SendText(std::int16_t opCode, const std::string& text, SuccessCallback callback, const Socket& connection);

    std::shared_ptr<KelChatClient*> self_;
};

}  // namespace zarvo
