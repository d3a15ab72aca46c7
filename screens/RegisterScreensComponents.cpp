#include "screens/RegisterScreensComponents.hpp"

#include "engine/reflect/ComponentRegistry.hpp"
#include "engine/widgets/Button.hpp"
#include "engine/widgets/InputField.hpp"
#include "engine/widgets/Label.hpp"
#include "engine/widgets/WidgetCopy.hpp"
#include "screens/kit/DialogBoxUi.hpp"
#include "screens/kit/Draggable.hpp"
#include "screens/kit/KelUi.hpp"
#include "screens/kit/LoadingUi.hpp"

namespace zarvo {
namespace {

using engine::ComponentRegistry;
using Remap = engine::WidgetCopy::Remap;

void RegisterKit() {
    ComponentRegistry::Register<KelUi>("KelUi")
        .Field("DialogBox", &KelUi::DialogBox)
        .Field("Loading", &KelUi::Loading)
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

}  // namespace

void RegisterScreensComponents() { RegisterKit(); }

}  // namespace zarvo
