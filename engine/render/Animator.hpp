#pragma once
// Sprite animation driven by a state machine with named parameters (bool, float, int and
// trigger), read from content ("animations/NAME.json"):
//   {"name": "Slime", "sprites": "sprites/slime.json", "defaultState": "Idle",
//    "parameters": {"IsMoving": "bool", "Direction": "int", "AttackSpeed": "float",
//                   "teleport": "trigger"},
//    "states": [{"name": "Idle", "frames": ["slime_0", "slime_1"], "fps": 4, "loop": true,
//                "speedParameter": "AttackSpeed", "events": [{"frame": 1, "function": "AttackTimer"}]}],
//    "transitions": [{"from": "Any", "to": "Walk",
//                     "conditions": [{"parameter": "IsMoving", "mode": "If"}]}]}
// Condition modes: If, IfNot (bools and triggers), Greater, Less, Equals, NotEqual (with
// "threshold"). A transition marked "exitTime": true waits for the state's frames to end.
// A trigger stays set until a transition consumes it or ResetTrigger.
//
// Each frame while enabled, the animator advances the state's time, takes the first
// transition whose conditions hold (those from "Any" first, never into the current state)
// and shows the frame's sprite on the SpriteRenderer of its object. Entering a state calls
// the state's behaviours; a frame with an event calls that method by name on the
// components of the object.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.hpp"
#include "engine/render/Sprite.hpp"

namespace engine {

class Animator;

enum class AnimatorParameterType { Bool, Float, Int, Trigger };

struct AnimatorStateInfo {
    std::string name;
    float length = 0;  // seconds of one pass through the frames
    float normalizedTime = 0;
};

// Called when the animator enters a state it was added to.
class StateMachineBehaviour {
public:
    virtual ~StateMachineBehaviour() = default;
    virtual void OnStateEnter(Animator& animator, const AnimatorStateInfo& state) = 0;
};

struct AnimatorController {
    struct Event {
        int frame = 0;
        std::string function;
    };
    struct State {
        std::string name;
        std::vector<SpriteRef> frames;
        float fps = 10;
        bool loop = true;
        std::string speedParameter;
        std::vector<Event> events;
        float Length() const { return frames.empty() || fps <= 0 ? 0 : frames.size() / fps; }
    };
    struct Condition {
        std::string parameter;
        std::string mode;
        float threshold = 0;
    };
    struct Transition {
        int from = -1;  // -1: any state
        int to = 0;
        bool exitTime = false;
        std::vector<Condition> conditions;
    };

    std::string name;
    std::map<std::string, AnimatorParameterType, std::less<>> parameters;
    std::vector<State> states;
    std::vector<Transition> transitions;
    int defaultState = 0;

    int StateIndex(std::string_view state) const;
    // Cached; none with a log line when missing or malformed.
    static std::shared_ptr<const AnimatorController> Load(std::string_view path);
};

class Animator : public Component {
public:
    void SetController(std::shared_ptr<const AnimatorController> controller);
    bool SetControllerPath(const std::string& path);
    const AnimatorController* Controller() const { return controller_.get(); }
    // The controller's animation set name (empty without one).
    const std::string& ControllerName() const;

    void SetBool(std::string_view name, bool value);
    void SetFloat(std::string_view name, float value);
    void SetInteger(std::string_view name, int value);
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    bool GetBool(std::string_view name) const;
    float GetFloat(std::string_view name) const;
    int GetInteger(std::string_view name) const;
    // Whether the controller declares the parameter.
    bool HasParameter(std::string_view name) const;

    // Stable parameter id of a name.
    static int StringToHash(std::string_view name);

    AnimatorStateInfo CurrentState() const;
    void Play(std::string_view state);
    void AddBehaviour(std::string_view state, std::shared_ptr<StateMachineBehaviour> behaviour);

    // Advances by `seconds` (the per-frame update passes the frame time).
    void Step(float seconds);

protected:
    void Update() override;

private:
    void Enter(int state);
    bool Holds(const AnimatorController::Condition& c) const;
    void ShowFrame();

    std::shared_ptr<const AnimatorController> controller_;
    std::map<std::string, float, std::less<>> values_;  // bools and triggers as 0 or 1
    std::map<std::string, std::vector<std::shared_ptr<StateMachineBehaviour>>, std::less<>> behaviours_;
    int state_ = -1;
    float time_ = 0;
    int lastFrame_ = -1;
};

}  // namespace engine
