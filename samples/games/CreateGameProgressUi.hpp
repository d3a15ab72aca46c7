#pragma once
// The sample progress window of one spawn request: "Progress: {status}/5 ({name})", a
// spinner, and an abort button that works from EnableAbortAfterSeconds on. An abort click
// disables the button until the master answers (enabled again when it refused) and closes
// the window ForceCloseAfterAbortRequestTimeout seconds later with a second, plain abort.
// A negative status closes it ("Game creation aborted"); Finalized asks for the
// finalisation data and, with a decimal "kel.roomId", for the access to that room (with
// "kel.roomPsw"), which the rooms client hands to the scene's room connector. Data without
// a room id, or with one that is no number, is logged and shown and nothing more is asked.
// Both timed steps act only for the request they were started for. Parts unset in the
// scene are found by child name. Main loop only.
#include <memory>
#include <string>

#include "framework/packets/RoomAccessPacket.hpp"
#include "framework/packets/SpawnStatus.hpp"
#include "framework/wire/Dictionaries.hpp"
#include "screens/kit/ScreenWindow.hpp"

namespace engine {
class Button;
class Label;
}  // namespace engine

namespace zarvo {

class KelRoomsClient;
class SpawnRequestController;

class CreateGameProgressUi : public ScreenWindow {
public:
    engine::Button* AbortButton = nullptr;
    engine::GameObject* RotatingImage = nullptr;
    engine::Label* StatusText = nullptr;
    double EnableAbortAfterSeconds = 10.0;
    double ForceCloseAfterAbortRequestTimeout = 10.0;
    std::string PleaseWaitText = "Please wait...";
    bool SetAsLastSiblingOnEnable = true;
    std::shared_ptr<SpawnRequestController> Request;

    // The rooms client, before the first use (tests; the hub's by default).
    void UseClient(KelRoomsClient& rooms) { rooms_ = &rooms; }

    void Display(const std::shared_ptr<SpawnRequestController>& request);
    void OnAbortClick();
    virtual void OnStatusChange(SpawnStatus status);
    virtual void OnFinalizationDataRetrieved(const StringDictionary& data);
    virtual void OnRoomAccessReceived(const RoomAccessPacket& access) { (void)access; }

protected:
    void Awake() override;
    void OnEnable() override;
    void Update() override;
    void OnDestroy() override;

private:
    engine::Routine EnableAbortLater(std::int32_t spawnId);
    engine::Routine ForceCloseLater(std::int32_t spawnId);
    bool Follows(std::int32_t spawnId) const;
    void StopListening();
    // An information dialog and an error line of the same text.
    static void Report(const std::string& text);
    KelRoomsClient& Rooms();

    KelRoomsClient* rooms_ = nullptr;
    std::uint64_t statusToken_ = 0;
};

}  // namespace zarvo
