// Guild actions on the map server: founding at a guild-manager NPC, invitations, kick,
// promotion, demotion, the notice, leaving and dissolving. The rank rules live in Guild;
// this applies them to the present players and stores the guild row and notice, every
// change of membership at once (the master's guild chat channels read it), and the ranks of
// members who are not here (present members' saves store their own).
#include <cstdio>
#include <string>

#include "engine/base/Utf16.hpp"
#include "framework/logging/Logs.hpp"
#include "player/Player.hpp"
#include "player/PlayerServices.hpp"
#include "player/social/Guilds.hpp"
#include "world/creatures/Npc.hpp"

namespace zarvo {
namespace {

constexpr const char* kNameInvalid = "Guild name invalid!";

float ServerTime() { return static_cast<float>(Entity::NetworkNow()); }

// User text as it may stand in a log line: control characters and backslashes escaped.
std::string Loggable(std::string_view text) {
    std::string out;
    for (unsigned char c : text) {
        if (c == '\\') {
            out += "\\\\";
        } else if (c < 0x20 || c == 0x7f) {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::size_t Utf16Units(std::string_view text) {
    std::size_t n = 0;
    Utf16::ForEachUnit(text, [&n](char16_t) { ++n; });
    return n;
}

bool GuildManagerNear(const Player& p) {
    const Entity* target = p.target();
    if (!target || target->Kind() != EntityKind::Npc) return false;
    return static_cast<const Npc*>(target)->offersGuildManagement &&
           Entity::ClosestDistance(p, *target) <= p.interactionRange;
}

IGuildStore* Store() {
    IGuildStore* store = PlayerServices::Current().guilds;
    if (!store) Logs::Error("guild action refused: no guild store installed");
    return store;
}

void InfoLine(Player& p, const std::string& text) {
    if (IPlayerChat* chat = PlayerServices::Current().chat)
        chat->TargetMsgInfo(p, text);
    else
        Logs::Warn("info line to " + p.Owner().Name() + " not sent: no player chat installed");
}

// The present player of that name who is a member of the guild, or none.
Player* PresentMember(const std::string& guildName, const std::string& name) {
    Player* p = Player::FindOnline(name);
    return p && p->guildName() == guildName ? p : nullptr;
}

// A rank change of a member: the present ones are saved with their character; an absent
// one's row changes now. False when the row could not be written.
bool StoreRankOfAbsent(const std::string& guildName, const Guild& changed, const std::string& member) {
    if (PresentMember(guildName, member)) return true;
    IGuildStore* store = Store();
    const std::int32_t i = changed.GetMemberIndex(member);
    return store && i >= 0 && store->SetMemberRank(guildName, member, (*changed.members)[std::size_t(i)].rank);
}

// A promotion or demotion allowed by the rules: an absent member's row first, then every
// present member's copy.
void ChangeGuildRank(Player& by, const std::string& member, void (Guild::*change)(std::string_view), const char* verb) {
    Guild changed = by.guild;
    (changed.*change)(member);
    if (!StoreRankOfAbsent(by.guildName(), changed, member)) return;
    Guilds::Broadcast(by.guildName(), changed);
    Logs::Info(Loggable(by.Owner().Name()) + verb + Loggable(member) + " in guild: " + Loggable(by.guildName()));
}

}  // namespace

// ---- server operations ----------------------------------------------------------------------

bool Guilds::InGuild(const Player& player) {
    return !player.guildName().empty() && player.guild.GetMemberIndex(player.Owner().Name()) != -1;
}

void Guilds::Broadcast(const std::string& guildName, const Guild& guild, const Player* joining) {
    if (!guild.members) return;
    for (const GuildMember& m : *guild.members) {
        Player* member = Player::FindOnline(m.name);
        if (!member || (member != joining && member->guildName() != guildName)) continue;
        member->setGuildName(guildName);
        member->guild = guild;
        member->SendTargetGuildSync();
    }
}

void Guilds::ClearGuild(Player& player) {
    player.setGuildName("");
    player.guild = Guild{};
    player.SendTargetGuildSync();
}

void Guilds::SetGuildOnline(Player& player, bool online) {
    if (!WorldNetwork::IsServer() || !InGuild(player) || Player::FindOnline(player.Owner().Name()) != &player) return;
    Guild changed = player.guild;
    changed.SetOnline(player.Owner().Name(), online);
    Broadcast(player.guildName(), changed);
}

// ---- commands ---------------------------------------------------------------------------------

void Player::CmdCreateGuild(std::string newGuildName) {
    if (health() <= 0 || !GuildManagerNear(*this) || Guilds::InGuild(*this) || gold() < Guild::CreationPrice) return;
    IGuildStore* store = Store();
    if (!store) return;
    const std::string name = Guild::TrimName(newGuildName);
    if (!Guild::IsValidGuildName(name) || Guild::IsReservedName(name) || !store->CreateGuild(name, Owner().Name())) {
        InfoLine(*this, kNameInvalid);
        return;
    }
    setGold(gold() - Guild::CreationPrice);
    Guild founded;
    founded.AddMember(Owner().Name(), level(), GuildRank::Master);
    Guilds::Broadcast(name, founded, this);
    Logs::Info(Loggable(Owner().Name()) + " created guild: " + Loggable(name));
}

void Player::CmdGuildInviteTarget() {
    auto* other = dynamic_cast<Player*>(target());
    if (!other || other == this || !Guilds::InGuild(*this) || !other->guildName().empty() ||
        !guild.CanInvite(Owner().Name(), other->Owner().Name()) || ServerTime() < nextRiskyActionTime() ||
        Entity::ClosestDistance(*this, *other) > interactionRange)
        return;
    other->setGuildInviteFrom(Owner().Name());
    setNextRiskyActionTime(ServerTime() + guildInviteWaitSeconds);
    Logs::Info(Loggable(Owner().Name()) + " invited " + Loggable(other->Owner().Name()) + " to guild");
}

void Player::CmdGuildInviteAccept() {
    Player* inviter = guildInviteFrom().empty() ? nullptr : FindOnline(guildInviteFrom());
    IGuildStore* store = nullptr;
    if (guildName().empty() && inviter && inviter != this && Guilds::InGuild(*inviter) &&
        inviter->guild.CanInvite(inviter->Owner().Name(), Owner().Name()) &&
        inviter->guild.GetMemberIndex(Owner().Name()) == -1 && (store = Store()) &&
        store->AddMember(inviter->guildName(), Owner().Name(), GuildRank::Member)) {
        Guild joined = inviter->guild;
        joined.AddMember(Owner().Name(), level(), GuildRank::Member);
        Guilds::Broadcast(inviter->guildName(), joined, this);
        Logs::Info(Loggable(inviter->Owner().Name()) + " added " + Loggable(Owner().Name()) +
                   " to guild: " + Loggable(guildName()));
    }
    setGuildInviteFrom("");
}

void Player::CmdGuildInviteDecline() { setGuildInviteFrom(""); }

void Player::CmdGuildKick(std::string memberName) {
    if (!Guilds::InGuild(*this) || !guild.CanKick(Owner().Name(), memberName)) return;
    const std::string name = guildName();
    Player* kicked = PresentMember(name, memberName);
    IGuildStore* store = Store();
    if (!store || !store->RemoveMember(name, memberName)) return;
    Guild rest = guild;
    rest.RemoveMember(memberName);
    Guilds::Broadcast(name, rest);
    if (kicked) Guilds::ClearGuild(*kicked);
    Logs::Info(Loggable(Owner().Name()) + " kicked " + Loggable(memberName) + " from guild: " + Loggable(name));
}

void Player::CmdGuildPromote(std::string memberName) {
    if (Guilds::InGuild(*this) && guild.CanPromote(Owner().Name(), memberName))
        ChangeGuildRank(*this, memberName, &Guild::PromoteMember, " promoted ");
}

void Player::CmdGuildDemote(std::string memberName) {
    if (Guilds::InGuild(*this) && guild.CanDemote(Owner().Name(), memberName))
        ChangeGuildRank(*this, memberName, &Guild::DemoteMember, " demoted ");
}

void Player::CmdSetGuildNotice(std::string notice) {
    if (!Guilds::InGuild(*this) || !guild.CanNotify(Owner().Name()) ||
        Utf16Units(notice) > static_cast<std::size_t>(Guild::NoticeMaxLength) || ServerTime() < nextRiskyActionTime())
        return;
    IGuildStore* store = Store();
    if (!store || !store->SaveNotice(guildName(), notice)) return;
    Guild changed = guild;
    changed.notice = notice;
    setNextRiskyActionTime(ServerTime() + Guild::NoticeWaitSeconds);
    Guilds::Broadcast(guildName(), changed);
    Logs::Info(Loggable(Owner().Name()) + " changed guild notice to: " + Loggable(notice));
}

void Player::CmdLeaveGuild() {
    if (!Guilds::InGuild(*this) || !guild.CanLeave(Owner().Name())) return;
    const std::string name = guildName();
    IGuildStore* store = Store();
    if (!store || !store->RemoveMember(name, Owner().Name())) return;
    Guild rest = guild;
    rest.RemoveMember(Owner().Name());
    Guilds::ClearGuild(*this);
    Guilds::Broadcast(name, rest);
}

void Player::CmdTerminateGuild() {
    if (!Guilds::InGuild(*this) || !GuildManagerNear(*this) || !guild.CanTerminate(Owner().Name())) return;
    IGuildStore* store = Store();
    if (!store || !store->RemoveGuild(guildName())) return;
    Guilds::ClearGuild(*this);
}

void Player::TargetGuildSync(Connection*, Guild synced) { guild = std::move(synced); }

void Player::SetGuildOnline(bool online) { Guilds::SetGuildOnline(*this, online); }

}  // namespace zarvo
