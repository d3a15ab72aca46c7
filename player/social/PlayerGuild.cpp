// Guild actions on the map server: founding at a guild-manager NPC, invitations, kick,
// promotion, demotion, the notice, leaving and dissolving. The rank rules live in Guild;
// this applies them to the present players and stores the guild row and notice, every
// change of membership at once (the master's guild chat channels read it), and the ranks of
// members who are not here (present members' saves store their own). The store writes off
// the main loop; a change reaches the players once its write is stored.
#include <cstdio>
#include <deque>
#include <functional>
#include <string>
#include <utility>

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

// The player of that object, unless it went meanwhile.
Player* Alive(std::uint64_t id) {
    auto* player = dynamic_cast<Player*>(Entity::FindByInstanceId(id));
    return player && !player->Owner().IsDestroyed() ? player : nullptr;
}

// The guild as its present members hold it now; `before` (the copy a command started from)
// when none of them is here any more.
Guild CurrentCopy(const std::string& guildName, const Guild& before) {
    for (const auto& [name, player] : Player::onlinePlayers())
        if (player->guildName() == guildName && Guilds::InGuild(*player)) return player->guild;
    return before;
}

// Guild commands run one at a time, in the order they arrive. One whose write is under way
// holds the later ones until the store's answer (a few milliseconds off the main loop), so
// each command sees the guilds as the commands before it left them: a second founding, a
// join beyond what the guild allows or a rank change built on a stale copy cannot slip in
// while a write is out. A command is told the player's state only once its write is
// stored, so what its clients see (the guild chat channel among it) follows the rows.
class GuildCommands {
public:
    using Command = std::function<void(Player&)>;
    using Ask = std::function<void(IGuildStore&, IGuildStore::Done)>;

    // Runs `command` for the player of object `id` now, or after the writes before it;
    // dropped when the player went meanwhile.
    void Run(std::uint64_t id, Command command) {
        waiting_.emplace_back(id, std::move(command));
        Next();
    }
    // Within a command: asks the store and runs `then` with its answer before any later
    // command. Without a store (logged), `then` gets false at once.
    void Write(const Ask& ask, std::function<void(bool)> then) {
        IGuildStore* store = Store();
        if (!store) return then(false);
        writing_ = true;
        ask(*store, [this, then = std::move(then)](bool written) {
            writing_ = false;
            then(written);
            Next();
        });
    }

private:
    void Next() {
        while (!writing_ && !waiting_.empty() && !running_) {
            auto [id, command] = std::move(waiting_.front());
            waiting_.pop_front();
            if (Player* p = Alive(id)) {
                running_ = true;
                command(*p);
                running_ = false;
            }
        }
    }

    std::deque<std::pair<std::uint64_t, Command>> waiting_;
    bool writing_ = false;
    bool running_ = false;
};

GuildCommands& Commands() {
    static GuildCommands commands;
    return commands;
}

