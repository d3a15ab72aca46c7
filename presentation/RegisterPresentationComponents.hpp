#pragma once
// The presentation's component types and methods called by name, and its start-up in a
// process with a window: drawing, sound, widgets.
namespace zarvo {

void RegisterPresentationComponents();
// Opens the window and the sound device and draws worn equipment, unless the process is
// headless.
void InstallPresentation();

}  // namespace zarvo
