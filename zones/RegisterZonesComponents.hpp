#pragma once
// Registers the scene component types of the zones layer (database factory, the game's
// master modules, map servers) with the engine's component registry. Called once by the
// entry point, after the world's.
namespace zarvo {

void RegisterZonesComponents();

}  // namespace zarvo
