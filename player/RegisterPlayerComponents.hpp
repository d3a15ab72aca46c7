#pragma once
// Registers the Player component type with its scene fields (those the player templates
// set), the player's methods called by name (timers, hooks), and the map portals.
namespace zarvo {

void RegisterPlayerComponents();
// The map portals alone (TeleportPortal, transportManager) with the fields the map scenes
// set; part of RegisterPlayerComponents.
void RegisterPortalComponents();

}  // namespace zarvo
