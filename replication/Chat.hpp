#pragma once
// The chat component of a player object: the owning client's commands that send a line
// and the server's targeted calls that deliver lines and notices to one client. It has no
// synchronised fields (its parts are empty and never report a change).
//
// Addressing on the server: a line's sender is named by the sending player's object name
// (the character name); a targeted call runs on the addressee's own chat component (the
// one on the player object its client owns) and goes to that client's connection only.
//   CmdMsgLocal    TargetMsgLocal to every client that observes the sender's object
//   CmdMsgParty    TargetMsgParty to each party member present on this server (IChatGroups)
//   CmdMsgGuild    TargetMsgGuild to each guild member present on this server (IChatGroups)
//   CmdMsgWhisper  TargetMsgWhisperFrom to the named player when present here and
//                  TargetMsgWhisperTo to the sender; nothing at all when it is absent
// A line longer than maxLength characters (UTF-16 units, as the client's input counts
// them) is dropped without an answer. Guild and party lines travel on the unreliable
// channel; a lost one is not sent again.
//
// On the client every delivered line becomes one MessageInfo, "<b>" + name + identifier +
// ":</b> " + message in the channel's colour, and raises Received. "<" and ">" of what
// players wrote are shown as their full-width forms, so only the system's own tags remain
// and a line cannot restyle the chat window.
//
// OnSubmit (owning client): parses one typed line into one command and returns what the
// input field holds afterwards: "hello" sends CmdMsgLocal and returns ""; "/w bob hi"
// sends CmdMsgWhisper("bob", "hi") and returns "/w bob "; "/p hi" and "/g hi" send
// CmdMsgParty and CmdMsgGuild and return "/p " and "/g "; a malformed whisper, a whisper to
// oneself and any other "/" line send nothing and return "". The "OnSubmit_" hooks of Chat
// run with the submitted text, except for a blank line. Main loop only.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Color.hpp"
#include "engine/base/Event.hpp"
#include "engine/net/NetworkBehaviour.hpp"
#include "engine/net/RemoteCalls.hpp"

namespace engine {
class GameObject;
}

namespace zarvo {

// What the chat needs of the social side: the player objects of the members of a player's
// party and guild who are present on this map server (the sender may be among them). The
// player side installs it; without one party and guild lines reach nobody.
class IChatGroups {
public:
    virtual ~IChatGroups() = default;
    virtual std::vector<engine::GameObject*> PartyMembers(const engine::GameObject& player) const = 0;
    virtual std::vector<engine::GameObject*> GuildMembers(const engine::GameObject& player) const = 0;
};

// How one channel addresses and shows its lines.
struct ChannelInfo {
    std::string command;        // typed at the start of a line; empty for local and info
    std::string identifierOut;  // after the name on a line this player sent
    std::string identifierIn;   // after the name on a line this player received
    engine::Color color;
};

// One shown chat line.
struct MessageInfo {
    MessageInfo(const std::string& sender, const std::string& identifier, const std::string& message,
                std::string replyPrefix, engine::Color color);
    std::string content;      // "<b>" + sender + identifier + ":</b> " + message, escaped
    std::string replyPrefix;  // what addresses a reply to the line's author
    engine::Color color;
};

// What OnSubmit makes of a typed line.
struct ChatSubmission {
    enum class Send : std::uint8_t { Nothing, Local, Party, Guild, Whisper };
    Send send = Send::Nothing;
    std::string receiver;  // of a whisper
    std::string message;
    std::string inputAfter;  // the reply prefix the input field keeps
    bool hooks = true;       // whether the "OnSubmit_" hooks run
    bool operator==(const ChatSubmission&) const = default;
};

class Chat : public engine::net::NetworkBehaviour {
public:
    enum class Line : std::uint8_t { WhisperFrom, WhisperTo, Local, Guild, Party, Info };

    ChannelInfo whisper{"/w", "(TO)", "(FROM)", {1, 0, 1, 1}};
    ChannelInfo local{"", "", "", {1, 1, 1, 1}};
    ChannelInfo party{"/p", "(Party)", "(Party)", {0.341f, 0.965f, 0.702f, 1}};
    ChannelInfo guild{"/g", "(Guild)", "(Guild)", {0, 1, 1, 1}};
    ChannelInfo info{"", "(Info)", "(Info)", {1, 0, 0, 1}};
    // Characters a line may have at most.
    int maxLength = 70;

