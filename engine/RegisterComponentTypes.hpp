#pragma once
// Registers the engine's own component types with the component registry. Each layer has
// one such function; the executable calls them all before it loads a scene.
namespace engine {

void RegisterComponentTypes();

}  // namespace engine
