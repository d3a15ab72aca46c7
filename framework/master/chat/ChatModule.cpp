/*
 * Runs the chat: gives peers chat names, keeps the channels and routes messages. A name comes from
 * a log-in or from HandlePickUsername; both register the user with AddChatUser and then attach it
 * to its peer, where Identify finds it for later requests. Joining and choosing a default channel
 * pass through Admit, and leaving passes through Leave, which drops emptied channels. Users and
 * channels are both keyed by lower-cased name. Callbacks that may run later test alive_ first and
 * repeat the checks that could have changed.
 */
#include "framework/master/chat/ChatModule.hpp"

#include <algorithm>

#include "engine/base/Utf16.hpp"
#include "framework/hub/Kel.hpp"
#include "framework/hub/KelServer.hpp"
#include "framework/logging/LogManager.hpp"
#include "framework/logging/QzLogger.hpp"
#include "framework/master/accounts/AuthModule.hpp"
#include "framework/master/accounts/IAuthDatabase.hpp"
#include "framework/messages/KelOpCodes.hpp"
#include "framework/wire/SerializationExtensions.hpp"

namespace zarvo {
namespace {

constexpr const char* kNotIdentified = "Chat cannot identify you";
constexpr const char* kForbidden = "This channel is forbidden";
constexpr const char* kNameTaken = "There's already a user who has the same username";

std::string Lower(std::string_view text) { return AuthModule::ToLower(text); }

// Counts UTF-16 code units, not bytes, two bytes to a unit: "é" counts 1, and an emoji above
// U+FFFF counts 2. The name and message length limits are in these units.
std::size_t TextUnits(std::string_view text) { return Utf16::EncodeLittleEndian(text).size() / 2; }

void Answer(const std::shared_ptr<IIncommingMessage>& message, std::string_view text, ResponseStatus status) {
    message->Respond(text, status);
}

}  // namespace

ChatModule::ChatModule() = default;

ChatModule::~ChatModule() = default;

void ChatModule::Awake() {
    logger_ = &LogManager::GetLogger("ChatModule");
    logger_->SetLogLevel(LogLevel);
    AddOptionalDependency<AuthModule>();
}

void ChatModule::Initialize(IServer& server) {
    ServerModuleBehaviour::Initialize(server);
    // A null logger shows that Awake has not run yet; Logger() is needed from here on.
    if (logger_ == nullptr) Awake();
    server.SetHandler(Bind<KelOpCodes::PickUsername>(&ChatModule::HandlePickUsername));
    server.SetHandler(Bind<KelOpCodes::JoinChannel>(&ChatModule::HandleJoinChannel));
    server.SetHandler(Bind<KelOpCodes::LeaveChannel>(&ChatModule::HandleLeaveChannel));
    server.SetHandler(Bind<KelOpCodes::SetDefaultChannel>(&ChatModule::HandleSetDefaultChannel));
    server.SetHandler(Bind<KelOpCodes::GetUsersInChannel>(&ChatModule::HandleGetUsersInChannel));
    server.SetHandler(Bind<KelOpCodes::ChatMessage>(&ChatModule::HandleSendChatMessage));
    server.SetHandler(Bind<KelOpCodes::GetCurrentChannels>(&ChatModule::HandeGetCurrentChannels));

    // Fetched even when UseAuthModule is off, because PickRefusal also uses it to keep guest names
    // and logged-in names from being picked.
    auth_ = server.GetModule<AuthModule>();
    if (!UseAuthModule) return;
    if (auth_ == nullptr) {
        Logger().Error("Chat module was set to use Auth module, but Auth module was not found");
        return;
    }
    // The callbacks capture a raw `this`. They hold this weak token as well, which expires once
    // OnDestroy resets alive_, so a late call does nothing.
    std::weak_ptr<char> alive = alive_;
    authTokens_.push_back(auth_->LoggedIn.Subscribe([this, alive](std::shared_ptr<IUserExtension> user) {
        if (!alive.expired()) OnUserLoggedIn(user);
    }));
    authTokens_.push_back(auth_->LoggedOut.Subscribe([this, alive](std::shared_ptr<IUserExtension> user) {
        if (!alive.expired()) OnUserLoggedOut(user);
    }));
}

void ChatModule::OnDestroy() {
    // Index 0 is the log-in token and index 1 the log-out token; there are two only when
    // Initialize got as far as both subscriptions.
    if (auth_ != nullptr && authTokens_.size() == 2) {
        auth_->LoggedIn.Unsubscribe(authTokens_[0]);
        auth_->LoggedOut.Unsubscribe(authTokens_[1]);
    }
    authTokens_.clear();
    for (auto& [user, watch] : watches_)
        if (auto peer = watch.first.lock()) peer->Disconnected().Unsubscribe(watch.second);
    watches_.clear();
    // Chat users stay on their peers: they must not point at the channels that go now.
    for (auto& [name, user] : users_) {
        user->CurrentChannels.clear();
        user->DefaultChannel = nullptr;
    }
    users_.clear();
    channels_.clear();
    // From here on, callbacks still pending, such as an account lookup, return before they touch
    // the module.
    alive_.reset();
    ServerModuleBehaviour::OnDestroy();
}

// ---- Chat users ----

std::shared_ptr<ChatUserExtension> ChatModule::CreateChatUser(const std::shared_ptr<IPeer>& peer,
                                                              const std::string& name) {
    return std::make_shared<ChatUserExtension>(peer, name);
}

// Registers the user under its lower-cased name and watches its peer for disconnection. False
// means the peer is gone and nothing was changed. The user is not attached to the peer here;
// callers do that after a true result.
bool ChatModule::AddChatUser(const std::shared_ptr<ChatUserExtension>& user) {
    auto peer = user->Peer.lock();
    if (!peer) return false;
    // Another user holding the name gives way: adding "ann" removes a registered "Ann". The same
    // object added again is left in place.
    if (const auto it = users_.find(Lower(user->Username)); it != users_.end() && it->second != user) {
        const auto replaced = it->second;  // a copy: removing it erases the map's entry
        RemoveChatUser(replaced);          // the replaced user leaves its channels
    }
    users_[Lower(user->Username)] = user;
    std::weak_ptr<char> alive = alive_;
    const auto token = peer->Disconnected().Subscribe([this, alive](std::shared_ptr<IPeer> gone) {
        if (!alive.expired()) OnClientDisconnected(gone);
    });
    // Keyed by the user's address. RemoveChatUser erases the entry, so the key does not outlive
    // the registration.
    watches_[user.get()] = {peer, token};
    return true;
}

// Undoes AddChatUser and leaves the user's channels. A log-out and a later disconnection can both
// lead here for one user; the second call finds no entry of its own, no channels and no watch, and
// changes nothing.
void ChatModule::RemoveChatUser(const std::shared_ptr<ChatUserExtension>& user) {
    // By identity: a user that replaced this one under the same name stays.
    const auto it = users_.find(Lower(user->Username));
    if (it != users_.end() && it->second == user) users_.erase(it);
    // A copy, because each Leave erases its channel from user->CurrentChannels while the loop
    // runs.
    const std::vector<ChatChannel*> channels = user->CurrentChannels;
    for (ChatChannel* channel : channels) Leave(*channel, user);
    if (const auto watch = watches_.find(user.get()); watch != watches_.end()) {
        if (auto peer = watch->second.first.lock()) peer->Disconnected().Unsubscribe(watch->second.second);
        watches_.erase(watch);
    }
}

void ChatModule::OnUserLoggedIn(const std::shared_ptr<IUserExtension>& user) {
    auto peer = user->Peer();
    if (!peer) return;
    // A name the peer picked before it logged in gives way to the account's.
    if (auto picked = peer->GetExtension<ChatUserExtension>()) RemoveChatUser(picked);
    auto chatUser = CreateChatUser(peer, user->Username());
    if (AddChatUser(chatUser)) peer->AddExtension<ChatUserExtension>(chatUser);
}

void ChatModule::OnUserLoggedOut(const std::shared_ptr<IUserExtension>& user) {
    // Peer() is null once the peer is gone; there is then no extension to look up, and the
    // disconnection watch does the removal.
    if (auto peer = user->Peer()) OnClientDisconnected(peer);
}

void ChatModule::OnClientDisconnected(const std::shared_ptr<IPeer>& peer) {
    if (auto chatUser = peer->GetExtension<ChatUserExtension>()) RemoveChatUser(chatUser);
}

// Replaces the peer's chat user with a new one rather than renaming it, since users_ is keyed by
// name and the channels compare names. The old user must leave before the new one is added, or a
// change of case alone would evict it through AddChatUser.
void ChatModule::ChangeUsername(const std::shared_ptr<IPeer>& peer, const std::string& newName, bool joinSameChannels) {
    auto old = peer->GetExtension<ChatUserExtension>();
    if (!old) return;
    std::vector<std::string> channelNames;
    // Names are kept, not pointers: RemoveChatUser destroys a channel that empties. A user alone
    // in "Lobby" loses that channel and gets a new "Lobby" from GetOrCreateChannel below.
    for (ChatChannel* channel : old->CurrentChannels) channelNames.push_back(channel->Name());
    const std::string defaultName = old->DefaultChannel ? old->DefaultChannel->Name() : std::string();
    RemoveChatUser(old);
    auto user = CreateChatUser(peer, newName);
    if (!AddChatUser(user)) return;
    peer->AddExtension<ChatUserExtension>(user);
    if (!joinSameChannels) return;
    for (const auto& name : channelNames)
        if (ChatChannel* channel = GetOrCreateChannel(name)) channel->AddUser(user);
    // The default comes back only where the rejoin worked; a channel may already have a member
    // with the new name.
    if (ChatChannel* channel = FindChannel(defaultName); channel && channel->IsMember(*user))
        user->DefaultChannel = channel;
}

// Finds the requester's chat user, or answers Unauthorized itself and returns null, so a handler
// just returns on null. The peer comparison rejects a user whose own peer is gone or is not the
// one asking.
std::shared_ptr<ChatUserExtension> ChatModule::Identify(const Message& message) const {
    auto user = message->Peer()->GetExtension<ChatUserExtension>();
    if (!user || user->Peer.lock() != message->Peer()) {
        Answer(message, kNotIdentified, ResponseStatus::Unauthorized);
        return nullptr;
    }
    return user;
}

// ---- Channels ----

ChatChannel* ChatModule::FindChannel(const std::string& name) const {
    const auto it = channels_.find(Lower(name));
    return it == channels_.end() ? nullptr : it->second.get();
}

ChatChannel* ChatModule::GetOrCreateChannel(const std::string& name) { return GetOrCreateChannel(name, false); }

// The length limits hold even with ignoreForbidden, which skips only the word list. Negative
// limits count as 0, since a cast to size_t would turn them into huge numbers.
bool ChatModule::ChannelNameAllowed(const std::string& name, bool ignoreForbidden) const {
    const std::size_t units = TextUnits(name);
    if (units < static_cast<std::size_t>(std::max(0, MinChannelNameLength)) ||
        units > static_cast<std::size_t>(std::max(0, MaxChannelNameLength)))
        return false;
    if (ignoreForbidden) return true;
    const std::string lower = Lower(name);
    return std::none_of(ForbiddenWordsInChNames.begin(), ForbiddenWordsInChNames.end(), [&](const std::string& word) {
        // Matches anywhere in the name, ignoring case: the word "bad" refuses "NotBADatAll". Empty
        // words are skipped, as an empty string is found in every name and would forbid them all.
        return !word.empty() && lower.find(Lower(word)) != std::string::npos;
    });
}

bool ChatModule::MayCreateChannel(const std::string& name) const { return ChannelNameAllowed(name, false); }

ChatChannel* ChatModule::GetOrCreateChannel(const std::string& name, bool ignoreForbidden) {
    // An existing channel is returned without a name check; the rules below apply only to making
    // one.
    if (ChatChannel* found = FindChannel(name)) return found;
    if (!ChannelNameAllowed(name, ignoreForbidden)) return nullptr;
    if (channels_.size() >= static_cast<std::size_t>(std::max(0, MaxChannels))) {
        Logger().Warn("The chat has " + std::to_string(channels_.size()) + " channels: no more are made");
        return nullptr;
    }
    // The key is lower-cased while the channel keeps the case given: after "Lobby" is made, a
    // request for "LOBBY" finds it, still named "Lobby".
    return (channels_[Lower(name)] = std::make_unique<ChatChannel>(name)).get();
}

// May destroy the channel, so callers must not use the reference or a pointer to it afterwards.
void ChatModule::Leave(ChatChannel& channel, const std::shared_ptr<ChatUserExtension>& user) {
    channel.RemoveUser(user);
    if (channel.Users().empty()) channels_.erase(Lower(channel.Name()));
}

// An empty result means no refusal. A member passes even at the cap, since nothing is added: with
// a cap of 3, a user in three channels is refused a fourth but may still make one of the three its
// default.
std::string ChatModule::CapRefusal(const ChatUserExtension& user, const std::string& name) const {
    const ChatChannel* channel = FindChannel(name);
    if (channel != nullptr && channel->IsMember(user)) return {};
    const auto cap = static_cast<std::size_t>(std::max(0, MaxChannelsPerUser));
    if (user.CurrentChannels.size() < cap) return {};
    return "You can't be in more than " + std::to_string(cap) + " channels";
}

// Allows each join and calls `done` before returning, so Admit then finishes within the same call.
// Admit's second round of checks matters for a check that answers later.
void ChatModule::CheckJoin(const ChatUserExtension&, const std::string&, std::function<void(bool)> done) {
    done(true);
}

// Takes a request through the channel rules and the join check, then hands the channel to
// `joined`. It does not add the user; that is left to `joined`. Refusals are answered here, so
// callers add no answer of their own for them.
void ChatModule::Admit(const Message& message, const std::shared_ptr<ChatUserExtension>& user,
                       const std::string& name, std::function<void(ChatChannel&)> joined) {
    // Only a channel that does not exist yet must pass the naming rules.
    if (FindChannel(name) == nullptr && !MayCreateChannel(name)) return Answer(message, kForbidden, ResponseStatus::Failed);
    if (std::string refusal = CapRefusal(*user, name); !refusal.empty())
        return Answer(message, refusal, ResponseStatus::Failed);
    std::weak_ptr<char> alive = alive_;
    CheckJoin(*user, name, [this, alive, message, user, name, joined = std::move(joined)](bool allowed) {
        if (alive.expired()) return;
        // The user may have left the chat while the check ran.
        if (message->Peer()->GetExtension<ChatUserExtension>() != user) return;
        if (!allowed) return Answer(message, kForbidden, ResponseStatus::Failed);
        // Checked again: the user may have joined other channels meanwhile.
        if (std::string refusal = CapRefusal(*user, name); !refusal.empty())
            return Answer(message, refusal, ResponseStatus::Failed);
        // Looked up by name only now, since a channel seen before the check may have emptied and
        // been destroyed meanwhile. Null can also mean that MaxChannels is reached.
        ChatChannel* channel = GetOrCreateChannel(name);
        if (channel == nullptr) return Answer(message, kForbidden, ResponseStatus::Failed);
        joined(*channel);
    });
}

// ---- Handlers ----

std::string ChatModule::PickRefusal(const std::shared_ptr<IPeer>& peer, const std::string& name) const {
    // Returns the reason a name cannot be picked, or an empty string. It reads only state in
    // memory, so it can run both before and after the account lookup.
    if (!AllowUsernamePicking) return "Username picking is disabled";
    if (name.find(' ') != std::string::npos) return "Username cannot contain whitespaces";
    if (name.empty()) return "Failed to add user to chat";
    // A peer that already has a chat user is not refused here; both callers go on to tell it its
    // current name.
    if (peer->GetExtension<ChatUserExtension>()) return {};
    if (users_.contains(Lower(name))) return kNameTaken;
    if (auth_ != nullptr) {
        // rfind from position 0 is a prefix test: with the prefix "Guest-", the name "guest-12" is
        // refused.
        if (!auth_->GuestPrefix.empty() && Lower(name).rfind(Lower(auth_->GuestPrefix), 0) == 0) return kNameTaken;
        if (auth_->IsUserLoggedIn(name)) return kNameTaken;
    }
    return {};
}

// The checks in memory come first, so a request they refuse costs no store lookup. FinishPick
// completes the pick, at once when there is no account store.
void ChatModule::HandlePickUsername(const Message& message, const std::string& name) {
    const auto& peer = message->Peer();
    if (std::string refusal = PickRefusal(peer, name); !refusal.empty())
        return Answer(message, refusal, ResponseStatus::Failed);
    if (auto current = peer->GetExtension<ChatUserExtension>())
        return Answer(message, "You're already identified as: " + current->Username, ResponseStatus::Default);
    // A name that an account holds is that account's, also while its user is away.
    auto store = Kel::Server().DbAccessors.GetAccessor<IAuthDatabase>();
    if (!store) return FinishPick(message, name);
    std::weak_ptr<char> alive = alive_;
    store->GetAccount(name, [this, alive, message, name](StoreResult<IAuthDatabase::AccountPtr> result) {
        if (alive.expired()) return;
        if (!result) {
            Logger().Error(std::string("The account store failed while a chat name was picked: ") +
                           result.Error().what());
            return Answer(message, "Failed to add user to chat", ResponseStatus::Failed);
        }
        // The result is known to be good here, so Value() does not raise; a non-null account means
        // the name is held.
        if (result.Value()) return Answer(message, kNameTaken, ResponseStatus::Failed);
        FinishPick(message, name);
    });
}

void ChatModule::FinishPick(const Message& message, const std::string& name) {
    const auto& peer = message->Peer();
    // The peer may have dropped during the lookup; no user is registered for a connection that has
    // ended.
    if (!peer->IsConnected()) return;
    // Checked again: the peer or someone else may have taken a name meanwhile.
    if (std::string refusal = PickRefusal(peer, name); !refusal.empty())
        return Answer(message, refusal, ResponseStatus::Failed);
    if (auto current = peer->GetExtension<ChatUserExtension>())
        return Answer(message, "You're already identified as: " + current->Username, ResponseStatus::Default);
    auto user = CreateChatUser(peer, name);
    if (!AddChatUser(user)) return Answer(message, "Failed to add user to chat", ResponseStatus::Failed);
    // Attached only after AddChatUser succeeded, so Identify does not find a user that was never
    // registered.
    peer->AddExtension<ChatUserExtension>(user);
    message->Respond(ResponseStatus::Success);
}

void ChatModule::HandleJoinChannel(const Message& message, const std::string& name) {
    auto user = Identify(message);
    if (!user) return;
    Admit(message, user, name, [this, message, user](ChatChannel& joined) {
        // AddUser also refuses a user who is already in the channel, so joining twice is answered
        // as failed.
        if (!joined.AddUser(user)) return Answer(message, "Failed to join a channel", ResponseStatus::Failed);
        // The count is taken after the join, so 1 means this is the user's first channel.
        if (SetFirstChannelAsLocal && user->CurrentChannels.size() == 1) user->DefaultChannel = &joined;
        message->Respond(ResponseStatus::Success);
    });
}

void ChatModule::HandleLeaveChannel(const Message& message, const std::string& name) {
    auto user = Identify(message);
    if (!user) return;
    ChatChannel* channel = FindChannel(name);
    if (channel == nullptr) return Answer(message, "This channel does not exist", ResponseStatus::Failed);
    // Does nothing to the members when the user is not one of them, and the request still
    // succeeds. `channel` may be gone after this line.
    Leave(*channel, user);
    // One channel left after leaving becomes the default: a user in "a" and "b" with default "a"
    // who leaves "a" ends with "b".
    if (SetLastChannelAsLocal && user->CurrentChannels.size() == 1) user->DefaultChannel = user->CurrentChannels[0];
    message->Respond(ResponseStatus::Success);
}

void ChatModule::HandleSetDefaultChannel(const Message& message, const std::string& name) {
    auto user = Identify(message);
    if (!user) return;
    Admit(message, user, name, [message, user](ChatChannel& joined) {
        // Choosing a default also joins the channel. DefaultChannel must point only at a channel
        // the user is in, because RemoveUser is what clears it before the channel can be
        // destroyed.
        if (!joined.IsMember(*user)) joined.AddUser(user);
        if (joined.IsMember(*user)) user->DefaultChannel = &joined;
        message->Respond(ResponseStatus::Success);
    });
}

void ChatModule::HandleGetUsersInChannel(const Message& message, const std::string& name) {
    auto user = Identify(message);
    if (!user) return;
    std::vector<std::string> names;
    // An unknown channel is answered empty and not made: a list request must not fill the
    // master with channels.
    if (ChatChannel* channel = FindChannel(name))
        for (const auto& member : channel->Users()) names.push_back(member->Username);
    message->Respond(SerializationExtensions::ToBytes(names), ResponseStatus::Success);
}

void ChatModule::HandeGetCurrentChannels(const Message& message) {
    auto user = Identify(message);
    if (!user) return;
    std::vector<std::string> names;
    for (ChatChannel* channel : user->CurrentChannels) names.push_back(channel->Name());
    message->Respond(SerializationExtensions::ToBytes(names), ResponseStatus::Success);
}

void ChatModule::HandleSendChatMessage(const Message& message, const ChatMessagePacket& received) {
    auto user = Identify(message);
    if (!user) return;
    // A copy, because the handling below overwrites Sender and, for channels, Receiver.
    ChatMessagePacket packet = received;
    if (TextUnits(packet.Message) > static_cast<std::size_t>(std::max(0, MaxMessageLength)))
        return Answer(message, "Message is too long", ResponseStatus::Failed);
    if (!OnChatMessageReceived(packet, user, message)) Answer(message, "Invalid message", ResponseStatus::NotHandled);
}

// Routes one message. True means the request has been answered, be it with success or a failure;
// false leaves the answer to HandleSendChatMessage.
bool ChatModule::OnChatMessageReceived(ChatMessagePacket& packet, const std::shared_ptr<ChatUserExtension>& sender,
                                       const Message& message) {
    // Set from the identified user, replacing whatever the client sent as Sender.
    packet.Sender = sender->Username;
    switch (packet.Type) {
        case ChatMessagePacket::PrivateMessage: {
            const auto it = users_.find(Lower(packet.Receiver));
            auto peer = it == users_.end() ? nullptr : it->second->Peer.lock();
            // Covers both an unknown name and a registered user whose peer is already gone.
            if (!peer) {
                Answer(message, "User '" + packet.Receiver + "' is not online", ResponseStatus::Failed);
                return true;
            }
            // Only the receiver gets the packet; the sender sees just the Success answer, unlike
            // in a channel, where the broadcast reaches the sender as well.
            peer->SendMessage(KelOpCodes::ChatMessage, packet);
            message->Respond(ResponseStatus::Success);
            return true;
        }
        case ChatMessagePacket::ChannelMessage: {
            // An empty receiver stands for the sender's default channel; BroadcastMessage then
            // fills in the channel's name, so members see where the message belongs.
            if (packet.Receiver.empty()) {
                if (sender->DefaultChannel == nullptr) {
                    Answer(message, "No channel is set to be your local channel", ResponseStatus::Failed);
                    return true;
                }
                sender->DefaultChannel->BroadcastMessage(packet);
                message->Respond(ResponseStatus::Success);
                return true;
            }
            ChatChannel* channel = FindChannel(packet.Receiver);
            // An unknown channel and one the sender is not in get the same answer. The default
            // channel above needs no such test, as leaving it clears the pointer.
            if (channel == nullptr || !channel->IsMember(*sender)) {
                Answer(message, "You're not in the '" + packet.Receiver + "' channel", ResponseStatus::Failed);
                return true;
            }
            channel->BroadcastMessage(packet);
            message->Respond(ResponseStatus::Success);
            return true;
        }
        default:
            // Other packet types are left unanswered here, and the caller reports "Invalid
            // message" with NotHandled.
            return false;
    }
}

}  // namespace zarvo
