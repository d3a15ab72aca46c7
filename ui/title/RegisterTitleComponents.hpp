#pragma once

namespace zarvo {

// The title scene's component types: VersionCheck, UITitle, EngineVersionCheck.
void RegisterTitleComponents();

}  // namespace zarvo
