#pragma once
// The client's helpers around input and the local player: the local player lookup, the
// NPC the player may talk to, key tests over a list of keys, the universal zoom (wheel or pinch) and whether the
// pointer is over the interface. Main loop only.
#include <functional>
#include <initializer_list>

#include "engine/input/Input.hpp"

namespace zarvo {

class Npc;
class Player;

class ClientUtils {
public:
    // The player this client owns (the first present one that is the client's local player),
    // or none: no client running, not yet spawned, or gone.
    static Player* ClientLocalPlayer();
    // Replaces the lookup (tests, tools that play without a network); none restores it.
    static void SetLocalPlayerLookup(std::function<Player*()> lookup);
    // The player's target when it is an NPC whose collider lies within the player's
    // interaction range of the player's collider (Entity::ClosestDistance), else none. The
    // NPC panels stay open only while there is one.
    static Npc* NearNpc(Player& player);

    static bool AnyKeyDown(std::initializer_list<engine::Key> keys);
    static bool AnyKeyUp(std::initializer_list<engine::Key> keys);
    static bool AnyKeyPressed(std::initializer_list<engine::Key> keys);

    // -1, 0 or 1: the sign of this frame's wheel movement (away from the user positive).
    static int GetAxisRawScrollUniversal();
    // With exactly two touches, the change of their distance in this frame; 0 otherwise.
    static float GetPinch();
    // The wheel's sign while the pointer is a mouse (no touches down), else the pinch.
    static float GetZoomUniversal();
    // True when the mouse pointer or any current touch is over an interface widget.
    static bool IsCursorOverUserInterface();

    ClientUtils() = delete;
};

}  // namespace zarvo
