#include "ui/RegisterUiComponents.hpp"

#include "engine/reflect/ComponentRegistry.hpp"
#include "engine/reflect/MethodRegistry.hpp"
#include "engine/widgets/Button.hpp"
#include "engine/widgets/Label.hpp"
#include "player/PlayerServices.hpp"
#include "ui/kit/ClientPlayerUi.hpp"
#include "ui/kit/UIPopup.hpp"
#include "ui/kit/UIPopupDialog.hpp"

namespace zarvo {

void RegisterUiComponents() {
    engine::ComponentRegistry::Register<UIPopup>("UIPopup")
        .Field("panel", &UIPopup::panel)
        .Field("messageText", &UIPopup::messageText)
        .Field("closeButton", &UIPopup::closeButton);
    engine::ComponentRegistry::Register<UIPopupDialog>("UIPopupDialog")
        .Field("panel", &UIPopupDialog::panel)
        .Field("messageText", &UIPopupDialog::messageText)
        .Field("okButton", &UIPopupDialog::okButton)
        .Field("cancelButton", &UIPopupDialog::cancelButton);
    engine::MethodRegistry::Register<UIPopupDialog>().Method("onOkButton", &UIPopupDialog::onOkButton);
}

void InstallUi() {
    static ClientPlayerUi ui;
    PlayerServices::Current().ui = &ui;
}

}  // namespace zarvo
