#pragma once
// Registers the creature, drop and effect component types with their scene fields, and
// their methods called by name (regeneration, timers, hooks).
namespace zarvo {

void RegisterCreatureComponents();

}  // namespace zarvo