// A rank change of a member: the present ones are saved with their character; an absent
// one's row is written first. A promotion or demotion allowed by the rules reaches every
// present member's copy once stored.
void ChangeGuildRank(Player& by, const std::string& member, void (Guild::*change)(std::string_view), const char* verb) {
    const std::string guildName = by.guildName();
    const std::string who = by.Owner().Name();
    const Guild before = by.guild;
    const auto done = [guildName, who, before, member, change, verb](bool stored) {
        if (!stored) return;
        Guild changed = CurrentCopy(guildName, before);
        (changed.*change)(member);
        Guilds::Broadcast(guildName, changed);
        Logs::Info(Loggable(who) + verb + Loggable(member) + " in guild: " + Loggable(guildName));
    };
    if (PresentMember(guildName, member)) return done(true);
    Guild changed = before;
    (changed.*change)(member);
    const std::int32_t i = changed.GetMemberIndex(member);
    if (i < 0) return;
    const GuildRank rank = (*changed.members)[std::size_t(i)].rank;
    Commands().Write([&](IGuildStore& store, IGuildStore::Done d) { store.SetMemberRank(guildName, member, rank, std::move(d)); },
                     done);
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
    Commands().Run(Owner().InstanceId(), [newGuildName](Player& p) {
        if (p.health() <= 0 || !GuildManagerNear(p) || Guilds::InGuild(p) || p.gold() < Guild::CreationPrice ||
            !Store())
            return;
        const std::string name = Guild::TrimName(newGuildName);
        if (!Guild::IsValidGuildName(name) || Guild::IsReservedName(name)) return InfoLine(p, kNameInvalid);
        // The fee is paid now, so that every save from here on holds it; a refusal hands it back.
        p.setGold(p.gold() - Guild::CreationPrice);
        const std::uint64_t id = p.Owner().InstanceId();
        const std::string founder = p.Owner().Name();
        const std::int32_t level = p.level();
        Commands().Write(
            [&](IGuildStore& store, IGuildStore::Done d) { store.CreateGuild(name, founder, std::move(d)); },
            [id, name, founder, level](bool created) {
                Player* founderHere = Alive(id);
                if (!created) {
                    if (founderHere) {
                        founderHere->setGold(founderHere->gold() + Guild::CreationPrice);
                        InfoLine(*founderHere, kNameInvalid);
                    } else {
                        // Gone meanwhile, saved with the fee paid: the row gets it back.
                        Commands().Write([&](IGuildStore& store,
                                             IGuildStore::Done d) { store.ReturnGold(founder, Guild::CreationPrice, d); },
                                         [](bool) {});
                    }
                    return;
                }
                Guild founded;
                founded.AddMember(founder, level, GuildRank::Master);
                if (founderHere) Guilds::Broadcast(name, founded, founderHere);
                Logs::Info(Loggable(founder) + " created guild: " + Loggable(name));
            });
    });
}

void Player::CmdGuildInviteTarget() {
    Commands().Run(Owner().InstanceId(), [](Player& p) {
        auto* other = dynamic_cast<Player*>(p.target());
        if (!other || other == &p || !Guilds::InGuild(p) || !other->guildName().empty() ||
            !p.guild.CanInvite(p.Owner().Name(), other->Owner().Name()) || ServerTime() < p.nextRiskyActionTime() ||
            Entity::ClosestDistance(p, *other) > p.interactionRange)
            return;
        other->setGuildInviteFrom(p.Owner().Name());
        p.setNextRiskyActionTime(ServerTime() + p.guildInviteWaitSeconds);
        Logs::Info(Loggable(p.Owner().Name()) + " invited " + Loggable(other->Owner().Name()) + " to guild");
    });
}

void Player::CmdGuildInviteAccept() {
    Commands().Run(Owner().InstanceId(), [](Player& p) {
        Player* inviter = p.guildInviteFrom().empty() ? nullptr : FindOnline(p.guildInviteFrom());
        p.setGuildInviteFrom("");
        if (!p.guildName().empty() || !inviter || inviter == &p || !Guilds::InGuild(*inviter) ||
            !inviter->guild.CanInvite(inviter->Owner().Name(), p.Owner().Name()) ||
            inviter->guild.GetMemberIndex(p.Owner().Name()) != -1 || !Store())
            return;
        const std::string guildName = inviter->guildName();
        const std::string by = inviter->Owner().Name();
        const std::string joiner = p.Owner().Name();
        const Guild before = inviter->guild;
        const std::int32_t level = p.level();
        const std::uint64_t id = p.Owner().InstanceId();
        Commands().Write(
            [&](IGuildStore& store, IGuildStore::Done d) {
                store.AddMember(guildName, joiner, GuildRank::Member, std::move(d));
            },
            [guildName, by, joiner, before, level, id](bool added) {
                if (!added) return;
                Player* joining = Alive(id);
                Guild joined = CurrentCopy(guildName, before);
                joined.AddMember(joiner, level, GuildRank::Member);
                if (!joining) joined.SetOnline(joiner, false);
                Guilds::Broadcast(guildName, joined, joining);
                Logs::Info(Loggable(by) + " added " + Loggable(joiner) + " to guild: " + Loggable(guildName));
            });
    });
}

void Player::CmdGuildInviteDecline() {
    Commands().Run(Owner().InstanceId(), [](Player& p) { p.setGuildInviteFrom(""); });
}

