#include "replication/Chat.hpp"

#include "engine/base/Utf16.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/net/NetworkIdentity.hpp"
#include "engine/net/NetworkServer.hpp"
#include "engine/net/ServerObjects.hpp"

namespace zarvo {
namespace {

const IChatGroups*& Groups() {
    static const IChatGroups* groups = nullptr;
    return groups;
}

// The connection of the client that owns the object, none for a server-owned object.
engine::net::NetworkConnection* OwnerConnection(const engine::GameObject& player) {
    const auto* identity = player.GetComponent<engine::net::NetworkIdentity>();
    engine::net::NetworkServer* server = engine::net::NetworkSides::Current().server;
    if (!identity || !identity->OwnerConnection() || !server) return nullptr;
    return server->Find(*identity->OwnerConnection());
}

}  // namespace

void Chat::SetGroups(const IChatGroups* groups) { Groups() = groups; }

bool Chat::Fits(const std::string& message) const {
    std::size_t units = 0;
    Utf16::ForEachUnit(message, [&units](char16_t) { ++units; });
    return units <= static_cast<std::size_t>(maxLength);
}

void Chat::SendTo(Line line, const std::vector<engine::GameObject*>& players, const std::string& message) const {
    const std::string& sender = Owner().Name();
    for (engine::GameObject* player : players) {
        Chat* chat = player ? player->GetComponent<Chat>() : nullptr;
        engine::net::NetworkConnection* to = chat ? OwnerConnection(*player) : nullptr;
        if (!to) continue;
        if (line == Line::Party)
            chat::kTargetMsgParty.Send(*chat, to, sender, message);
        else if (line == Line::Guild)
            chat::kTargetMsgGuild.Send(*chat, to, sender, message);
        else
            chat::kTargetMsgLocal.Send(*chat, to, sender, message);
    }
}

void Chat::CmdMsgLocal(std::string message) {
    if (!Fits(message)) return;
    const auto* identity = Owner().GetComponent<engine::net::NetworkIdentity>();
    engine::net::ServerObjects* objects = engine::net::NetworkSides::Current().serverObjects;
    if (!identity || !objects) return;
    std::vector<engine::GameObject*> observers;
    for (std::uint32_t connection : identity->Observers())
        if (engine::net::NetworkIdentity* player = objects->PlayerObject(connection))
            observers.push_back(&player->Owner());
    SendTo(Line::Local, observers, message);
}

void Chat::CmdMsgParty(std::string message) {
    if (Fits(message) && Groups()) SendTo(Line::Party, Groups()->PartyMembers(Owner()), message);
}

void Chat::CmdMsgGuild(std::string message) {
    if (Fits(message) && Groups()) SendTo(Line::Guild, Groups()->GuildMembers(Owner()), message);
}

void Chat::CmdMsgWhisper(std::string playerName, std::string message) {
    if (!Fits(message)) return;
    engine::net::ServerObjects* objects = engine::net::NetworkSides::Current().serverObjects;
    if (!objects) return;
    // The addressee is a player present here: the player object of a connection.
    Chat* to = nullptr;
    for (const auto& [id, connection] : objects->Server().Connections()) {
        engine::net::NetworkIdentity* player = objects->PlayerObject(id);
        if (player && player->Owner().Name() == playerName) {
            to = player->Owner().GetComponent<Chat>();
            break;
        }
    }
    engine::net::NetworkConnection* toConnection = to ? OwnerConnection(to->Owner()) : nullptr;
    engine::net::NetworkConnection* fromConnection = OwnerConnection(Owner());
    if (!toConnection || !fromConnection) return;
    chat::kTargetMsgWhisperFrom.Send(*to, toConnection, Owner().Name(), message);
    chat::kTargetMsgWhisperTo.Send(*this, fromConnection, playerName, message);
}

void Chat::SendInfo(const std::string& message) {
    if (engine::net::NetworkConnection* to = OwnerConnection(Owner())) chat::kTargetMsgInfo.Send(*this, to, message);
}

void Chat::Deliver(Line line, const std::string& sender, const std::string& message) {
    Received.Invoke(line, StripMarkup(sender), StripMarkup(message));
}

void Chat::TargetMsgWhisperFrom(engine::net::NetworkConnection*, std::string sender, std::string message) {
    Deliver(Line::WhisperFrom, sender, message);
}
void Chat::TargetMsgWhisperTo(engine::net::NetworkConnection*, std::string receiver, std::string message) {
    Deliver(Line::WhisperTo, receiver, message);
}
void Chat::TargetMsgLocal(engine::net::NetworkConnection*, std::string sender, std::string message) {
    Deliver(Line::Local, sender, message);
}
void Chat::TargetMsgGuild(engine::net::NetworkConnection*, std::string sender, std::string message) {
    Deliver(Line::Guild, sender, message);
}
void Chat::TargetMsgParty(engine::net::NetworkConnection*, std::string sender, std::string message) {
    Deliver(Line::Party, sender, message);
}
void Chat::TargetMsgInfo(engine::net::NetworkConnection*, std::string message) { Deliver(Line::Info, {}, message); }

std::string Chat::StripMarkup(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '<') {
            const std::size_t close = text.find('>', i + 1);
            if (close != std::string::npos) {
                i = close;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

void RegisterChatRemotes() {
    using engine::net::Register;
    Register(chat::kCmdMsgLocal);
    Register(chat::kCmdMsgParty);
    Register(chat::kCmdMsgGuild);
    Register(chat::kCmdMsgWhisper);
    Register(chat::kTargetMsgWhisperFrom);
    Register(chat::kTargetMsgWhisperTo);
    Register(chat::kTargetMsgLocal);
    Register(chat::kTargetMsgGuild);
    Register(chat::kTargetMsgParty);
    Register(chat::kTargetMsgInfo);
}

}  // namespace zarvo
