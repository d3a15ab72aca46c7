#pragma once
// Registers the Player component type with its scene fields (those the player templates
// set) and the player's methods called by name (timers, hooks).
namespace zarvo {

void RegisterPlayerComponents();

}  // namespace zarvo
