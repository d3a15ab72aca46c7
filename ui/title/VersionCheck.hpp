#pragma once
// The title scene's version check. At its first frame it shows "버전 " + the app version in
// `txtVersion` and fetches the version file (HTTP GET of `versionAddress`, off the main
// loop; -kelVersionUrl overrides the scene's address). The server's version is the text
// between the first and second "=" of the file, trimmed; both versions compare as
// dot-separated integers.
//   - server version above the app's: the popup shows "최신버전이 나왔습니다" with
//     `okButton`, which opens `storeAddress`; the title stays.
//   - otherwise: `nextScene` ("MainDemo") loads `connectDelay` (3 s) later.
//   - a network error, an HTTP error status, a file without "=" or no version in it: the
//     reason is logged and the popup shows `retryMessage` with `retryButton`, which
//     hides the popup and fetches again; the title stays.
//   - no address set: one log line, and the check passes.
// Main loop only; the fetch's outcome arrives through the framework's main-thread queue
// and is dropped once the component is gone.
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Component.hpp"
#include "engine/http/HttpClient.hpp"

namespace engine {
class Button;
class Label;
}  // namespace engine

namespace zarvo {

class QzLogger;
class UIPopup;

class VersionCheck : public engine::Component {
public:
    static constexpr const char* kNewerVersionText = "최신버전이 나왔습니다";
    static constexpr const char* kVersionPrefix = "버전 ";

    VersionCheck();

    engine::Label* txtVersion = nullptr;
    engine::Button* okButton = nullptr;
    engine::Button* retryButton = nullptr;
    UIPopup* popup = nullptr;  // the scene's popup when left unset
    std::string versionAddress;
    std::string storeAddress;
    std::string retryMessage = "버전을 확인하지 못했습니다";
    std::string nextScene = "MainDemo";
    float connectDelay = 3;
    // The app's version; Application::Version() when left empty.
    std::string appVersion;

    // The HTTP client of every check from now on (tests); none makes each check its own,
    // answering through the framework's main-thread queue.
    static void UseHttpClient(engine::http::HttpClient* client);

    // Fetches and compares again (the retry button's action).
    void Check();
    void StartConnect();

protected:
    void Start() override;
    void Update() override;

private:
    void OnAnswer(const engine::http::HttpResponse& answer);
    void ShowRetry(const std::string& reason);
    void ShowPopup(const std::string& message, bool update);
    const std::string& AppVersion() const;

    QzLogger& logger_;
    std::unique_ptr<engine::http::HttpClient> ownClient_;
    std::shared_ptr<char> alive_ = std::make_shared<char>(0);
};

// A title scene without the check: `nextScene` loads 3 s after the scene starts.
class UITitle : public engine::Component {
public:
    std::string nextScene = "MainDemo";
    void StartConnect();

protected:
    void Start() override;
};

// Logs one warning at creation when the running engine is not the `recommended` one.
class EngineVersionCheck : public engine::Component {
public:
    std::string recommended;  // the engine the game is built with when left empty
    std::string download;

protected:
    void Awake() override;
};

}  // namespace zarvo