    // Client: a delivered line, as the chat window shows it.
    engine::Event<const MessageInfo&> Received;

    // Owning client: sends the typed line and returns what the input field is to hold.
    std::string OnSubmit(const std::string& text);
    // The parse behind OnSubmit; `self` is this player's own name.
    ChatSubmission Parse(const std::string& text, const std::string& self) const;
    // The rest of msg after command + " ", or "" when msg does not start with that.
    static std::string ParseGeneral(const std::string& command, const std::string& msg);
    // (name, message) of command + " " + name + " " + message; both "" when malformed.
    static std::pair<std::string, std::string> ParsePM(const std::string& command, const std::string& pm);
    // The line a delivered call shows on this client.
    MessageInfo LineFor(Line line, const std::string& name, const std::string& message) const;

    static void SetGroups(const IChatGroups* groups);

    // Commands (owning client to server).
    void CmdMsgLocal(std::string message);
    void CmdMsgParty(std::string message);
    void CmdMsgGuild(std::string message);
    void CmdMsgWhisper(std::string playerName, std::string message);

    // Targeted calls (server to this chat's client).
    void TargetMsgWhisperFrom(engine::net::NetworkConnection* to, std::string sender, std::string message);
    void TargetMsgWhisperTo(engine::net::NetworkConnection* to, std::string receiver, std::string message);
    void TargetMsgLocal(engine::net::NetworkConnection* to, std::string sender, std::string message);
    void TargetMsgGuild(engine::net::NetworkConnection* to, std::string sender, std::string message);
    void TargetMsgParty(engine::net::NetworkConnection* to, std::string sender, std::string message);
    void TargetMsgInfo(engine::net::NetworkConnection* to, std::string message);

    // Server: a notice to this chat's own client.
    void SendInfo(const std::string& message);

    // The text with "<" and ">" in their full-width forms, so it holds no markup tags.
    static std::string EscapeMarkup(const std::string& text);

private:
    bool Fits(const std::string& message) const;
    void Deliver(Line line, const std::string& sender, const std::string& message);
    // Sends a line of `line`'s call to the clients of the given player objects.
    void SendTo(Line line, const std::vector<engine::GameObject*>& players, const std::string& message) const;
};

// The declaration table: one line per command and call (registration in this order).
namespace chat {
using engine::net::Remote;
using engine::net::RemoteKind;
inline constexpr Remote<&Chat::CmdMsgLocal> kCmdMsgLocal{RemoteKind::Command, 0x85508942, "CmdMsgLocal", 0};
inline constexpr Remote<&Chat::CmdMsgParty> kCmdMsgParty{RemoteKind::Command, 0x8582c4bd, "CmdMsgParty", 0};
inline constexpr Remote<&Chat::CmdMsgGuild> kCmdMsgGuild{RemoteKind::Command, 0x850ce5ca, "CmdMsgGuild", 0};
inline constexpr Remote<&Chat::CmdMsgWhisper> kCmdMsgWhisper{RemoteKind::Command, 0xada2b799, "CmdMsgWhisper", 0};
inline constexpr Remote<&Chat::TargetMsgWhisperFrom> kTargetMsgWhisperFrom{RemoteKind::TargetCall, 0xb50c95a4,
                                                                           "TargetMsgWhisperFrom", 0};
inline constexpr Remote<&Chat::TargetMsgWhisperTo> kTargetMsgWhisperTo{RemoteKind::TargetCall, 0xd3f7c2f5,
                                                                       "TargetMsgWhisperTo", 0};
inline constexpr Remote<&Chat::TargetMsgLocal> kTargetMsgLocal{RemoteKind::TargetCall, 0x7068b4c3, "TargetMsgLocal", 0};
inline constexpr Remote<&Chat::TargetMsgGuild> kTargetMsgGuild{RemoteKind::TargetCall, 0x7025114b, "TargetMsgGuild", 1};
inline constexpr Remote<&Chat::TargetMsgParty> kTargetMsgParty{RemoteKind::TargetCall, 0x709af03e, "TargetMsgParty", 1};
inline constexpr Remote<&Chat::TargetMsgInfo> kTargetMsgInfo{RemoteKind::TargetCall, 0xd2128456, "TargetMsgInfo", 0};
}  // namespace chat

// Registers the receiving side of the chat's commands and calls.
void RegisterChatRemotes();

}  // namespace zarvo
