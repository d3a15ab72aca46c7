#include "screens/RegisterScreensComponents.hpp"

#include "engine/reflect/ComponentRegistry.hpp"
#include "engine/widgets/Button.hpp"
#include "engine/widgets/InputField.hpp"
#include "engine/widgets/Label.hpp"
#include "engine/widgets/WidgetCopy.hpp"
#include "engine/widgets/Dropdown.hpp"
#include "engine/widgets/Image.hpp"
#include "engine/widgets/Toggle.hpp"
#include "screens/account/AuthUiController.hpp"
#include "screens/account/EmailConfirmUi.hpp"
#include "screens/account/LoginUi.hpp"
#include "screens/account/PasswordResetUi.hpp"
#include "screens/account/QuickAuthUi.hpp"
#include "screens/account/RegisterUi.hpp"
#include "screens/characters/UICharacterSelection.hpp"
#include "screens/kit/DialogBoxUi.hpp"
#include "screens/kit/Draggable.hpp"
#include "screens/kit/KelUi.hpp"
#include "screens/kit/LoadingUi.hpp"
#include "screens/status/ClientConnectionStatusUi.hpp"
#include "screens/status/KelHud.hpp"
#include "ui/kit/UIPopup.hpp"
#include "ui/kit/UIPopupDialog.hpp"

