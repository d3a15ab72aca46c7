#pragma once
// Registers the scene component types of the master host and its modules with the
// engine's component registry. Called once by the entry point, after the framework's.
namespace zarvo {

void RegisterMasterComponents();

}  // namespace zarvo
