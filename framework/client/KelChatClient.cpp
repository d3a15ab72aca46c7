/*
 * Turns chat calls into requests to the master and the master's chat pushes into events. The
 * constructor registers three push handlers through the base class, so they follow the client to
 * another connection. Requests with a text body share SendText, the two list requests use
 * ListAnswer, and chat messages of every kind end in SendMessage. No channel or name is remembered
 * here; answers go straight to the caller's callback.
 */
#include "framework/client/KelChatClient.hpp"

#include "framework/logging/Logs.hpp"
#include "framework/messages/KelOpCodes.hpp"
#include "framework/wire/SerializationExtensions.hpp"

namespace zarvo {
namespace {

bool IsUp(const std::shared_ptr<IClientSocket>& connection) { return connection && connection->IsConnected(); }

}  // namespace

KelChatClient::KelChatClient(std::shared_ptr<IClientSocket> connection)
    : KelBaseClient(std::move(connection)), self_(std::make_shared<KelChatClient*>(this)) {
    // Handlers stay on the connection: once this client is gone they drop what comes.
    std::weak_ptr<KelChatClient*> self = self_;
    // [channel, user] of a join or a leave; anything else is dropped with a log line.
    const auto announcement = [self](ChatUserHandler KelChatClient::*event) {
        // `event` is a pointer to a member, so one lambda serves both joins and leaves; it is
        // applied to the client only when a notice arrives. The lambda holds the weak token and
        // not `this`, which may be gone by then.
        return [self, event](const std::shared_ptr<IIncommingMessage>& message) {
            const auto client = self.lock();
            // Without a listener the notice is not even decoded, so a malformed one leaves a log
            // line only while somebody listens.
            if (!client || ((*client)->*event).Empty()) return;
            std::vector<std::string> names;
            try {
                // The body is a list of strings. Decoding throws on bad data, and the exception is
                // stopped here so that it does not reach the connection's dispatch.
                SerializationExtensions::FromBytes(names, message->AsBytes());
            } catch (const std::exception& error) {
                return Logs::Warn(std::string("A malformed chat notice was dropped: ") + error.what());
            }
            // The two reads below need indexes 0 and 1. A list of one name is dropped, while of
            // three names the first two are used and the third is ignored.
            if (names.size() < 2) return Logs::Warn("A chat notice without a channel and a user was dropped");
            ((*client)->*event).Invoke(names[0], names[1]);
        };
    };
    // SetHandler also enters these in the base class's table, which ChangeConnection replays.
    // Registering directly on the connection would lose them at the first change.
    SetHandler(KelOpCodes::UserJoinedChannel, announcement(&KelChatClient::UserJoinedChannel));
    SetHandler(KelOpCodes::UserLeftChannel, announcement(&KelChatClient::UserLeftChannel));
    SetHandler(KelOpCodes::ChatMessage, [self](const std::shared_ptr<IIncommingMessage>& message) {
        const auto client = self.lock();
        // As with the notices, the packet is decoded only if the client still exists and somebody
        // listens.
        if (!client || (*client)->MessageReceived.Empty()) return;
        ChatMessagePacket packet;
        try {
            message->Deserialize(packet);
        } catch (const std::exception& error) {
            return Logs::Warn(std::string("A malformed chat message was dropped: ") + error.what());
        }
        (*client)->MessageReceived.Invoke(packet);
    });
}

// The shared path of the four requests whose body is one string and whose answer is a plain
// success or failure. The connection is tested before sending, so a null or closed one is reported
// through the callback at once.
void KelChatClient::SendText(std::int16_t opCode, const std::string& text, SuccessCallback callback,
                             const Socket& connection) {
    if (!IsUp(connection)) return ModuleAnswers::Fail(callback, ModuleAnswers::kNotConnected);
    connection->SendMessage(opCode, std::string_view(text), ModuleAnswers::SuccessAnswer(std::move(callback)));
}

void KelChatClient::PickUsername(const std::string& username, SuccessCallback callback) {
    PickUsername(username, std::move(callback), Connection());
}
// This and the three pairs that follow differ only in the op code they give SendText; the short
// forms fill in the client's own connection.
void KelChatClient::PickUsername(const std::string& username, SuccessCallback callback, const Socket& connection) {
    SendText(KelOpCodes::PickUsername, username, std::move(callback), connection);
}
void KelChatClient::JoinChannel(const std::string& channel, SuccessCallback callback) {
    JoinChannel(channel, std::move(callback), Connection());
}
void KelChatClient::JoinChannel(const std::string& channel, SuccessCallback callback, const Socket& connection) {
    SendText(KelOpCodes::JoinChannel, channel, std::move(callback), connection);
}
void KelChatClient::LeaveChannel(const std::string& channel, SuccessCallback callback) {
    LeaveChannel(channel, std::move(callback), Connection());
}
void KelChatClient::LeaveChannel(const std::string& channel, SuccessCallback callback, const Socket& connection) {
    SendText(KelOpCodes::LeaveChannel, channel, std::move(callback), connection);
}
void KelChatClient::SetDefaultChannel(const std::string& channel, SuccessCallback callback) {
    SetDefaultChannel(channel, std::move(callback), Connection());
}
void KelChatClient::SetDefaultChannel(const std::string& channel, SuccessCallback callback, const Socket& connection) {
    SendText(KelOpCodes::SetDefaultChannel, channel, std::move(callback), connection);
}

void KelChatClient::GetMyChannels(ChatChannelsCallback callback) { GetMyChannels(std::move(callback), Connection()); }
// The answer is a list of names and not a bare success, so it needs ListAnswer and cannot go
// through SendText.
void KelChatClient::GetMyChannels(ChatChannelsCallback callback, const Socket& connection) {
    if (!IsUp(connection)) return ModuleAnswers::Fail(callback, ModuleAnswers::kNotConnected);
    connection->SendMessage(KelOpCodes::GetCurrentChannels, ModuleAnswers::ListAnswer(std::move(callback)));
}

void KelChatClient::GetUsersInChannel(const std::string& channel, ChatUsersCallback callback) {
    GetUsersInChannel(channel, std::move(callback), Connection());
}
void KelChatClient::GetUsersInChannel(const std::string& channel, ChatUsersCallback callback,
                                      const Socket& connection) {
    if (!IsUp(connection)) return ModuleAnswers::Fail(callback, ModuleAnswers::kNotConnected);
    // The channel name is the whole body; the reply is decoded in the same way as that of
    // GetMyChannels.
    connection->SendMessage(KelOpCodes::GetUsersInChannel, std::string_view(channel),
                            ModuleAnswers::ListAnswer(std::move(callback)));
}

void KelChatClient::SendMessage(const ChatMessagePacket& packet, SuccessCallback callback) {
    SendMessage(packet, std::move(callback), Connection());
}
void KelChatClient::SendMessage(const ChatMessagePacket& packet, SuccessCallback callback, const Socket& connection) {
    // Only a null pointer is answered here, because it cannot be called. A connection that exists
    // but is down still receives the message, and the outcome then depends on its SendMessage.
    if (!connection) return ModuleAnswers::Fail(callback, ModuleAnswers::kUnknownError);
    connection->SendMessage(KelOpCodes::ChatMessage, packet, ModuleAnswers::SuccessAnswer(std::move(callback)));
}

void KelChatClient::SendToDefaultChannel(const std::string& nickname, const std::string& message,
                                         SuccessCallback callback) {
    // The receiver is left empty and the nickname takes the third place of Of. The three helpers
    // from here on use the short SendMessage, so they work on the client's own connection only.
    SendMessage(ChatMessagePacket::Of(ChatMessagePacket::ChannelMessage, "", nickname, message), std::move(callback));
}
void KelChatClient::SendChannelMessage(const std::string& channel, const std::string& message,
                                       SuccessCallback callback) {
    // Here the receiver is the channel and the nickname stays empty.
    SendMessage(ChatMessagePacket::Of(ChatMessagePacket::ChannelMessage, channel, "", message), std::move(callback));
}
void KelChatClient::SendPrivateMessage(const std::string& receiver, const std::string& message,
                                       SuccessCallback callback) {
    // The receiver is a user this time; the message type alone tells the packet apart from one for
    // a channel of the same name.
    SendMessage(ChatMessagePacket::Of(ChatMessagePacket::PrivateMessage, receiver, "", message), std::move(callback));
}

}  // namespace zarvo
