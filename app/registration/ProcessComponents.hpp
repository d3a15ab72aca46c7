#pragma once
// Every component type and service the one executable registers before it loads a scene,
// whatever its role: the server's types (zones' RegisterServerComponents), then the
// presentation's, the screens' and the in-game interface's with their client services.
// A map scene holds its interface too, so a map server needs them all to read it. Called
// once by the entry point, and by the benchmarks that run a map in their own process.
namespace zarvo {

void RegisterProcessComponents();

}  // namespace zarvo
