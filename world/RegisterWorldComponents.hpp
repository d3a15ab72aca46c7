#pragma once
// Registers the scene component types of the world model with the engine's component
// registry. Called once by the entry point, after the master's.
namespace zarvo {

void RegisterWorldComponents();

}  // namespace zarvo
