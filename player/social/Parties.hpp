#pragma once
// The server side of parties beside the party commands: a party is no object of its own;
// each present member holds a copy (`Player::party`) that every change replaces for all
// present members, each told through TargetPartySync. The first member leads. Parties live
// on one map server only and are never stored. Bodies in PlayerParty.cpp. Main loop only.
#include <string_view>

#include "world/social/Party.hpp"

namespace zarvo {

class Player;

class Parties {
public:
    // The member list exists and is not empty.
    static bool InParty(const Player& player);
    // The player is in a party and is its first member.
    static bool IsLeader(const Player& player);
    // Every present member gets `party` as its copy and a TargetPartySync.
    static void Broadcast(const Party& party);
    // No notice, no members, every flag off; the player's client is told.
    static void ClearParty(Player& player);
    // The server destroys a player object (disconnect, map change): a leader's party is
    // dismissed, any other member leaves it.
    static void OnDestroyed(Player& player);

    Parties() = delete;
};

}  // namespace zarvo
