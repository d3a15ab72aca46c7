#include "samples/RegisterSamplesComponents.hpp"

#include "engine/reflect/ComponentRegistry.hpp"
#include "engine/widgets/Button.hpp"
#include "engine/widgets/Image.hpp"
#include "engine/widgets/InputField.hpp"
#include "engine/widgets/Label.hpp"
#include "engine/widgets/LayoutGroup.hpp"
#include "samples/chat/ChatUi.hpp"

namespace zarvo {
namespace {

using engine::ComponentRegistry;

void RegisterChat() {
    ComponentRegistry::Register<ChatUi>("ChatUi")
        .Field("FocusOnEnterClick", &ChatUi::FocusOnEnterClick)
        .Field("MaxMessages", &ChatUi::MaxMessages)
        .Field("AutoJoinChannels", &ChatUi::AutoJoinChannels)
        .Field("ChannelJoinedMessage", &ChatUi::ChannelJoinedMessage)
        .Field("VisibilityPrefKey", &ChatUi::VisibilityPrefKey)
        .Field("AvailableSizes", &ChatUi::AvailableSizes)
        .Field("ChannelMasks", &ChatUi::ChannelMasks)
        .Field("MessagesBg", &ChatUi::MessagesBg)
        .Field("RowTemplate", &ChatUi::RowTemplate)
        .Field("Messages", &ChatUi::Messages)
        .Field("MessagesList", &ChatUi::MessagesList)
        .Field("InputRow", &ChatUi::InputRow)
        .Field("ChatControls", &ChatUi::ChatControls)
        .Field("InputField", &ChatUi::InputField)
        .Field("SendButton", &ChatUi::SendButton)
        .Field("SizeIncreaseButton", &ChatUi::SizeIncreaseButton)
        .Field("SizeDecreaseButton", &ChatUi::SizeDecreaseButton)
        .Field("ToggleBgButton", &ChatUi::ToggleBgButton)
        .Field("ToggleChatButton", &ChatUi::ToggleChatButton);
}

}  // namespace

void RegisterSamplesComponents() { RegisterChat(); }

}  // namespace zarvo
