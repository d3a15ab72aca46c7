// Party actions on the map server: invitations by name, founding and joining, kick, leave,
// dismiss and the share switches. Only the leader (the first member) kicks, dismisses and
// sets the switches; any member may invite while the party has room.
#include <string>
#include <utility>
#include <vector>

#include "framework/logging/Logs.hpp"
#include "player/Player.hpp"
#include "player/social/Parties.hpp"

namespace zarvo {
namespace {

float ServerTime() { return static_cast<float>(Entity::NetworkNow()); }

// The leaver needs its own clear at the end, because the shortened list sent to the others no
// longer names it.
void Leave(Player& player) {
    Party party = player.party;
    party.RemoveMember(player.Owner().Name());
    // A party of one is not kept: [A, B, C] without B is sent on as [A, C], while [A, B] without B
    // leaves only A, who is cleared too if online.
    if (party.members->size() > 1) {
        Parties::Broadcast(party);
    } else if (Player* last = party.members->empty() ? nullptr : Player::FindOnline(party.members->front())) {
        Parties::ClearParty(*last);
    }
    Parties::ClearParty(player);
}

void Dismiss(Party party) {  // a copy: clearing a member clears its own copy
    if (!party.members) return;
    for (const std::string& name : *party.members)
        if (Player* member = Player::FindOnline(name)) Parties::ClearParty(*member);
}

}  // namespace

// ---- server operations ----------------------------------------------------------------------

bool Parties::InParty(const Player& player) { return player.party.members && !player.party.members->empty(); }

bool Parties::IsLeader(const Player& player) {
    // InParty must come first, since reading the front of a missing or empty list is undefined.
    return InParty(player) && player.party.members->front() == player.Owner().Name();
}

// Each member holds its own copy of the party, so a change must reach all of them. Callers pass a
// local one, so the assignment cannot overwrite the list being walked.
void Parties::Broadcast(const Party& party) {
    if (!party.members) return;
    for (const std::string& name : *party.members) {
        if (Player* member = Player::FindOnline(name)) {
            member->party = party;
            member->SendTargetPartySync();
        }
    }
}

void Parties::ClearParty(Player& player) {
    player.party = Party{};
    player.SendTargetPartySync();
}

void Parties::OnDestroyed(Player& player) {
    // Members are found by name, so if the name now resolves to another object, this one's
    // destruction must leave the party alone.
    if (!WorldNetwork::IsServer() || !InParty(player) || Player::FindOnline(player.Owner().Name()) != &player) return;
    if (IsLeader(player)) {
        Logs::Info(player.Owner().Name() + " dismissed the party");
        Dismiss(player.party);
    } else {
        Logs::Info(player.Owner().Name() + " left the party");
        Leave(player);
    }
}

// ---- commands ---------------------------------------------------------------------------------

void Player::CmdPartyInvite(std::string otherName) {
    if (otherName == Owner().Name() || ServerTime() < nextRiskyActionTime()) return;
    Player* other = FindOnline(otherName);
    // An inviter without a party may invite too; the party itself is founded only on acceptance.
    if (!other || (Parties::InParty(*this) && !party.CanInvite(Owner().Name())) || Parties::InParty(*other)) return;
    other->setPartyInviteFrom(Owner().Name());
    setNextRiskyActionTime(ServerTime() + partyInviteWaitSeconds);
    Logs::Info(Owner().Name() + " invited " + otherName + " to party");
}

void Player::CmdPartyInviteAccept() {
    Player* inviter = partyInviteFrom().empty() ? nullptr : FindOnline(partyInviteFrom());
    // Both sides are tested again, as either may have joined a party or gone offline since the
    // invitation.
    if (!Parties::InParty(*this) && inviter && inviter != this) {
        if (Parties::InParty(*inviter)) {
            // The party may have filled up in the meantime; then nobody joins, and the invitation
            // is still used up below.
            if (inviter->party.CanInvite(inviter->Owner().Name())) {
                Party joined = inviter->party;
                joined.AddMember(Owner().Name());
                Parties::Broadcast(joined);
                Logs::Info(inviter->Owner().Name() + " added " + Owner().Name() + " to " + joined.Leader() +
                           "'s party");
            }
        } else {
            Party founded;
            // The inviter goes in first, because the first member is the leader.
            founded.AddMember(inviter->Owner().Name());
            founded.AddMember(Owner().Name());
            Parties::Broadcast(founded);
            Logs::Info(inviter->Owner().Name() + " formed a new party with " + Owner().Name());
        }
    }
    setPartyInviteFrom("");
}

void Player::CmdPartyInviteDecline() { setPartyInviteFrom(""); }

void Player::CmdPartyKick(std::int32_t memberIndex) {
    // Index 0 is the leader, so starting at 1 keeps leaders from kicking themselves; it also rules
    // out negative values before the cast to an unsigned type.
    if (!Parties::IsLeader(*this) || !party.members || memberIndex < 1 ||
        static_cast<std::size_t>(memberIndex) >= party.members->size())
        return;
    std::vector<std::string> members = *party.members;
    const std::string kicked = members[static_cast<std::size_t>(memberIndex)];
    members.erase(members.begin() + memberIndex);
    // Copying the party first keeps the share switches; only the member list is replaced.
    Party rest = party;
    rest.members = std::move(members);
    if (rest.members->size() > 1)
        Parties::Broadcast(rest);
    else
        Parties::ClearParty(*this);
    // The kicked player is no longer in the list, so Broadcast did not reach it.
    if (Player* member = FindOnline(kicked)) Parties::ClearParty(*member);
    Logs::Info(Owner().Name() + " kicked " + kicked + " from party");
}

void Player::CmdPartyLeave() {
    if (!Parties::InParty(*this) || Parties::IsLeader(*this)) return;
    Leave(*this);
    Logs::Info(Owner().Name() + " left the party");
}

void Player::CmdPartyDismiss() {
    if (!Parties::IsLeader(*this)) return;
    Dismiss(party);
    Logs::Info(Owner().Name() + " dismissed the party");
}

void Player::CmdPartySetExperienceShare(bool value) {
    if (!Parties::IsLeader(*this)) return;
    // Changes a copy and lets Broadcast write it back, this player included, so the online
    // members' copies stay equal.
    Party changed = party;
    changed.shareExperience = value;
    Parties::Broadcast(changed);
}

void Player::CmdPartySetGoldShare(bool value) {
    if (!Parties::IsLeader(*this)) return;
    Party changed = party;
    changed.shareGold = value;
    Parties::Broadcast(changed);
}

// Replaces the held party as a whole; nothing is merged.
void Player::TargetPartySync(Connection*, Party synced) { party = std::move(synced); }

void Player::LeavePartyOnDestroy() { Parties::OnDestroyed(*this); }

}  // namespace zarvo