void Player::CmdGuildKick(std::string memberName) {
    Commands().Run(Owner().InstanceId(), [memberName](Player& p) {
        if (!Guilds::InGuild(p) || !p.guild.CanKick(p.Owner().Name(), memberName)) return;
        const std::string guildName = p.guildName();
        const std::string by = p.Owner().Name();
        const Guild before = p.guild;
        Commands().Write(
            [&](IGuildStore& store, IGuildStore::Done d) { store.RemoveMember(guildName, memberName, std::move(d)); },
            [guildName, by, before, memberName](bool removed) {
                if (!removed) return;
                Guild rest = CurrentCopy(guildName, before);
                rest.RemoveMember(memberName);
                Player* kicked = PresentMember(guildName, memberName);
                if (kicked) Guilds::ClearGuild(*kicked);
                Guilds::Broadcast(guildName, rest);
                Logs::Info(Loggable(by) + " kicked " + Loggable(memberName) + " from guild: " + Loggable(guildName));
            });
    });
}

void Player::CmdGuildPromote(std::string memberName) {
    Commands().Run(Owner().InstanceId(), [memberName](Player& p) {
        if (Guilds::InGuild(p) && p.guild.CanPromote(p.Owner().Name(), memberName))
            ChangeGuildRank(p, memberName, &Guild::PromoteMember, " promoted ");
    });
}

void Player::CmdGuildDemote(std::string memberName) {
    Commands().Run(Owner().InstanceId(), [memberName](Player& p) {
        if (Guilds::InGuild(p) && p.guild.CanDemote(p.Owner().Name(), memberName))
            ChangeGuildRank(p, memberName, &Guild::DemoteMember, " demoted ");
    });
}

void Player::CmdSetGuildNotice(std::string notice) {
    Commands().Run(Owner().InstanceId(), [notice](Player& p) {
        if (!Guilds::InGuild(p) || !p.guild.CanNotify(p.Owner().Name()) ||
            Utf16Units(notice) > static_cast<std::size_t>(Guild::NoticeMaxLength) ||
            ServerTime() < p.nextRiskyActionTime())
            return;
        const std::string guildName = p.guildName();
        const std::string by = p.Owner().Name();
        const Guild before = p.guild;
        const std::uint64_t id = p.Owner().InstanceId();
        Commands().Write(
            [&](IGuildStore& store, IGuildStore::Done d) { store.SaveNotice(guildName, notice, std::move(d)); },
            [guildName, by, before, notice, id](bool saved) {
                if (!saved) return;
                if (Player* author = Alive(id)) author->setNextRiskyActionTime(ServerTime() + Guild::NoticeWaitSeconds);
                Guild changed = CurrentCopy(guildName, before);
                changed.notice = notice;
                Guilds::Broadcast(guildName, changed);
                Logs::Info(Loggable(by) + " changed guild notice to: " + Loggable(notice));
            });
    });
}

void Player::CmdLeaveGuild() {
    Commands().Run(Owner().InstanceId(), [](Player& p) {
        if (!Guilds::InGuild(p) || !p.guild.CanLeave(p.Owner().Name())) return;
        const std::string guildName = p.guildName();
        const std::string leaver = p.Owner().Name();
        const Guild before = p.guild;
        const std::uint64_t id = p.Owner().InstanceId();
        Commands().Write(
            [&](IGuildStore& store, IGuildStore::Done d) { store.RemoveMember(guildName, leaver, std::move(d)); },
            [guildName, leaver, before, id](bool removed) {
                if (!removed) return;
                Guild rest = CurrentCopy(guildName, before);
                rest.RemoveMember(leaver);
                if (Player* leaving = Alive(id)) Guilds::ClearGuild(*leaving);
                Guilds::Broadcast(guildName, rest);
            });
    });
}

void Player::CmdTerminateGuild() {
    Commands().Run(Owner().InstanceId(), [](Player& p) {
        if (!Guilds::InGuild(p) || !GuildManagerNear(p) || !p.guild.CanTerminate(p.Owner().Name())) return;
        const std::string guildName = p.guildName();
        const std::uint64_t id = p.Owner().InstanceId();
        Commands().Write([&](IGuildStore& store, IGuildStore::Done d) { store.RemoveGuild(guildName, std::move(d)); },
                         [id](bool removed) {
                             if (Player* master = Alive(id); removed && master) Guilds::ClearGuild(*master);
                         });
    });
}

void Player::TargetGuildSync(Connection*, Guild synced) { guild = std::move(synced); }

void Player::SetGuildOnline(bool online) { Guilds::SetGuildOnline(*this, online); }

}  // namespace zarvo
