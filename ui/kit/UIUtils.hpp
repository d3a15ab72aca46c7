#pragma once
// Small operations every in-game panel uses: keep a parent holding exactly N copies of a
// slot template, tell whether a text field has the keyboard focus, and clear the
// interface's selection without disturbing a held mouse button. Main loop only.
#include <cstddef>
#include <string>

#include "engine/base/Vector2.hpp"
#include "engine/render/Sprite.hpp"

namespace engine {
class GameObject;
class Image;
class Label;
class Slider;
}  // namespace engine

namespace zarvo {

class UIUtils {
public:
    // Makes `parent` hold exactly `amount` children: copies of the object template
    // `objectTemplate` are added one by one as its last children, or the children from the
    // last index down to `amount` are removed (taken out of the parent at once, destroyed
    // at the end of the frame). Children 0 to amount - 1 are never touched, so a panel
    // writes into them by index right after the call. A new copy's drag-and-drop slots are
    // named with the copy's index at once, so no slot reads as index 0 before its panel's
    // first rebuild. A template that cannot be made is
    // logged once per call and adds nothing. Returns the number of children afterwards.
    static std::size_t BalanceInstances(const std::string& objectTemplate, std::size_t amount,
                                        engine::GameObject& parent);
    // True while a text input field of the interface has the keyboard focus; hot keys and
    // keyboard movement are ignored then.
    static bool AnyInputActive();
    // Clears the interface's selection (the selected widget gets its deselect event) unless
    // the left, right or middle mouse button is held.
    static void DeselectCarefully();

    // The outermost canvas object above the widget (itself included), or none.
    static engine::GameObject* TopCanvas(const engine::GameObject& widget);
    // Makes every widget of the subtree let the pointer through (drag images, tooltips).
    static void IgnorePointer(engine::GameObject& root);
    // Centres a widget of the top-level canvas on a screen point (pixels).
    static void PlaceAt(engine::GameObject& widget, engine::Vector2 screenPoint);
    // Moves a widget by a screen distance (pixels).
    static void MoveBy(engine::GameObject& widget, engine::Vector2 screenDelta);

    // The panels' writes into widgets the scene may have left unset (each does nothing on
    // none). Values never raise the widgets' change events.
    static void SetText(engine::Label* label, std::string text);
    static void SetSlider(engine::Slider* slider, float value, float maxValue = 1);
    static void SetShown(engine::GameObject* object, bool shown);
    // The first label of the object's subtree (a button's caption), hidden ones included.
    static engine::Label* FirstLabel(engine::GameObject* object);
    // The image shows the first sprite of the resource; an empty path shows none.
    static void SetSprite(engine::Image* image, const std::string& resourcePath);
    // The picture of a template's image ("skills/Fireball" is sprites/skills/Fireball.png);
    // "" for none.
    static std::string IconPath(const std::string& image);
    // The sprite of a class icon name (a player template's "classIcon"): its entry of the
    // icon atlas sprites/icons.json, else, without that atlas, the front idle frame of the
    // class's own sheet (sprites/<lowercase name>.json); none for "" or when neither has it.
    static engine::SpriteRef ClassIcon(const std::string& icon);

    UIUtils() = delete;
};

}  // namespace zarvo
