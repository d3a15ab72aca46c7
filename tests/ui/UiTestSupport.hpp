#pragma once
// The in-game UI tests' fixture: a fresh engine on the manual clock, the null drawing back
// end (1280 x 720) with one canvas at scale 1, input fed by the test, and the panels'
// commands recorded instead of sent.
//
//   Widget(name, at, size, parent)   a widget object with a RectTransform and an Image
//   ButtonAt / LabelOn / InputAt      a button, a label, an input field
//   Click(widget)                    press and release over the widget's centre
//   Pointer(at, button, down)        one frame of pointer input through the event system
//   Key(key)                         the key goes down in one frame, up in the next
//   Frame()                          one frame of updates (0.25 s)
//   commands                         the panels' commands, "Name" + encoded arguments
//   MakeLocalPlayer() / SetLocal(p)  a player object that the lookup returns (none: no
//                                    local player)
//   SampleItem(name, n)              a slot of a sample content item template
#include <string>
#include <vector>

#include "engine/RegisterClientComponents.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/SceneManager.hpp"
#include "engine/input/Input.hpp"
#include "engine/render/Graphics.hpp"
#include "engine/widgets/Button.hpp"
#include "engine/widgets/Canvas.hpp"
#include "engine/widgets/EventSystem.hpp"
#include "engine/widgets/Image.hpp"
#include "engine/widgets/InputField.hpp"
#include "engine/widgets/Label.hpp"
#include "engine/widgets/RectTransform.hpp"
#include "player/Player.hpp"
#include "tests/presentation/PresentationTestSupport.hpp"
#include "screens/RegisterScreensComponents.hpp"
#include "ui/RegisterUiComponents.hpp"
#include "ui/kit/ClientUtils.hpp"
#include "ui/kit/PanelCommands.hpp"
#include "world/items/ScriptableItem.hpp"

namespace uitest {

struct SentCommand {
    std::string name;
    std::vector<std::uint8_t> arguments;
    bool operator==(const SentCommand&) const = default;
};

class UiTest : public presentationtest::PresentationTest {
protected:
    void SetUp() override {
        PresentationTest::SetUp();
        engine::Input::Reset();
        engine::Graphics::Reset();
        static const bool registered = [] {
            engine::RegisterClientComponents();
            zarvo::RegisterScreensComponents();  // the kit's destroyer on the HUD canvas
            zarvo::RegisterUiComponents();
            return true;
        }();
        (void)registered;
        zarvo::PanelCommands::SetRecorder([this](std::string_view name, const std::vector<std::uint8_t>& args) {
            commands.push_back({std::string(name), args});
        });
        auto& root = engine::GameObject::Create("Canvas");
        canvas = &root.AddComponent<engine::Canvas>();
    }
    void TearDown() override {
        zarvo::PanelCommands::SetRecorder(nullptr);
        zarvo::ClientUtils::SetLocalPlayerLookup(nullptr);
        engine::EventSystem::Reset();
        engine::Input::Reset();
        PresentationTest::TearDown();
    }

    engine::GameObject& Widget(const std::string& name, engine::Vector2 at, engine::Vector2 size,
                               engine::GameObject* parent = nullptr) {
        auto& o = engine::GameObject::Create(name, parent ? parent : &canvas->Owner());
        o.AddComponent<engine::RectTransform>().SetTopLeft(at, size);
        o.AddComponent<engine::Image>();
        return o;
    }
    engine::Button& ButtonAt(const std::string& name, engine::Vector2 at, engine::GameObject* parent = nullptr) {
        return Widget(name, at, {80, 30}, parent).AddComponent<engine::Button>();
    }
    engine::Label& LabelOn(const std::string& name, engine::GameObject& parent) {
        auto& o = engine::GameObject::Create(name, &parent);
        o.AddComponent<engine::RectTransform>().Stretch();
        return o.AddComponent<engine::Label>();
    }
    engine::InputField& InputAt(const std::string& name, engine::Vector2 at) {
        auto& o = engine::GameObject::Create(name, &canvas->Owner());
        o.AddComponent<engine::RectTransform>().SetTopLeft(at, {200, 30});
        return o.AddComponent<engine::InputField>();
    }

    void Pointer(engine::Vector2 at, int button = -1, bool down = false) {
        engine::Input::BeginFrame();
        engine::Input::FeedMouseMove(at);
        if (button >= 0) engine::Input::FeedMouseButton(button, down);
        engine::EventSystem::Process();
    }
    void Click(const engine::GameObject& widget) {
        const auto r = widget.GetComponent<engine::RectTransform>()->ScreenRect();
        const engine::Vector2 centre{r.x + r.w / 2, r.y + r.h / 2};
        Pointer(centre);
        Pointer(centre, 0, true);
        Pointer(centre, 0, false);
        Pointer({1270, 710});
    }
    void Key(engine::Key key) {
        engine::Input::BeginFrame();
        engine::Input::FeedKey(key, true);
        Frame();
        engine::Input::BeginFrame();
        engine::Input::FeedKey(key, false);
    }
    void Frame() { Frames(1, 0.25); }

    zarvo::Player& MakeLocalPlayer(const std::string& name = "Hero") {
        auto& player = engine::GameObject::Create(name).AddComponent<zarvo::Player>();
        SetLocal(&player);
        return player;
    }
    void SetLocal(zarvo::Player* player) {
        local = player;
        zarvo::ClientUtils::SetLocalPlayerLookup([this] { return local; });
    }
    static zarvo::ItemSlot SampleItem(std::string_view name, std::int32_t amount = 1) {
        const zarvo::ScriptableItem* data = zarvo::ScriptableItem::dict().Find(name);
        EXPECT_NE(data, nullptr) << "no item template " << name;
        return data ? zarvo::ItemSlot(zarvo::Item(*data), amount) : zarvo::ItemSlot();
    }

    // The recorded command names, in order.
    std::vector<std::string> CommandNames() const {
        std::vector<std::string> names;
        for (const auto& c : commands) names.push_back(c.name);
        return names;
    }

    engine::Canvas* canvas = nullptr;
    std::vector<SentCommand> commands;
    zarvo::Player* local = nullptr;
};

}  // namespace uitest
