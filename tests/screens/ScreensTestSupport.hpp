#pragma once
// The screens tests' fixture: a fresh engine on the manual clock with the framework's log
// captured, a canvas on the null back end, the window kit's dialog window and loading panel
// built as a scene would hold them, and the screens' services reset after each test.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/RegisterClientComponents.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/render/Graphics.hpp"
#include "engine/widgets/Button.hpp"
#include "engine/widgets/Canvas.hpp"
#include "engine/widgets/EventSystem.hpp"
#include "engine/widgets/Image.hpp"
#include "engine/widgets/InputField.hpp"
#include "engine/widgets/Label.hpp"
#include "engine/widgets/RectTransform.hpp"
#include "engine/widgets/Toggle.hpp"
#include "framework/hub/Kel.hpp"
#include "screens/RegisterScreensComponents.hpp"
#include "screens/kit/DialogBoxUi.hpp"
#include "screens/kit/LoadingUi.hpp"
#include "screens/kit/ScreenServices.hpp"
#include "tests/engine/EngineTestSupport.hpp"
#include "tests/framework/LogCapture.hpp"

namespace zarvo::screenstest {

// Builds widget trees as the scenes hold them, under `canvas`.
class WidgetBuilder {
protected:
    void MakeCanvas() {
        engine::RegisterClientComponents();
        RegisterScreensComponents();
        engine::Graphics::Reset();
        canvas = &engine::GameObject::Create("Canvas");
        canvas->AddComponent<engine::Canvas>();
    }

    static engine::GameObject& Widget(const std::string& name, engine::GameObject& parent) {
        auto& o = engine::GameObject::Create(name, &parent);
        o.AddComponent<engine::RectTransform>();
        return o;
    }
    static engine::Label& LabelIn(const std::string& name, engine::GameObject& parent) {
        return Widget(name, parent).AddComponent<engine::Label>();
    }
    static engine::Button& ButtonIn(const std::string& name, engine::GameObject& parent, const std::string& text = {}) {
        auto& o = Widget(name, parent);
        o.AddComponent<engine::Image>();
        auto& button = o.AddComponent<engine::Button>();
        LabelIn("Text", o).text = text;
        return button;
    }
    static engine::InputField& InputIn(const std::string& name, engine::GameObject& parent) {
        return Widget(name, parent).AddComponent<engine::InputField>();
    }
    static engine::Toggle& ToggleIn(const std::string& name, engine::GameObject& parent) {
        return Widget(name, parent).AddComponent<engine::Toggle>();
    }
    // A button's label text.
    static std::string TextOf(const engine::Button* button) {
        auto* label = button->Owner().GetComponentInChildren<engine::Label>(true);
        return label != nullptr ? label->text : std::string();
    }
    static bool Shown(const engine::Component* part) { return part->Owner().ActiveInHierarchy(); }

    // The dialog window as a scene holds it: three buttons, an input and a message label,
    // its parts set before it wakes.
    DialogBoxUi& MakeDialogBox() {
        auto& window = Widget("DialogBox", *canvas);
        window.SetActive(false);
        auto& dialog = window.AddComponent<DialogBoxUi>();
        dialog.Button1 = &ButtonIn("Button1", window);
        dialog.Button2 = &ButtonIn("Button2", window);
        dialog.Button3 = &ButtonIn("Button3", window);
        dialog.Input = &InputIn("Input", window);
        dialog.Text = &LabelIn("Text", window);
        window.SetActive(true);
        return dialog;
    }
    // The loading panel with its row template and spinner.
    LoadingUi& MakeLoading() {
        auto& panel = Widget("Loading", *canvas);
        panel.SetActive(false);
        auto& loading = panel.AddComponent<LoadingUi>();
        loading.ItemsGroup = &Widget("ItemsGroup", panel);
        auto& row = Widget("LoadingUiItem", *loading.ItemsGroup);
        LabelIn("Message", row);
        loading.LoadingItemPrefab = &row.AddComponent<LoadingUiItem>();
        loading.RotatingImage = &Widget("RotatingImage", panel);
        panel.SetActive(true);
        return loading;
    }

    engine::GameObject* canvas = nullptr;
};

class ScreensTest : public enginetest::EngineTest, public WidgetBuilder {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        MakeCanvas();
    }
    void TearDown() override {
        // A test's dialog listeners hold its locals: none may outlive it.
        Kel::Events().Destroy();
        engine::EventSystem::Reset();
        EngineTest::TearDown();
        ScreenServices::Reset();
    }

    test::LogCapture logs;
};

}  // namespace zarvo::screenstest
