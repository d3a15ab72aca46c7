/*
 * Makes the title scene's components known to the engine's reflection by type, settable fields and
 * named method.
 */
#include "ui/title/RegisterTitleComponents.hpp"

#include "engine/reflect/FieldTable.hpp"
#include "engine/reflect/MethodRegistry.hpp"
#include "engine/widgets/Button.hpp"
#include "engine/widgets/Label.hpp"
#include "ui/kit/UIPopup.hpp"
#include "ui/title/VersionCheck.hpp"

namespace zarvo {

void RegisterTitleComponents() {
    ZARVO_COMPONENT(VersionCheck, txtVersion, okButton, retryButton, popup, versionAddress, storeAddress, retryMessage,
                    nextScene, connectDelay);
    // VersionCheck passes this same text to Invoke for its delayed scene load, so the name must
    // stay equal in both places.
    engine::MethodRegistry::Register<VersionCheck>().Method("StartConnect", &VersionCheck::StartConnect);
    ZARVO_COMPONENT(UITitle, nextScene);
    engine::MethodRegistry::Register<UITitle>().Method("StartConnect", &UITitle::StartConnect);
    ZARVO_COMPONENT(EngineVersionCheck, recommended, download);
}

}  // namespace zarvo
