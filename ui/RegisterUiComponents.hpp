#pragma once
// The in-game interface's component types and methods called by name, and its start-up in
// a client process: the player's view of the panels.
namespace zarvo {

void RegisterUiComponents();
// Installs the client's UI services (PlayerServices' ui).
void InstallUi();

}  // namespace zarvo
