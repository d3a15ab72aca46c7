#pragma once
// The master's chat. Every logged-in user is a chat user under its account's user name
// (peers without a log-in may pick a chat name when AllowUsernamePicking is on); users
// join named channels, send to a channel or privately to another user, and hear of users
// joining and leaving their channels. Each user may have a default channel, which gets a
// channel message without a channel name.
//
// Requests (32032-32037, 32040) and pushes (32036, 32038, 32039) stand in the op-code
// table; a sender without a chat user is answered "Chat cannot identify you"
// (Unauthorized). Chat users are keyed by the lower-cased name and channels by the
// lower-cased channel name. A channel is made only once a join to it is admitted and goes
// when its last member leaves. The sender of a delivered message is always the sending
// user's chat name, whatever the client put there.
//
// Bounds: channel names of MinChannelNameLength to MaxChannelNameLength text units, at
// most MaxChannels channels, at most MaxChannelsPerUser channels per user (a join past it
// is refused "You can't be in more than N channels"), messages of at most
// MaxMessageLength text units. A picked name must not belong to an account, a logged-in
// user or begin with the accounts module's guest prefix.
//
// CheckJoin lets a variant refuse a channel to a user (the game admits only a guild's
// members to the channel of that guild); it may answer later. Main loop only.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "framework/logging/LogLevel.hpp"
#include "framework/master/accounts/IUserExtension.hpp"
#include "framework/master/chat/ChatChannel.hpp"
#include "framework/master/chat/ChatUserExtension.hpp"
#include "framework/master/host/ServerModuleBehaviour.hpp"

namespace zarvo {

class AuthModule;
class QzLogger;

class ChatModule : public ServerModuleBehaviour {
public:
    bool UseAuthModule = true;
    std::vector<std::string> ForbiddenWordsInChNames;
    bool SetFirstChannelAsLocal = true;
    bool SetLastChannelAsLocal = true;
    bool AllowUsernamePicking = true;
    std::int32_t MinChannelNameLength = 2;
    std::int32_t MaxChannelNameLength = 25;
    std::int32_t MaxChannels = 10000;
    std::int32_t MaxChannelsPerUser = 20;
    std::int32_t MaxMessageLength = 500;
    zarvo::LogLevel LogLevel = zarvo::LogLevel::Warn;

    ChatModule();
    ~ChatModule() override;

    void Awake() override;
    void Initialize(IServer& server) override;

    const std::unordered_map<std::string, std::shared_ptr<ChatUserExtension>>& ChatUsers() const { return users_; }
    // The channel of that name (case ignored); null when there is none.
    ChatChannel* FindChannel(const std::string& name) const;

    // The channel of that name, made when missing and allowed; null when refused.
    virtual ChatChannel* GetOrCreateChannel(const std::string& name);
    ChatChannel* GetOrCreateChannel(const std::string& name, bool ignoreForbidden);

    virtual bool AddChatUser(const std::shared_ptr<ChatUserExtension>& user);
    virtual void RemoveChatUser(const std::shared_ptr<ChatUserExtension>& user);
    virtual std::shared_ptr<ChatUserExtension> CreateChatUser(const std::shared_ptr<IPeer>& peer,
                                                              const std::string& name);
    // Moves the peer's chat user to a new name, optionally in the same channels.
    void ChangeUsername(const std::shared_ptr<IPeer>& peer, const std::string& newName, bool joinSameChannels);

protected:
    using Message = std::shared_ptr<IIncommingMessage>;

    // done(true) when the user may join the channel of that name (which may not exist yet);
    // the base admits everyone at once.
    virtual void CheckJoin(const ChatUserExtension& user, const std::string& channel, std::function<void(bool)> done);
    // Whether a missing channel of that name may be made (length bounds, forbidden words).
    virtual bool MayCreateChannel(const std::string& name) const;
    bool ChannelNameAllowed(const std::string& name, bool ignoreForbidden) const;

    virtual void OnUserLoggedIn(const std::shared_ptr<IUserExtension>& user);
    virtual void OnUserLoggedOut(const std::shared_ptr<IUserExtension>& user);
    virtual void OnClientDisconnected(const std::shared_ptr<IPeer>& peer);
    // Delivers the message; false when nothing was answered yet (the handler refuses).
    virtual bool OnChatMessageReceived(ChatMessagePacket& packet, const std::shared_ptr<ChatUserExtension>& sender,
                                       const Message& message);

    virtual void HandlePickUsername(const Message& message, const std::string& name);
    virtual void HandleJoinChannel(const Message& message, const std::string& channel);
    virtual void HandleLeaveChannel(const Message& message, const std::string& channel);
    virtual void HandleSetDefaultChannel(const Message& message, const std::string& channel);
    virtual void HandleGetUsersInChannel(const Message& message, const std::string& channel);
    virtual void HandleSendChatMessage(const Message& message, const ChatMessagePacket& packet);
    virtual void HandeGetCurrentChannels(const Message& message);

    void OnDestroy() override;

    QzLogger& Logger() const { return *logger_; }

private:
    // The sender's chat user; answers "Chat cannot identify you" when it has none.
    std::shared_ptr<ChatUserExtension> Identify(const Message& message) const;
    // Runs CheckJoin and then `joined` with the channel (made only now when missing), once
    // the user may join; answers "This channel is forbidden" when it may not, and the cap's
    // refusal when the user is in too many channels. Nothing when the user is gone by then.
    void Admit(const Message& message, const std::shared_ptr<ChatUserExtension>& user, const std::string& name,
               std::function<void(ChatChannel&)> joined);
    // The cap's refusal, or empty when the user may join the channel of that name.
    std::string CapRefusal(const ChatUserExtension& user, const std::string& name) const;
    // The user leaves the channel, which goes when it is left empty.
    void Leave(ChatChannel& channel, const std::shared_ptr<ChatUserExtension>& user);
    // Adds the picked name once the account store said no account holds it.
    void FinishPick(const Message& message, const std::string& name);
    std::string PickRefusal(const std::shared_ptr<IPeer>& peer, const std::string& name) const;

    QzLogger* logger_ = nullptr;
    AuthModule* auth_ = nullptr;
    std::unordered_map<std::string, std::shared_ptr<ChatUserExtension>> users_;
    std::map<std::string, std::unique_ptr<ChatChannel>> channels_;
    // The disconnection subscription of each chat user's peer.
    std::unordered_map<const ChatUserExtension*, std::pair<std::weak_ptr<IPeer>, IPeer::PeerEvent::Token>> watches_;
    std::vector<std::uint64_t> authTokens_;
    std::shared_ptr<char> alive_ = std::make_shared<char>(0);
};

}  // namespace zarvo
