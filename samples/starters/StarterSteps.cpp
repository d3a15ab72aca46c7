/*
 * Stateless steps for the scene scripts: reading a port, loading a scene, toggling a part and
 * filling fields from the process arguments. Failures are reported here, so a caller only has to
 * stop, and a null widget is accepted throughout.
 */
#include "samples/starters/StarterSteps.hpp"

#include <charconv>
#include <string>

#include "engine/core/GameObject.hpp"
#include "engine/core/SceneManager.hpp"
#include "engine/widgets/InputField.hpp"
#include "framework/hub/KelArgs.hpp"
#include "framework/logging/Logs.hpp"
#include "screens/kit/DialogBoxUi.hpp"
#include "screens/kit/ScreenServices.hpp"

namespace zarvo::StarterSteps {

std::optional<int> PortOf(const engine::InputField* field) {
    const std::string text = field ? field->Text() : std::string();
    int port = -1;
    const char* end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, port);
    // The parser stops at the first character it cannot use, so the whole text must be consumed:
    // "80a" stops before the end, "70000" parses but is above 65535, "-1" parses but is negative.
    // A null field reads as empty text and fails here too.
    if (text.empty() || error != std::errc() || at != end || port < 0 || port > 65535) {
        Logs::Error("Invalid port");
        DialogBoxUi::ShowError("Invalid port");
        return std::nullopt;
    }
    return port;
}

void LoadScene(const std::string& name) {
    std::string error;
    if (!engine::SceneManager::LoadScene(name, &error)) Logs::Error("Cannot load the scene " + name + ": " + error);
}

void ShowOnlyWhen(engine::Component* part, bool shown) {
    if (part && part->Owner().ActiveSelf() != shown) part->Owner().SetActive(shown);
}

void ShowStartedMasterAddress(engine::InputField* ip, engine::InputField* port) {
    const KelArgs& args = ScreenServices::Args();
    if (ip && args.MasterIp) ip->SetTextWithoutNotify(*args.MasterIp);
    if (port && args.IsProvided(KelArgs::Names::MasterPort))
        port->SetTextWithoutNotify(std::to_string(args.MasterPort));
}

}  // namespace zarvo::StarterSteps
