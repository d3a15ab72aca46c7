/*
 * Follows one spawn request up to the room access and shows its progress. Display stores the
 * request in Request and subscribes to its status; from then on Update redraws the text and
 * OnStatusChange reacts to the end states. A finalized request leads on to its finalization data,
 * then to the room id in it, then to the access request, with failures going through Report. The
 * timed routines and the abort click use the same Request, which Display may replace while a
 * routine waits.
 */
#include "samples/games/CreateGameProgressUi.hpp"

#include <charconv>

#include "engine/time/Time.hpp"
#include "engine/widgets/Button.hpp"
#include "engine/widgets/Label.hpp"
#include "framework/client/KelRoomsClient.hpp"
#include "framework/client/KelSpawnersClient.hpp"
#include "framework/hub/DialogBoxData.hpp"
#include "framework/hub/Kel.hpp"
#include "framework/hub/KelClient.hpp"
#include "framework/logging/Logs.hpp"
#include "framework/packets/KelDictKeys.hpp"
#include "samples/kit/TextFormat.hpp"
#include "screens/kit/DialogBoxUi.hpp"
#include "screens/kit/LoadingUi.hpp"

namespace zarvo {

void CreateGameProgressUi::Awake() {
    Resolve(AbortButton, "AbortButton");
    Resolve(StatusText, "StatusText");
    if (!RotatingImage) RotatingImage = FindNamed(Owner(), "RotatingImage");
    if (AbortButton) Listen(AbortButton->onClick, [this] { OnAbortClick(); });
}

KelRoomsClient& CreateGameProgressUi::Rooms() { return rooms_ ? *rooms_ : Kel::Client().Rooms; }

void CreateGameProgressUi::OnEnable() {
    if (SetAsLastSiblingOnEnable) Owner().SetAsLastSibling();
}

void CreateGameProgressUi::OnDestroy() {
    StopListening();
    ScreenWindow::OnDestroy();
}

void CreateGameProgressUi::StopListening() {
    // Must run while Request is still the object that gave the token, so Display calls it before
    // storing the new request. Token 0 stands for no subscription, which makes a second call do
    // nothing.
    if (Request && statusToken_) Request->StatusChanged.Unsubscribe(statusToken_);
    statusToken_ = 0;
}

bool CreateGameProgressUi::Follows(std::int32_t spawnId) const { return Request && Request->SpawnId == spawnId; }

void CreateGameProgressUi::Report(const std::string& text) {
    DialogBoxUi::Show(DialogBoxData::CreateInfo(text));
    Logs::Error(text);
}

void CreateGameProgressUi::Display(const std::shared_ptr<SpawnRequestController>& request) {
    StopListening();
    if (!request) return;
    Request = request;
    statusToken_ = request->StatusChanged.Subscribe([this](SpawnStatus status) { OnStatusChange(status); });
    Owner().SetActive(true);
    if (AbortButton) AbortButton->interactable = false;
    StartRoutine(EnableAbortLater(request->SpawnId));
    if (StatusText) StatusText->text = PleaseWaitText;
}

engine::Routine CreateGameProgressUi::EnableAbortLater(std::int32_t spawnId) {
    co_await engine::WaitSeconds{EnableAbortAfterSeconds};
    // By now Display may have switched to another request. If request 7 started this wait and
    // Request is now 8, the button is left alone, because 8 has a wait of its own.
    if (Follows(spawnId) && AbortButton) AbortButton->interactable = true;
}

engine::Routine CreateGameProgressUi::ForceCloseLater(std::int32_t spawnId) {
    co_await engine::WaitSeconds{ForceCloseAfterAbortRequestTimeout};
    if (!Follows(spawnId)) co_return;
    const auto request = Request;
    Owner().SetActive(false);
    request->Abort();
}

void CreateGameProgressUi::Update() {
    // Scaled by the frame time, so the speed does not depend on the frame rate: 720 per second, or
    // 18 for a frame of 0.025 s.
    if (RotatingImage)
        RotatingImageUi::Turn(*RotatingImage, static_cast<float>(engine::Time::DeltaTime()) * 360 * 2);
    if (Request && StatusText) {
        // Replaces PleaseWaitText at the first Update after Display, because Request is set by
        // then.
        StatusText->text = FormatText("Progress: {0}/{1} ({2})",
                                      {std::to_string(static_cast<int>(Request->Status)),
                                       std::to_string(static_cast<int>(SpawnStatus::Finalized)),
                                       std::string(ToString(Request->Status))});
    }
}

void CreateGameProgressUi::OnAbortClick() {
    if (!Request) return SetShown(&Owner(), false);
    // The timer starts before the abort is sent, so the closing does not depend on an answer to
    // it.
    StartRoutine(ForceCloseLater(Request->SpawnId));
    if (AbortButton) AbortButton->interactable = false;
    Request->Abort(Guarded([this](bool successful, const std::optional<std::string>&) {
        if (AbortButton) AbortButton->interactable = !successful;
    }));
}

void CreateGameProgressUi::OnStatusChange(SpawnStatus status) {
    if (static_cast<int>(status) < 0) {
        Report("Game creation aborted");
        Owner().SetActive(false);
        return;
    }
    if (status != SpawnStatus::Finalized || !Request) return;
    const auto request = Request;
    // The callback holds its own request, so that a failure aborts the one that was asked even if
    // Display has since replaced Request.
    request->GetFinalizationData(Guarded([this, request](const std::optional<StringDictionary>& data,
                                                         const std::optional<std::string>& error) {
        if (data) return OnFinalizationDataRetrieved(*data);
        Report("Failed to retrieve completion data: " + error.value_or(""));
        request->Abort();
    }));
}

void CreateGameProgressUi::OnFinalizationDataRetrieved(const StringDictionary& data) {
    const auto id = data.find(KelDictKeys::RoomId);
    if (id == data.end()) return Report("Game server finalized, but didn't include room id");
    std::int32_t roomId = 0;
    const std::string& text = id->second;
    const auto [at, error] = std::from_chars(text.data(), text.data() + text.size(), roomId);
    // The whole text must be one number that fits 32 bits: "12" passes, while "", "12a", " 12" and
    // "2147483648" are refused. Comparing at with the end is what catches "12a", for which
    // from_chars reports no error.
    if (text.empty() || error != std::errc() || at != text.data() + text.size())
        return Report("Game server finalized, but its room id is not a number");
    const auto password = data.find(KelDictKeys::RoomPassword);
    Rooms().GetAccess(
        roomId,
        Guarded([](const std::optional<RoomAccessPacket>& access, const std::optional<std::string>& failure) {
            if (!access) Report("Failed to get access to room: " + failure.value_or(""));
        }),
        password != data.end() ? password->second : std::string());
}

}  // namespace zarvo
