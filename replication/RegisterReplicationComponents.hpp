#pragma once
// Registers the scene component types of the replication layer (and the multiplayer
// layer's plain start position) with the engine's component registry. Called once by the
// entry point, after the world's.
namespace zarvo {

void RegisterReplicationComponents();

}  // namespace zarvo
