/*
 * Tells the component registry, type by type, which members can be set by name, so that screens
 * can be wired from data instead of code. RegisterScreensComponents runs five group functions,
 * each chaining Field calls that pair a text name with a member pointer. Two templates hold the
 * fields that parallel character screens have in common. Two groups do more than list fields: the
 * kit group adds a copier for loading rows, and the single-server group installs the hooks of
 * UILogin.
 */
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
#include "screens/single/UILogin.hpp"
#include "zones/single/NetworkManagerMMO.hpp"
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

// The fields the character screens of both paths share, declared once for each type.
template <class T>
ComponentRegistry::Builder<T> SelectionFields(const char* type) {
    // The members are named through T, so each type used here must declare all six under exactly
    // these names; a missing or renamed one fails to compile. The two types need no common base
    // class for this.
    auto builder = ComponentRegistry::Register<T>(type);
    builder.Field("uiCharacterCreation", &T::uiCharacterCreation)
        .Field("panel", &T::panel)
        .Field("slotTemplate", &T::slotTemplate)
        .Field("content", &T::content)
        .Field("createButton", &T::createButton)
        .Field("quitButton", &T::quitButton);
    // Returning the builder lets the caller chain the fields that only its own type has, such as
    // manager or confirmDialog.
    return builder;
}

// Works like SelectionFields for the creation screens: five common fields first, then the caller
// adds its own. A field added here appears on both creation types at once, so one that belongs to
// a single type goes in RegisterCharacters instead.
template <class T>
ComponentRegistry::Builder<T> CreationFields(const char* type) {
    auto builder = ComponentRegistry::Register<T>(type);
    builder.Field("panel", &T::panel)
        .Field("nameInput", &T::nameInput)
        .Field("classDropdown", &T::classDropdown)
        .Field("createButton", &T::createButton)
        .Field("cancelButton", &T::cancelButton);
    return builder;
}

// Covers the shared window parts. The text names are what data refers to, so renaming a C++ member
// is harmless as long as its string stays, while changing a string breaks the data that uses it.
void RegisterKit() {
    ComponentRegistry::Register<KelUi>("KelUi")
        .Field("DialogBox", &KelUi::DialogBox)
        .Field("Loading", &KelUi::Loading)
        .Field("ConnectionStatus", &KelUi::ConnectionStatus)
        .Field("LobbyUi", &KelUi::LobbyUi);
    // Has no fields to set; it is registered so that the type itself is known by name.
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
    // The row is a component type of its own, registered apart from LoadingUi, which only refers
    // to a row through LoadingItemPrefab.
    ComponentRegistry::Register<LoadingUiItem>("LoadingUiItem").Field("Message", &LoadingUiItem::Message);
    ComponentRegistry::Register<RotatingImageUi>("RotatingImageUi")
        .Field("RotatingImage", &RotatingImageUi::RotatingImage)
        .Field("Speed", &RotatingImageUi::Speed);
    ComponentRegistry::Register<Draggable>("Draggable").Field("DraggedOpacity", &Draggable::DraggedOpacity);

    // A copied row needs its values carried over by hand. A member added to LoadingUiItem has to
    // be added here as well, or copies will not receive it from this function.
    engine::WidgetCopy::Register<LoadingUiItem>([](const LoadingUiItem& from, LoadingUiItem& to, const Remap& remap) {
        // Id is plain data and is copied as it is. It is not among the registered fields above, so
        // this copier is the only place here that handles it.
        to.Id = from.Id;
        // Message refers to another widget, so it goes through remap instead of being assigned
        // directly; a direct assignment would leave the copy pointing at the source row's label.
        to.Message = remap(from.Message);
    });
}

void RegisterAccount() {
    // Most of these may stay unset, since LoginUi::Awake looks the missing parts up.
    // PasswordForgotButton is the exception: it gets no lookup there, so without a value here its
    // click is not listened to.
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
    // The first text name differs from its member: data says "QuickAuthUi" while the code says
    // QuickAuth. Both spellings have to be kept when either side is edited.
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
    // These three names are also the child names that EmailConfirmUi::Awake searches for when a
    // field is unset.
    ComponentRegistry::Register<EmailConfirmUi>("EmailConfirmUi")
        .Field("ResendButton", &EmailConfirmUi::ResendButton)
        .Field("ConfirmButton", &EmailConfirmUi::ConfirmButton)
        .Field("Code", &EmailConfirmUi::Code);
}

// Registers the slot row first, then two pairs of screens. In each pair the plain type adds a
// manager, while the _AddOn type adds popup or dialog fields in its place.
void RegisterCharacters() {
    ComponentRegistry::Register<UICharacterSelectionSlot>("UICharacterSelectionSlot")
        .Field("nameText", &UICharacterSelectionSlot::nameText)
        .Field("image", &UICharacterSelectionSlot::image)
        .Field("selectButton", &UICharacterSelectionSlot::selectButton)
        .Field("deleteButton", &UICharacterSelectionSlot::deleteButton);
    SelectionFields<UICharacterSelection>("UICharacterSelection").Field("manager", &UICharacterSelection::manager);
    // The six common fields are already in the builder at this point, so only the two for
    // confirming a deletion are added.
    SelectionFields<UICharacterSelection_AddOn>("UICharacterSelection_AddOn")
        .Field("confirmDialog", &UICharacterSelection_AddOn::confirmDialog)
        .Field("deleteQuestion", &UICharacterSelection_AddOn::deleteQuestion);
    CreationFields<UICharacterCreation>("UICharacterCreation").Field("manager", &UICharacterCreation::manager);
    CreationFields<UICharacterCreation_AddOn>("UICharacterCreation_AddOn")
        .Field("uiPopup", &UICharacterCreation_AddOn::uiPopup);
}

// Leaving this group out would lose the hooks as well as the fields of UILogin.
void RegisterSingleServer() {
    ComponentRegistry::Register<UILogin>("UILogin")
        .Field("uiPopup", &UILogin::uiPopup)
        .Field("manager", &UILogin::manager)
        .Field("panel", &UILogin::panel)
        .Field("statusText", &UILogin::statusText)
        .Field("accountInput", &UILogin::accountInput)
        .Field("passwordInput", &UILogin::passwordInput)
        .Field("serverDropdown", &UILogin::serverDropdown)
        .Field("loginButton", &UILogin::loginButton)
        .Field("registerButton", &UILogin::registerButton)
        .Field("registerMessage", &UILogin::registerMessage)
        .Field("hostButton", &UILogin::hostButton)
        .Field("dedicatedButton", &UILogin::dedicatedButton)
        .Field("cancelButton", &UILogin::cancelButton)
        .Field("quitButton", &UILogin::quitButton);
    // A static call, so it needs no UILogin object to exist yet.
    UILogin::RegisterHooks();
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

// No type is registered by more than one group, and no group uses the result of another. A new
// screen type belongs in one of them, because a type left out here gets no fields from this
// function.
void RegisterScreensComponents() {
    RegisterStatus();
    RegisterSingleServer();
    RegisterKit();
    RegisterAccount();
    RegisterCharacters();
}

}  // namespace zarvo
