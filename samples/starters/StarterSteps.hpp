#pragma once
// What the starter panels and the demo scene scripts share: a port typed by a person (a
// decimal integer in 0..65535, else "Invalid port" is logged and shown in an error
// dialog and the caller starts nothing), a scene load by name that logs its failure, and
// a button shown only when it should be (written only when the flag changes), and the
// master address the process was started with (-kelMasterIp, -kelMasterPort) put into
// the panels' fields in place of the scene's text.
#include <optional>
#include <string>

namespace engine {
class Component;
class InputField;
}  // namespace engine

namespace zarvo::StarterSteps {

std::optional<int> PortOf(const engine::InputField* field);
void LoadScene(const std::string& name);
void ShowOnlyWhen(engine::Component* part, bool shown);
// Each field whose argument the process was given shows its value; the others keep
// theirs. Either field may be none.
void ShowStartedMasterAddress(engine::InputField* ip, engine::InputField* port);

}  // namespace zarvo::StarterSteps
