#pragma once
// The loading panel of "kel.loading": one row per unfinished promise, keyed by the
// promise's event id, in firing order; the panel shows exactly while a row does. A firing
// without a text shows DefaultLoadingMessage; a promise already finished removes its row
// at once. While shown, the spinner turns 720 degrees per second of frame time and the
// panel stays the last of its siblings. Rows come from a pool over the row template.
//
// It subscribes at creation with a subscription of its own and ends it when destroyed.
// Main loop only.
#include <any>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Component.hpp"
#include "framework/loop/EventsChannel.hpp"
#include "screens/kit/GenericPool.hpp"

namespace engine {
class GameObject;
class Label;
}  // namespace engine

namespace zarvo {

// One row: the promise's event id and its text.
class LoadingUiItem : public engine::Component {
public:
    std::int32_t Id = 0;
    engine::Label* Message = nullptr;  // the first label of the row when unset

protected:
    void Awake() override;
};

// Turns an image about the screen's normal by frame time × 360 × Speed degrees.
class RotatingImageUi : public engine::Component {
public:
    engine::GameObject* RotatingImage = nullptr;  // this object when unset
    float Speed = 2;

    static void Turn(engine::GameObject& image, float degrees);

protected:
    void Awake() override;
    void Update() override;
};

class LoadingUi : public engine::Component {
public:
    ~LoadingUi() override;

    std::string DefaultLoadingMessage = "Loading...";
    engine::GameObject* ItemsGroup = nullptr;
    LoadingUiItem* LoadingItemPrefab = nullptr;
    engine::GameObject* RotatingImage = nullptr;

    void SubscribeToEvents();
    bool HasSubscribedToEvents() const { return token_ != 0; }
    void OnLoadingEvent(const std::any& first, const std::any& second);

    // The rows on screen by event id.
    const std::map<std::int32_t, LoadingUiItem*>& VisibleItems() const { return visible_; }

protected:
    virtual void HandleEvent(const std::shared_ptr<EventsChannel::Promise>& promise,
                             const std::optional<std::string>& message);
    virtual void OnLoadingStarted(const std::shared_ptr<EventsChannel::Promise>& promise, const std::string& message);
    virtual void OnLoadingFinished(EventsChannel::Promise& promise);

    void Awake() override;
    void OnEnable() override;
    void Update() override;
    void OnDestroy() override;

private:
    void Unsubscribe();
    void ShowPanel(bool shown);

    std::unique_ptr<GenericPool<LoadingUiItem>> pool_;
    std::map<std::int32_t, LoadingUiItem*> visible_;
    EventsChannel::Token token_ = 0;
    // Promise callbacks that outlive the panel see it expired.
    std::shared_ptr<LoadingUi*> self_ = std::make_shared<LoadingUi*>(this);
};

}  // namespace zarvo
