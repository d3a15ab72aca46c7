#pragma once
// The chat windows' fixture: a window of type T wired as the content wires it (panel,
// clipped view with the history's content inside a 4-unit inset, line template of 20 units,
// input and send button) and a local player "Hero" with its Chat, after one frame.
#include "replication/Chat.hpp"
#include "tests/support/ClientWorldStandIns.hpp"
#include "tests/ui/UiTestSupport.hpp"
#include "engine/widgets/LayoutGroup.hpp"
#include "engine/widgets/RectMask.hpp"
#include "world/services/WorldNetwork.hpp"

namespace uitest {

template <class T>
class ChatWindowFixture : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        zarvo::WorldNetwork::Install(&network);
        auto& holder = engine::GameObject::Create("Chat", &canvas->Owner());
        window = &holder.AddComponent<T>();
        window->panel = &Widget("ChatPanel", {0, 400}, {420, 200}, &holder);
        window->scrollRect = &Widget("ChatScroll", {0, 0}, {420, 100}, window->panel);
        window->scrollRect->template AddComponent<engine::RectMask>();
        window->content = &engine::GameObject::Create("ChatContent", window->scrollRect);
        auto& contentRect = window->content->template AddComponent<engine::RectTransform>();
        contentRect.anchorMin = {0, 0};
        contentRect.anchorMax = {1, 1};
        contentRect.pivot = {0, 0};
        contentRect.anchoredPosition = {4, 4};
        contentRect.sizeDelta = {-8, -8};
        window->content->template AddComponent<engine::LayoutGroup>().spacing = 2;
        window->textTemplate = &engine::GameObject::Create("Line", window->panel);
        window->textTemplate->template AddComponent<engine::RectTransform>().sizeDelta = {400, 20};
        window->textTemplate->template AddComponent<engine::Label>();
        window->textTemplate->SetActive(false);
        window->messageInput = &InputAt("ChatInput", {0, 620});
        window->sendButton = &ButtonAt("ChatSend", {300, 620});
        window->panel->SetActive(false);
        player = &MakeLocalPlayer("Hero");
        chat = &player->Owner().AddComponent<zarvo::Chat>();
        Frame();
    }
    void TearDown() override {
        engine::SceneManager::UnloadAll();
        zarvo::WorldNetwork::Install(nullptr);
        UiTest::TearDown();
    }

    zarvo::test::ClientWorldNetwork network;
    T* window = nullptr;
    zarvo::Player* player = nullptr;
    zarvo::Chat* chat = nullptr;
};

}  // namespace uitest
