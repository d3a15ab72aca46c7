/*
 * Carries chat lines from typed text to the recipients' clients. On the client, OnSubmit has Parse
 * pick a channel and sends a command; on the server, the matching CmdMsg method checks the length,
 * finds the recipients and sends a target message to each one's own Chat. There the TargetMsg
 * handlers go through Deliver and LineFor, which build a MessageInfo for the listeners of
 * Received. Party and guild lines need SetGroups first. A line that fails a server check is
 * dropped without a reply.
 */
#include "replication/Chat.hpp"

#include "engine/base/Utf16.hpp"
#include "engine/base/EngineLog.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/net/NetworkIdentity.hpp"
#include "engine/net/NetworkServer.hpp"
#include "engine/net/ServerObjects.hpp"
#include "world/Utils.hpp"
#include "world/services/WorldNetwork.hpp"

namespace zarvo {
namespace {

// One pointer for the whole process, returned by reference so that SetGroups can assign it. It is
// not owned here; while it is null, party and guild lines go nowhere.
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

// Counts UTF-16 units, not bytes: an accented letter such as é counts as one, an emoji above
// U+FFFF as two. A message of exactly maxLength units still fits.
bool Chat::Fits(const std::string& message) const {
    std::size_t units = 0;
    Utf16::ForEachUnit(message, [&units](char16_t) { ++units; });
    return units <= static_cast<std::size_t>(maxLength);
}

void Chat::SendTo(Line line, const std::vector<engine::GameObject*>& players, const std::string& message) const {
    // The sender's name is read from the server's object; the commands carry no sender.
    const std::string& sender = Owner().Name();
    for (engine::GameObject* player : players) {
        // The message goes out on the recipient's Chat, not on this one. Null players, players
        // without a Chat and server-owned ones are skipped.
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
    // Observers are listed as connection ids; one without a player object is passed over.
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
    // Stops at the first player with exactly this name, even if it has no Chat; the whisper is
    // then dropped.
    for (const auto& [id, connection] : objects->Server().Connections()) {
        engine::net::NetworkIdentity* player = objects->PlayerObject(id);
        if (player && player->Owner().Name() == playerName) {
            to = player->Owner().GetComponent<Chat>();
            break;
        }
    }
    engine::net::NetworkConnection* toConnection = to ? OwnerConnection(to->Owner()) : nullptr;
    engine::net::NetworkConnection* fromConnection = OwnerConnection(Owner());
    // Both connections must exist before either message goes out, so the sender gets no echo of a
    // whisper that was never sent.
    if (!toConnection || !fromConnection) return;
    chat::kTargetMsgWhisperFrom.Send(*to, toConnection, Owner().Name(), message);
    chat::kTargetMsgWhisperTo.Send(*this, fromConnection, playerName, message);
}

void Chat::SendInfo(const std::string& message) {
    if (engine::net::NetworkConnection* to = OwnerConnection(Owner())) chat::kTargetMsgInfo.Send(*this, to, message);
}

// The six TargetMsg handlers meet here; they differ in the Line and the name they pass.
void Chat::Deliver(Line line, const std::string& name, const std::string& message) {
    Received.Invoke(LineFor(line, name, message));
}

// name is the sender, except for WhisperTo, where it is the receiver, so the reply prefix
// addresses the other player in both whisper cases: for Ann it is "/w Ann ". Info has nobody to
// answer and gets neither name nor prefix.
MessageInfo Chat::LineFor(Line line, const std::string& name, const std::string& message) const {
    const std::string reply = "/w " + name + " ";
    switch (line) {
        case Line::WhisperFrom: return {name, whisper.identifierIn, message, reply, whisper.color};
        case Line::WhisperTo: return {name, whisper.identifierOut, message, reply, whisper.color};
        case Line::Local:
            return {name, name == Owner().Name() ? local.identifierOut : local.identifierIn, message, reply,
                    local.color};
        case Line::Party: return {name, party.identifierIn, message, reply, party.color};
        case Line::Guild: return {name, guild.identifierIn, message, reply, guild.color};
        case Line::Info: break;
    }
    return {"", info.identifierIn, message, "", info.color};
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

// Swaps angle brackets for full-width look-alikes, so that chat text cannot open or close a tag.
// Going byte by byte works in UTF-8, where the bytes of longer characters are all 0x80 or above.
std::string Chat::EscapeMarkup(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        if (c == '<')
            out += "\xEF\xBC\x9C";  // U+FF1C
        else if (c == '>')
            out += "\xEF\xBC\x9E";  // U+FF1E
        else
            out.push_back(c);
    }
    return out;
}

// Escapes the parts one by one and puts the bold tags around them unescaped; escaping the joined
// string would destroy those tags too.
MessageInfo::MessageInfo(const std::string& sender, const std::string& identifier, const std::string& message,
                         std::string reply, engine::Color lineColor)
    : content("<b>" + Chat::EscapeMarkup(sender) + Chat::EscapeMarkup(identifier) + ":</b> " +
              Chat::EscapeMarkup(message)),
      replyPrefix(std::move(reply)),
      color(lineColor) {}

// ---- Typed lines ----

namespace {

// True for an empty text as well, since there is no character to find.
bool Blank(const std::string& text) {
    return text.find_first_not_of(" \t\r\n\v\f") == std::string::npos;
}

bool StartsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

}  // namespace

// The blank after the command is required: with the command "/p", "/p hi" gives "hi", while "/pet
// hi" gives an empty string, just like a command without a message.
std::string Chat::ParseGeneral(const std::string& command, const std::string& msg) {
    const std::string prefix = command + " ";
    return StartsWith(msg, prefix) ? msg.substr(prefix.size()) : std::string();
}

// Splits at the first blank after the command: "/w Ann hi there" gives "Ann" and "hi there".
// Without a second blank, as in "/w Ann", both parts are empty.
std::pair<std::string, std::string> Chat::ParsePM(const std::string& command, const std::string& pm) {
    const std::string rest = ParseGeneral(command, pm);
    const std::size_t blank = rest.find(' ');
    if (rest.empty() || blank == std::string::npos) return {};
    return {rest.substr(0, blank), rest.substr(blank + 1)};
}

ChatSubmission Chat::Parse(const std::string& text, const std::string& self) const {
    ChatSubmission out;
    if (Blank(text)) {
        out.hooks = false;
        return out;
    }
    if (StartsWith(text, whisper.command)) {
        auto [name, message] = ParsePM(whisper.command, text);
        if (Blank(name) || Blank(message)) {
            engine::EngineLog::Info("invalid whisper format: " + name + "/" + message);
        } else if (name == self) {
            engine::EngineLog::Info("cant whisper to self");
        } else {
            // The text left in the input keeps command and name, so the next line can go to the
            // same player.
            out = {ChatSubmission::Send::Whisper, name, message, whisper.command + " " + name + " ", true};
        }
        return out;
    }
    if (!StartsWith(text, "/")) {
        out.send = ChatSubmission::Send::Local;
        out.message = text;
        return out;
    }
    for (const auto& [channel, send] : {std::pair{&party, ChatSubmission::Send::Party},
                                        std::pair{&guild, ChatSubmission::Send::Guild}}) {
        if (!StartsWith(text, channel->command)) continue;
        const std::string message = ParseGeneral(channel->command, text);
        if (!Blank(message)) out = {send, "", message, channel->command + " ", true};
        return out;
    }
    // An unknown slash command is not sent as chat, but hooks is not cleared as it is for blank
    // text, so OnSubmit_ handlers can still act on it.
    return out;
}

std::string Chat::OnSubmit(const std::string& text) {
    if (!WorldNetwork::ClientOnly("System.String Chat::OnSubmit(System.String)")) return {};
    const ChatSubmission parsed = Parse(text, Owner().Name());
    switch (parsed.send) {
        case ChatSubmission::Send::Local: chat::kCmdMsgLocal.Send(*this, parsed.message); break;
        case ChatSubmission::Send::Party: chat::kCmdMsgParty.Send(*this, parsed.message); break;
        case ChatSubmission::Send::Guild: chat::kCmdMsgGuild.Send(*this, parsed.message); break;
        case ChatSubmission::Send::Whisper: chat::kCmdMsgWhisper.Send(*this, parsed.receiver, parsed.message); break;
        case ChatSubmission::Send::Nothing: break;
    }
    // Handlers get the text as typed, not the parsed message, and run after the send.
    if (parsed.hooks) Utils::InvokeMany(this, "OnSubmit_", text);
    return parsed.inputAfter;
}

// Covers the four commands and six target messages sent above; a new one needs its own line here.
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
