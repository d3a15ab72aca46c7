#pragma once
// Registers the scene component types of the framework (messaging and client API) with
// the engine's component registry. Called once by the entry point, after the engine's own.
namespace zarvo {

void RegisterFrameworkComponents();

}  // namespace zarvo
