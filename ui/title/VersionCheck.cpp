/*
 * Decides at the title scene whether the game may go on to its next scene. Start settles the
 * address and label and runs Check, which either passes at once without an address or sends a
 * request whose answer comes back to OnAnswer. From there control goes to a delayed StartConnect
 * or to the popup, where the retry button leads back into Check. UITitle takes the same delayed
 * step unconditionally, and EngineVersionCheck only logs.
 */
#include "ui/title/VersionCheck.hpp"

#include "engine/app/Application.hpp"
#include "engine/base/Utf8.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/SceneManager.hpp"
#include "engine/render/Browser.hpp"
#include "engine/widgets/Button.hpp"
#include "engine/widgets/Label.hpp"
#include "framework/logging/LogManager.hpp"
#include "framework/logging/QzLogger.hpp"
#include "framework/loop/STimer.hpp"
#include "ui/kit/UIPopup.hpp"
#include "ui/title/VersionNumber.hpp"
#include "world/Extensions.hpp"

namespace zarvo {
namespace {

// One pointer for all VersionCheck instances; null until UseHttpClient sets it.
engine::http::HttpClient*& SharedClient() {
    static engine::http::HttpClient* client = nullptr;
    return client;
}

void LoadNext(const std::string& scene) {
    std::string error;
    if (!engine::SceneManager::LoadScene(scene, &error))
        LogManager::GetLogger("VersionCheck").Error("Scene " + scene + " not loaded: " + error);
}

}  // namespace

VersionCheck::VersionCheck() : logger_(LogManager::GetLogger("VersionCheck")) {}

// The client is stored without ownership, so the caller must keep it alive while checks use it;
// passing null returns later checks to clients of their own.
void VersionCheck::UseHttpClient(engine::http::HttpClient* client) { SharedClient() = client; }

const std::string& VersionCheck::AppVersion() const {
    return appVersion.empty() ? engine::Application::Version() : appVersion;
}

void VersionCheck::Start() {
    if (!popup) popup = engine::SceneManager::FindObjectOfType<UIPopup>(true);
    // The override has to come before Check below, which reads versionAddress for its request.
    if (auto address = engine::Application::ArgumentValue("-kelVersionUrl")) versionAddress = *address;
    if (txtVersion) txtVersion->text = kVersionPrefix + AppVersion();
    Check();
}

// Rebinding each frame is harmless because SetListener clears the event first, leaving one
// callback per button.
void VersionCheck::Update() {
    if (okButton)
        Extensions::SetListener(okButton->onClick, [this] {
            if (storeAddress.empty())
                logger_.Warn("No store page address is set");
            else
                engine::Browser::Open(storeAddress);
        });
    if (retryButton) Extensions::SetListener(retryButton->onClick, [this] { Check(); });
}

void VersionCheck::Check() {
    // Hides the message of an earlier failed check before a new attempt.
    if (popup && popup->panel) popup->panel->SetActive(false);
    if (versionAddress.empty()) {
        logger_.Info("No version address is set; the version check passes");
        Invoke("StartConnect", connectDelay);
        return;
    }
    engine::http::HttpClient* client = SharedClient();
    if (!client) {
        // A further check replaces the previous own client, which is destroyed by the assignment.
        ownClient_ = std::make_unique<engine::http::HttpClient>(&STimer::ExecuteOnMainThread);
        client = ownClient_.get();
    }
    // The answer may arrive after this component is destroyed. The weak copy expires together with
    // alive_, so the callback tests it before touching `this`.
    std::weak_ptr<char> alive = alive_;
    client->Get(versionAddress, [this, alive](engine::http::HttpResponse answer) {
        if (!alive.expired()) OnAnswer(answer);
    });
}

void VersionCheck::OnAnswer(const engine::http::HttpResponse& answer) {
    if (!answer.Ok()) return ShowRetry("The version file could not be fetched: " + answer.Problem());
    const std::string body =
        Utf8::Decode({reinterpret_cast<const std::uint8_t*>(answer.body.data()), answer.body.size()});
    // Cuts trailing white space for the log only. For an all-blank body the search gives npos, and
    // npos + 1 wraps to 0, so an empty text is logged.
    logger_.Info("Version file: " + std::string(body.substr(0, body.find_last_not_of(" \t\r\n") + 1)));
    const auto server = VersionNumber::FromVersionFile(body);
    if (!server) return ShowRetry("The version file holds no version");
    const auto app = VersionNumber::Parse(AppVersion());
    if (!app) return ShowRetry("The app's version " + AppVersion() + " is not a version");
    // Only a strictly newer server version stops here: server 1.3 against app 1.2 shows the popup,
    // while 1.2 against 1.2 or 1.3 goes on to connect.
    if (*server > *app) {
        ShowPopup(kNewerVersionText, true);
        return;
    }
    Invoke("StartConnect", connectDelay);
}

void VersionCheck::ShowRetry(const std::string& reason) {
    logger_.Info(reason);
    ShowPopup(retryMessage, false);
}

void VersionCheck::ShowPopup(const std::string& message, bool update) {
    // The flag makes the buttons exclusive: true shows OK alone, false shows retry alone.
    if (okButton) okButton->Owner().SetActive(update);
    if (retryButton) retryButton->Owner().SetActive(!update);
    if (popup) popup->Show(message);
}

void VersionCheck::StartConnect() { LoadNext(nextScene); }

void UITitle::Start() { Invoke("StartConnect", 3); }

void UITitle::StartConnect() { LoadNext(nextScene); }

void EngineVersionCheck::Awake() {
    // With no recommendation the running version is compared with itself, so no warning follows.
    const std::string& wanted = recommended.empty() ? engine::Application::EngineVersion() : recommended;
    if (engine::Application::EngineVersion() == wanted) return;
    LogManager::GetLogger("EngineVersionCheck")
        .Warn("This game is made for the long-term support release " + wanted + " of its engine (running " +
              engine::Application::EngineVersion() + ")" + (download.empty() ? "" : "; get it at " + download));
}

}  // namespace zarvo
