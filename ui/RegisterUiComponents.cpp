#include "ui/RegisterUiComponents.hpp"

#include "engine/reflect/ComponentRegistry.hpp"
#include "engine/reflect/MethodRegistry.hpp"
#include "engine/widgets/Button.hpp"
#include "engine/widgets/Label.hpp"
#include "framework/logging/Logs.hpp"
#include "player/PlayerServices.hpp"
#include "replication/LayerPlayerCommands.hpp"
#include "ui/kit/ClientPlayerUi.hpp"
#include "ui/kit/UIDragAndDropable.hpp"
#include "ui/kit/UIKeepInScreen.hpp"
#include "ui/kit/UIPopup.hpp"
#include "ui/kit/UIPopupDialog.hpp"
#include "ui/kit/UIShowToolTip.hpp"
#include "ui/kit/UITextCopyName.hpp"
#include "ui/kit/UIWindow.hpp"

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
    engine::ComponentRegistry::Register<UIDragAndDropable>("UIDragAndDropable")
        .Field<std::int32_t>("button",
                             [](UIDragAndDropable& d, std::int32_t b) {
                                 if (b >= 0 && b <= 2)
                                     d.button = b;
                                 else
                                     Logs::Warn("UIDragAndDropable button must be 0, 1 or 2; kept");
                             })
        .Field("dragImageTemplate", &UIDragAndDropable::dragImageTemplate)
        .Field("dragable", &UIDragAndDropable::dragable)
        .Field("dropable", &UIDragAndDropable::dropable);
    engine::ComponentRegistry::Register<UIShowToolTip>("UIShowToolTip")
        .Field("tooltipTemplate", &UIShowToolTip::tooltipTemplate)
        .Field("text", &UIShowToolTip::text);
    engine::MethodRegistry::Register<UIShowToolTip>().Method("CreateToolTip", &UIShowToolTip::CreateToolTip);
    engine::ComponentRegistry::Register<UIWindow>("UIWindow")
        .Field<std::int32_t>("onClose",
                             [](UIWindow& w, std::int32_t o) {
                                 if (o >= 0 && o <= 2)
                                     w.onClose = UIWindow::CloseOption(o);
                                 else
                                     Logs::Warn("UIWindow onClose must be 0, 1 or 2; kept");
                             })
        .Field("movable", &UIWindow::movable)
        .Field("window", &UIWindow::window)
        .Field("closeButton", &UIWindow::closeButton);
    engine::MethodRegistry::Register<UIWindow>().Method("OnClose", &UIWindow::OnClose);
    engine::ComponentRegistry::Register<UIKeepInScreen>("UIKeepInScreen");
    engine::ComponentRegistry::Register<UITextCopyName>("UITextCopyName").Field("source", &UITextCopyName::source);
}

void InstallUi() {
    static ClientPlayerUi ui;
    static LayerPlayerCommands commands;
    PlayerServices::Current().ui = &ui;
    PlayerServices::Current().commands = &commands;
}

}  // namespace zarvo