namespace zarvo {
namespace {

using engine::ComponentRegistry;
using Remap = engine::WidgetCopy::Remap;

void RegisterKit() {
    ComponentRegistry::Register<KelUi>("KelUi")
        .Field("DialogBox", &KelUi::DialogBox)
        .Field("Loading", &KelUi::Loading)
        .Field("ConnectionStatus", &KelUi::ConnectionStatus)
        .Field("LobbyUi", &KelUi::LobbyUi);
    ComponentRegistry::Register<KelUiDestroyer>("KelUiDestroyer");
    ComponentRegistry::Register<DialogBoxUi>("DialogBoxUi")
        .Field("Button1", &DialogBoxUi::Button1)
        .Field("Button2", &DialogBoxUi::Button2)
        .Field("Button3", &DialogBoxUi::Button3)
        .Field("Input", &DialogBoxUi::Input)
        .Field("Text", &DialogBoxUi::Text);
    ComponentRegistry::Register<LoadingUi>("LoadingUi")
        .Field("DefaultLoadingMessage", &LoadingUi::DefaultLoadingMessage)
        .Field("ItemsGroup", &LoadingUi::ItemsGroup)
        .Field("LoadingItemPrefab", &LoadingUi::LoadingItemPrefab)
        .Field("RotatingImage", &LoadingUi::RotatingImage);
    ComponentRegistry::Register<LoadingUiItem>("LoadingUiItem").Field("Message", &LoadingUiItem::Message);
    ComponentRegistry::Register<RotatingImageUi>("RotatingImageUi")
        .Field("RotatingImage", &RotatingImageUi::RotatingImage)
        .Field("Speed", &RotatingImageUi::Speed);
    ComponentRegistry::Register<Draggable>("Draggable").Field("DraggedOpacity", &Draggable::DraggedOpacity);

    engine::WidgetCopy::Register<LoadingUiItem>([](const LoadingUiItem& from, LoadingUiItem& to, const Remap& remap) {
        to.Id = from.Id;
        to.Message = remap(from.Message);
    });
}

void RegisterAccount() {
    ComponentRegistry::Register<LoginUi>("LoginUi")
        .Field("ErrorText", &LoginUi::ErrorText)
        .Field("LoginButton", &LoginUi::LoginButton)
        .Field("Password", &LoginUi::Password)
        .Field("Remember", &LoginUi::Remember)
        .Field("Username", &LoginUi::Username)
        .Field("PasswordResetWindow", &LoginUi::PasswordResetWindow)
        .Field("PasswordForgotButton", &LoginUi::PasswordForgotButton);
    ComponentRegistry::Register<QuickAuthUi>("QuickAuthUi")
        .Field("LoginWindow", &QuickAuthUi::LoginWindow)
        .Field("RegisterWindow", &QuickAuthUi::RegisterWindow)
        .Field("DeactivateOnLogIn", &QuickAuthUi::DeactivateOnLogIn)
        .Field("LoginButton", &QuickAuthUi::LoginButton)
        .Field("RegisterButton", &QuickAuthUi::RegisterButton)
        .Field("GuestButton", &QuickAuthUi::GuestButton);
    ComponentRegistry::Register<AuthUiController>("AuthUiController")
        .Field("QuickAuthUi", &AuthUiController::QuickAuth)
        .Field("LoginWindow", &AuthUiController::LoginWindow)
        .Field("RegisterWindow", &AuthUiController::RegisterWindow)
        .Field("PasswordResetWindow", &AuthUiController::PasswordResetWindow)
        .Field("EmailConfirmationWindow", &AuthUiController::EmailConfirmationWindow)
        .Field("EnableObjectsOnLogIn", &AuthUiController::EnableObjectsOnLogIn)
        .Field("DisableObjectsOnLogout", &AuthUiController::DisableObjectsOnLogout);
    ComponentRegistry::Register<RegisterUi>("RegisterUi")
        .Field("Email", &RegisterUi::Email)
        .Field("ErrorText", &RegisterUi::ErrorText)
        .Field("GuestNotice", &RegisterUi::GuestNotice)
        .Field("RegisterButton", &RegisterUi::RegisterButton)
        .Field("Password", &RegisterUi::Password)
        .Field("RepeatPassword", &RegisterUi::RepeatPassword)
        .Field("Username", &RegisterUi::Username)
        .Field("uiPopup", &RegisterUi::uiPopup);
    ComponentRegistry::Register<PasswordResetUi>("PasswordResetUi")
        .Field("Email", &PasswordResetUi::Email)
        .Field("ResetCode", &PasswordResetUi::ResetCode)
        .Field("Password", &PasswordResetUi::Password)
        .Field("PasswordRepeat", &PasswordResetUi::PasswordRepeat)
        .Field("SendCodeButton", &PasswordResetUi::SendCodeButton)
        .Field("ResetButton", &PasswordResetUi::ResetButton);
    ComponentRegistry::Register<EmailConfirmUi>("EmailConfirmUi")
        .Field("ResendButton", &EmailConfirmUi::ResendButton)
        .Field("ConfirmButton", &EmailConfirmUi::ConfirmButton)
        .Field("Code", &EmailConfirmUi::Code);
}

void RegisterCharacters() {
    ComponentRegistry::Register<UICharacterSelectionSlot>("UICharacterSelectionSlot")
        .Field("nameText", &UICharacterSelectionSlot::nameText)
        .Field("image", &UICharacterSelectionSlot::image)
        .Field("selectButton", &UICharacterSelectionSlot::selectButton)
        .Field("deleteButton", &UICharacterSelectionSlot::deleteButton);
    ComponentRegistry::Register<UICharacterSelection_AddOn>("UICharacterSelection_AddOn")
        .Field("uiCharacterCreation", &UICharacterSelection_AddOn::uiCharacterCreation)
        .Field("panel", &UICharacterSelection_AddOn::panel)
        .Field("slotTemplate", &UICharacterSelection_AddOn::slotTemplate)
        .Field("content", &UICharacterSelection_AddOn::content)
        .Field("createButton", &UICharacterSelection_AddOn::createButton)
        .Field("quitButton", &UICharacterSelection_AddOn::quitButton)
        .Field("confirmDialog", &UICharacterSelection_AddOn::confirmDialog)
        .Field("deleteQuestion", &UICharacterSelection_AddOn::deleteQuestion);
    ComponentRegistry::Register<UICharacterCreation_AddOn>("UICharacterCreation_AddOn")
        .Field("panel", &UICharacterCreation_AddOn::panel)
        .Field("nameInput", &UICharacterCreation_AddOn::nameInput)
        .Field("classDropdown", &UICharacterCreation_AddOn::classDropdown)
        .Field("createButton", &UICharacterCreation_AddOn::createButton)
        .Field("cancelButton", &UICharacterCreation_AddOn::cancelButton)
        .Field("uiPopup", &UICharacterCreation_AddOn::uiPopup);
}

void RegisterStatus() {
    ComponentRegistry::Register<ClientConnectionStatusUi>("ClientConnectionStatusUi")
        .Field("Image", &ClientConnectionStatusUi::Image)
        .Field("Text", &ClientConnectionStatusUi::Text)
        .Field("ChangeTextColor", &ClientConnectionStatusUi::ChangeTextColor);
    ComponentRegistry::Register<KelHud>("KelHud")
        .Field("MasterRunning", &KelHud::MasterRunning)
        .Field("Spawners", &KelHud::Spawners)
        .Field("Rooms", &KelHud::Rooms)
        .Field("MasterConnection", &KelHud::MasterConnection)
        .Field("Disclaimer", &KelHud::Disclaimer)
        .Field("ConnectionStatusText", &KelHud::ConnectionStatusText)
        .Field("ConnectionPermissionsText", &KelHud::ConnectionPermissionsText)
        .Field("SpawnersText", &KelHud::SpawnersText)
        .Field("RoomsText", &KelHud::RoomsText)
        .Field("VersionText", &KelHud::VersionText)
        .Field("ToggleButton", &KelHud::ToggleButton)
        .Field("EditorOnly", &KelHud::EditorOnly);
}

}  // namespace

void RegisterScreensComponents() {
    RegisterStatus();
    RegisterKit();
    RegisterAccount();
    RegisterCharacters();
}

}  // namespace zarvo
