#pragma once
// Registers the component types of the client's presentation (camera, sprites, animator,
// tilemaps, texts, audio sources, canvases and widgets) under their scene names.
namespace engine {

void RegisterClientComponents();

}  // namespace engine
