/*
 * Connects a row of buttons to their windows through a table of member pointers, so one loop in
 * Refresh serves all the pairs. The quit button is wired apart from them because it goes through a
 * dialog.
 */
#include "ui/panels/UIShortcuts.hpp"

#include "engine/app/Application.hpp"
#include "engine/widgets/Button.hpp"
#include "player/Player.hpp"
#include "ui/kit/UIPopupDialog.hpp"
#include "world/Extensions.hpp"
#include "world/tables/csLanguageTrans.hpp"

namespace zarvo {

const std::array<UIShortcuts::Pair, 10>& UIShortcuts::Pairs() {
    using S = UIShortcuts;
    // Built once and shared: the entries name members, not objects, and are resolved against an
    // instance in Refresh. A new pair also needs the array size raised here, in the return type
    // and in the header.
    static const std::array<Pair, 10> pairs{{
        {"inventory", &S::inventoryButton, &S::inventoryPanel},
        {"equipment", &S::equipmentButton, &S::equipmentPanel},
        {"skills", &S::skillsButton, &S::skillsPanel},
        {"characterInfo", &S::characterInfoButton, &S::characterInfoPanel},
        {"quests", &S::questsButton, &S::questsPanel},
        {"crafting", &S::craftingButton, &S::craftingPanel},
        {"guild", &S::guildButton, &S::guildPanel},
        {"party", &S::partyButton, &S::partyPanel},
        {"teleportMap", &S::teleportMapButton, &S::teleportMapPanel},
        {"itemMall", &S::itemMallButton, &S::itemMallPanel},
    }};
    return pairs;
}

void UIShortcuts::Refresh(Player& player) {
    SetShown(player.health() > 0);
    for (const Pair& pair : Pairs()) {
        engine::Button* button = this->*pair.button;
        engine::GameObject* window = this->*pair.window;
        if (!button) continue;
        // The window's state is read at the click, so one closed by other means opens again on the
        // next click; an unset window makes the click do nothing.
        Extensions::SetListener(button->onClick, [window] {
            if (window) window->SetActive(!window->ActiveSelf());
        });
    }
    // Without a dialog the button gets no handler here, so it never quits unconfirmed.
    if (quitButton && popupDialog)
        Extensions::SetListener(quitButton->onClick, [dialog = popupDialog] {
            // The quit asks the application to end after this frame, which every process
            // role handles the same way.
            dialog->Show(csLanguageTrans::Shared().GetTransLang("SURETOEXIT"),
                         [] { engine::Application::RequestQuit(); });
        });
}

}  // namespace zarvo
