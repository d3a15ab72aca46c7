#pragma once
// The base of the account and character windows: their subscriptions end when the window
// is destroyed (Listen), answers that arrive after that find it gone and do nothing
// (Guarded), and the small steps every window repeats: a part found by child name, a
// shown flag, a translation, a text's length in UTF-16 units. Main loop only.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/base/Event.hpp"
#include "engine/core/GameObject.hpp"

namespace engine {
class InputField;
}  // namespace engine

namespace zarvo {

class ScreenWindow : public engine::Component {
public:
    ~ScreenWindow() override { EndSubscriptions(); }

    // The first object named `name` in the subtree (inactive ones too), depth-first.
    static engine::GameObject* FindNamed(const engine::GameObject& root, std::string_view name);
    template <class T>
    static T* Named(const engine::GameObject& root, std::string_view name) {
        engine::GameObject* found = FindNamed(root, name);
        return found != nullptr ? found->GetComponent<T>() : nullptr;
    }
    // Resolves an unset part by child name.
    template <class T>
    void Resolve(T*& part, std::string_view name) const {
        if (part == nullptr) part = Named<T>(Owner(), name);
    }
    static void SetShown(engine::GameObject* object, bool shown) {
        if (object != nullptr) object->SetActive(shown);
    }
    static void SetShown(engine::Component* part, bool shown) {
        if (part != nullptr) part->Owner().SetActive(shown);
    }
    // An input field's text; "" without the field.
    static std::string TextOf(const engine::InputField* field);
    static std::string Translate(std::string_view key);
    static std::size_t Utf16Length(std::string_view text);
    // Back to local position zero (undoes a drag).
    void ResetPosition();

protected:
    template <class... A, class F>
    void Listen(engine::Event<A...>& event, F&& handler) {
        auto token = event.Subscribe(std::forward<F>(handler));
        endings_.push_back([&event, token] { event.Unsubscribe(token); });
    }
    // Runs `f` only while this window lives.
    template <class F>
    auto Guarded(F f) {
        return [alive = std::weak_ptr<char>(life_), f = std::move(f)](auto&&... args) {
            if (!alive.expired()) f(std::forward<decltype(args)>(args)...);
        };
    }
    void OnDestroy() override { EndSubscriptions(); }

private:
    void EndSubscriptions() {
        life_.reset();
        for (auto& end : endings_) end();
        endings_.clear();
    }
    std::shared_ptr<char> life_ = std::make_shared<char>(0);
    std::vector<std::function<void()>> endings_;
};

}  // namespace zarvo
