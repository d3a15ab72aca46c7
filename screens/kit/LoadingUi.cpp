/*
 * Shows a panel with a row of text for each pending promise, and turns spinner images at a rate
 * that does not depend on frame length. OnLoadingEvent checks the event's arguments, and
 * HandleEvent adds a row and subscribes to the promise, whose completion leads to
 * OnLoadingFinished. That method finds the row in visible_ by event id and returns it to the pool;
 * the panel is hidden when the map becomes empty.
 */
#include "screens/kit/LoadingUi.hpp"

#include "engine/base/Quaternion.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/time/Time.hpp"
#include "engine/widgets/Label.hpp"
#include "framework/hub/Kel.hpp"

namespace zarvo {

void LoadingUiItem::Awake() {
    if (Message == nullptr) Message = Owner().GetComponentInChildren<engine::Label>(true);
}

void RotatingImageUi::Awake() {
    if (RotatingImage == nullptr) RotatingImage = &Owner();
}

void RotatingImageUi::Turn(engine::GameObject& image, float degrees) {
    image.SetLocalRotation(engine::Quaternion::Euler({0, 0, degrees}) * image.LocalRotation());
}

void RotatingImageUi::Update() {
    // At the default Speed of 2, a frame of 0.05 seconds turns the image by 0.05 * 360 * 2 = 36
    // degrees.
    if (RotatingImage != nullptr) Turn(*RotatingImage, static_cast<float>(engine::Time::DeltaTime()) * 360 * Speed);
}

LoadingUi::~LoadingUi() { Unsubscribe(); }

void LoadingUi::Awake() {
    SubscribeToEvents();
    // HandleEvent creates the pool before it shows the panel, so if showing it is what first runs
    // Awake, the panel is not hidden again.
    if (!pool_) ShowPanel(false);  // created shown before any row
}

void LoadingUi::OnEnable() { Owner().SetAsLastSibling(); }

void LoadingUi::OnDestroy() {
    Unsubscribe();
    *self_ = nullptr;
}

void LoadingUi::Unsubscribe() {
    if (token_ != 0) Kel::Events().Unsubscribe(Kel::EventNames::ShowLoading, token_);
    token_ = 0;
}

void LoadingUi::SubscribeToEvents() {
    if (token_ != 0) return;
    token_ = Kel::Events().SubscribeManual(Kel::EventNames::ShowLoading, [this](const std::any& first,
                                                                               const std::any& second) {
        OnLoadingEvent(first, second);
    });
}

void LoadingUi::OnLoadingEvent(const std::any& first, const std::any& second) {
    const auto* promise = std::any_cast<std::shared_ptr<EventsChannel::Promise>>(&first);
    if (promise == nullptr || *promise == nullptr) return;  // only FireWithPromise fires it
    std::optional<std::string> message;
    if (const auto* text = std::any_cast<std::string>(&second)) message = *text;
    // Here *text is the character pointer itself: a null pointer leaves the message unset, so the
    // default text is used, while an empty string is kept as the message.
    if (const auto* text = std::any_cast<const char*>(&second); text && *text) message = std::string(*text);
    HandleEvent(*promise, message);
}

void LoadingUi::ShowPanel(bool shown) { Owner().SetActive(shown); }

void LoadingUi::HandleEvent(const std::shared_ptr<EventsChannel::Promise>& promise,
                            const std::optional<std::string>& message) {
    if (!pool_) pool_ = std::make_unique<GenericPool<LoadingUiItem>>(LoadingItemPrefab);
    if (visible_.empty()) ShowPanel(true);
    // The row must be in visible_ before the subscription below, because a promise that is already
    // finished calls back at once and OnLoadingFinished has to find the row.
    OnLoadingStarted(promise, message.value_or(DefaultLoadingMessage));
    const std::weak_ptr<LoadingUi*> alive = self_;
    promise->Subscribe([alive](EventsChannel::Promise& done) {
        // The lock fails once the panel object is gone, and the inner pointer is null from
        // OnDestroy on, so a late completion does nothing in either case.
        if (auto self = alive.lock(); self && *self) (*self)->OnLoadingFinished(done);
    });
}

void LoadingUi::OnLoadingStarted(const std::shared_ptr<EventsChannel::Promise>& promise, const std::string& message) {
    LoadingUiItem* row = pool_->GetResource();
    row->Id = promise->EventId();
    if (ItemsGroup != nullptr) row->Owner().SetParent(ItemsGroup);
    // A reused row may sit anywhere among its siblings; moving it to the end keeps the rows in
    // firing order.
    row->Owner().SetAsLastSibling();
    row->Owner().SetActive(true);
    if (row->Message == nullptr) row->Message = row->Owner().GetComponentInChildren<engine::Label>(true);
    if (row->Message != nullptr) row->Message->text = message;
    visible_[row->Id] = row;
}

void LoadingUi::OnLoadingFinished(EventsChannel::Promise& promise) {
    auto it = visible_.find(promise.EventId());
    if (it == visible_.end()) return;
    LoadingUiItem* row = it->second;
    visible_.erase(it);
    pool_->Store(row);
    if (visible_.empty()) ShowPanel(false);
}

void LoadingUi::Update() {
    if (RotatingImage != nullptr)
        RotatingImageUi::Turn(*RotatingImage, static_cast<float>(engine::Time::DeltaTime()) * 360 * 2);
}

}  // namespace zarvo
