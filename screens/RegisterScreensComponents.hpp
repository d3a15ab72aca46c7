#pragma once
// Registers the component types of the account screens, the window kit and the character
// screens, with the fields a scene may set, and the copiers of their row components.

namespace zarvo {

void RegisterScreensComponents();

}  // namespace zarvo
