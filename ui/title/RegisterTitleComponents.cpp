#include "ui/title/RegisterTitleComponents.hpp"

#include "engine/reflect/ComponentRegistry.hpp"
#include "engine/reflect/MethodRegistry.hpp"
#include "engine/widgets/Button.hpp"
#include "engine/widgets/Label.hpp"
#include "ui/kit/UIPopup.hpp"
#include "ui/title/VersionCheck.hpp"

namespace zarvo {

void RegisterTitleComponents() {
    engine::ComponentRegistry::Register<VersionCheck>("VersionCheck")
        .Field("txtVersion", &VersionCheck::txtVersion)
        .Field("okButton", &VersionCheck::okButton)
        .Field("retryButton", &VersionCheck::retryButton)
        .Field("popup", &VersionCheck::popup)
        .Field("versionAddress", &VersionCheck::versionAddress)
        .Field("storeAddress", &VersionCheck::storeAddress)
        .Field("retryMessage", &VersionCheck::retryMessage)
        .Field("nextScene", &VersionCheck::nextScene)
        .Field("connectDelay", &VersionCheck::connectDelay);
    engine::MethodRegistry::Register<VersionCheck>().Method("StartConnect", &VersionCheck::StartConnect);
    engine::ComponentRegistry::Register<UITitle>("UITitle").Field("nextScene", &UITitle::nextScene);
    engine::MethodRegistry::Register<UITitle>().Method("StartConnect", &UITitle::StartConnect);
    engine::ComponentRegistry::Register<EngineVersionCheck>("EngineVersionCheck")
        .Field("recommended", &EngineVersionCheck::recommended)
        .Field("download", &EngineVersionCheck::download);
}

}  // namespace zarvo
