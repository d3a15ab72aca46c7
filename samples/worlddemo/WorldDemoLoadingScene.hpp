#pragma once
// The world demo's loading scene script: at the first frame it fetches the client's pending
// zone access from the master (102) and hands it to the scene's room connector, which loads
// the zone's scene and connects to its server. Without a master connection, or when the
// master has no access ("Teleport request failed. Reason: ..." is logged as a warning), it
// loads FailureScene. Without FailureScene it logs "Failure scene is not set" and each of
// those failures leaves the client in this scene. Main loop only.
#include <memory>

#include "framework/hub/SceneField.hpp"
#include "screens/kit/ScreenWindow.hpp"

namespace zarvo::worlddemo {

class WorldDemoLoadingScene : public ScreenWindow {
public:
    SceneField FailureScene;

protected:
    void Start() override;

private:
    void Fail();
};

}  // namespace zarvo::worlddemo
