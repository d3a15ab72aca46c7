#pragma once

namespace zarvo {

// Registers the scene component types of rooms and spawners.
void RegisterRoomsComponents();

}  // namespace zarvo
