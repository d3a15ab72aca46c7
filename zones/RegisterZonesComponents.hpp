#pragma once
// Registers the scene component types of the zones layer (database factory, the game's
// master modules, map servers) with the engine's component registry. Called once by the
// entry point, after the world's.
namespace zarvo {

void RegisterZonesComponents();
// Every component type a server process plays its scenes with, in their order: the
// engine's, the framework's and the master's, the world's and its creatures', the
// player's, replication's and the zones'. The windowed client adds presentation's.
void RegisterServerComponents();

}  // namespace zarvo
