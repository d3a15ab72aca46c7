/*
 * Reads an animation's JSON into a controller that animators with the same path share, then plays
 * it. Each frame Update hands the frame time to Step, which moves the state's clock and either
 * enters another state through a transition or lets ShowFrame pick the sprite for that clock.
 * state_, time_ and lastFrame_ describe the playback and are reset together in Enter; a state_ of
 * -1 means that nothing plays. Parameter values live in the animator, not in the controller, so
 * they can be set before there is a controller and outlast a change of it.
 */
#include "engine/render/Animator.hpp"

#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/base/EngineLog.hpp"
#include "engine/reflect/MethodRegistry.hpp"
#include "engine/render/SpriteRenderer.hpp"
#include "engine/resources/Resources.hpp"
#include "engine/time/Time.hpp"

namespace engine {
namespace {

std::shared_ptr<const AnimatorController> Parse(std::string_view path, std::string& error) {
    auto text = Resources::ReadText(path, &error);
    if (!text) return nullptr;
    // With exceptions off, malformed text gives a discarded value. That is no object, so it ends
    // in the same error as a document without states.
    auto doc = nlohmann::json::parse(*text, nullptr, false);
    if (!doc.is_object() || !doc.contains("states") || !doc["states"].is_array() || doc["states"].empty()) {
        error = "needs a list of states";
        return nullptr;
    }
    auto c = std::make_shared<AnimatorController>();
    c->name = doc.value("name", std::string());
    const std::string sprites = doc.value("sprites", std::string());
    if (doc.contains("parameters") && doc["parameters"].is_object()) {
        for (auto& [name, kind] : doc["parameters"].items()) {
            const std::string k = kind.is_string() ? kind.get<std::string>() : "";
            if (k == "bool")
                c->parameters[name] = AnimatorParameterType::Bool;
            else if (k == "float")
                c->parameters[name] = AnimatorParameterType::Float;
            else if (k == "int")
                c->parameters[name] = AnimatorParameterType::Int;
            else if (k == "trigger")
                c->parameters[name] = AnimatorParameterType::Trigger;
            else {
                error = "parameter " + name + " has no known type";
                return nullptr;
            }
        }
    }
    for (const auto& s : doc["states"]) {
        if (!s.is_object() || !s.contains("name") || !s["name"].is_string()) {
            error = "every state needs a name";
            return nullptr;
        }
        AnimatorController::State state;
        state.name = s["name"].get<std::string>();
        state.fps = s.value("fps", 10.0f);
        state.loop = s.value("loop", true);
        state.speedParameter = s.value("speedParameter", std::string());
        if (s.contains("frames") && s["frames"].is_array()) {
            for (const auto& f : s["frames"]) {
                // A frame that is no string counts as missing, and one missing frame rejects the
                // whole controller.
                auto sprite = f.is_string() ? SpriteLibrary::Find(sprites, f.get<std::string>()) : nullptr;
                if (!sprite) {
                    error = "state " + state.name + " names a frame that " + sprites + " lacks";
                    return nullptr;
                }
                state.frames.push_back(std::move(sprite));
            }
        }
        // An event without a function name is dropped silently; one without a frame number belongs
        // to frame 0.
        if (s.contains("events") && s["events"].is_array())
            for (const auto& e : s["events"])
                if (e.is_object() && e.contains("function") && e["function"].is_string())
                    state.events.push_back({e.value("frame", 0), e["function"].get<std::string>()});
        c->states.push_back(std::move(state));
    }
    // StateIndex answers -1 for an unknown name and max turns that into 0, so a misspelt default
    // starts the first state. The check at the top made sure there is one.
    c->defaultState = std::max(0, c->StateIndex(doc.value("defaultState", c->states[0].name)));
    if (doc.contains("transitions") && doc["transitions"].is_array()) {
        for (const auto& t : doc["transitions"]) {
            if (!t.is_object()) continue;
            AnimatorController::Transition tr;
            const std::string from = t.value("from", std::string("Any"));
            // All states are read by now, so their order in the text does not matter. Both "Any"
            // and an unknown name give -1 here, which is why the test below looks at the name as
            // well.
            tr.from = from == "Any" ? -1 : c->StateIndex(from);
            tr.to = c->StateIndex(t.value("to", std::string()));
            if ((from != "Any" && tr.from < 0) || tr.to < 0) {
                error = "a transition names an unknown state";
                return nullptr;
            }
            tr.exitTime = t.value("exitTime", false);
            if (t.contains("conditions") && t["conditions"].is_array())
                for (const auto& k : t["conditions"])
                    if (k.is_object())
                        tr.conditions.push_back({k.value("parameter", std::string()),
                                                 k.value("mode", std::string("If")), k.value("threshold", 0.0f)});
            c->transitions.push_back(std::move(tr));
        }
    }
    return c;
}

}  // namespace

int AnimatorController::StateIndex(std::string_view state) const {
    for (std::size_t i = 0; i < states.size(); ++i)
        if (states[i].name == state) return static_cast<int>(i);
    return -1;
}

// A failed load is cached as null too, so a bad path is parsed and logged once and later calls
// return null at once.
std::shared_ptr<const AnimatorController> AnimatorController::Load(std::string_view path) {
    static std::map<std::string, std::shared_ptr<const AnimatorController>, std::less<>> cache;
    if (auto it = cache.find(path); it != cache.end()) return it->second;
    std::string error;
    auto c = Parse(path, error);
    if (!c) EngineLog::Error("Animation " + std::string(path) + " not loaded: " + error);
    cache.emplace(std::string(path), c);
    return c;
}

// Keeps parameter values and behaviours; the latter go by state name and so also serve a state of
// that name in the new controller. Null stops the playback.
void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
    controller_ = std::move(controller);
    state_ = -1;
    if (controller_) Enter(controller_->defaultState);
}

// A path that fails to load still replaces the current controller, with null.
bool Animator::SetControllerPath(const std::string& path) {
    auto c = AnimatorController::Load(path);
    SetController(c);
    return c != nullptr;
}

const std::string& Animator::ControllerName() const {
    static const std::string none;
    return controller_ ? controller_->name : none;
}

// All kinds share one map of floats, and undeclared names are stored as well. Integers are exact
// up to 16777216; 16777217 is stored as 16777216.
void Animator::SetBool(std::string_view n, bool v) { values_[std::string(n)] = v ? 1.0f : 0.0f; }
void Animator::SetFloat(std::string_view n, float v) { values_[std::string(n)] = v; }
void Animator::SetInteger(std::string_view n, int v) { values_[std::string(n)] = static_cast<float>(v); }
void Animator::SetTrigger(std::string_view n) { values_[std::string(n)] = 1.0f; }
void Animator::ResetTrigger(std::string_view n) { values_[std::string(n)] = 0.0f; }

bool Animator::GetBool(std::string_view n) const {
    auto it = values_.find(n);
    return it != values_.end() && it->second != 0;
}
float Animator::GetFloat(std::string_view n) const {
    auto it = values_.find(n);
    return it == values_.end() ? 0.0f : it->second;
}
// Rounds to the nearest integer, halves away from zero: 2.5 reads as 3.
int Animator::GetInteger(std::string_view n) const { return static_cast<int>(std::lround(GetFloat(n))); }
bool Animator::HasParameter(std::string_view n) const {
    return controller_ && controller_->parameters.find(n) != controller_->parameters.end();
}

int Animator::StringToHash(std::string_view name) {
    std::uint32_t h = 2166136261u;  // FNV-1a
    // The unsigned char makes bytes from 0x80 up hash alike whether or not the platform's char is
    // signed.
    for (unsigned char c : name) h = (h ^ c) * 16777619u;
    return static_cast<int>(h);
}

// The normalized time keeps counting over loops: 4 frames at 8 fps last 0.5 s, so after 1.25 s it
// is 2.5.
AnimatorStateInfo Animator::CurrentState() const {
    if (!controller_ || state_ < 0) return {};
    const auto& s = controller_->states[state_];
    const float len = s.Length();
    return {s.name, len, len > 0 ? time_ / len : 0};
}

// An unknown state is ignored; naming the current one restarts it.
void Animator::Play(std::string_view state) {
    if (!controller_) return;
    const int i = controller_->StateIndex(state);
    if (i >= 0) Enter(i);
}

void Animator::AddBehaviour(std::string_view state, std::shared_ptr<StateMachineBehaviour> behaviour) {
    if (behaviour) behaviours_[std::string(state)].push_back(std::move(behaviour));
}

void Animator::Enter(int state) {
    state_ = state;
    time_ = 0;
    // No frame has the number -1, so ShowFrame fires the events of the first frame even when the
    // previous state stopped on the same number.
    lastFrame_ = -1;
    ShowFrame();
    const AnimatorStateInfo info = CurrentState();
    if (auto it = behaviours_.find(info.name); it != behaviours_.end()) {
        // A copy, because a behaviour may add another to this state while the list is walked. The
        // added one is first called on the next entry.
        const auto list = it->second;
        for (const auto& b : list) b->OnStateEnter(*this, info);
    }
}

// A parameter that was never set reads as 0, so IfNot holds for it. An unknown mode never holds
// and thus blocks its transition.
bool Animator::Holds(const AnimatorController::Condition& c) const {
    const float v = GetFloat(c.parameter);
    if (c.mode == "If") return v != 0;
    if (c.mode == "IfNot") return v == 0;
    if (c.mode == "Greater") return v > c.threshold;
    if (c.mode == "Less") return v < c.threshold;
    if (c.mode == "Equals") return v == c.threshold;
    if (c.mode == "NotEqual") return v != c.threshold;
    return false;
}

void Animator::Step(float seconds) {
    if (!controller_ || state_ < 0) return;
    const auto& states = controller_->states;
    const auto& current = states[state_];
    // The speed parameter multiplies the time: at 0, or while unset, the state stands still.
    time_ += seconds * (current.speedParameter.empty() ? 1.0f : GetFloat(current.speedParameter));
    for (int pass = 0; pass < 2; ++pass) {  // any-state transitions first
        for (const auto& t : controller_->transitions) {
            // Pass 0 takes the transitions from any state, pass 1 those from the current one.
            // Skipping those into the current state keeps a condition that stays true from
            // restarting it in every step.
            if ((pass == 0) != (t.from < 0) || (t.from >= 0 && t.from != state_) || t.to == state_) continue;
            // A looping state has no end, so exitTime never lets go of it. Otherwise 3 frames at
            // 10 fps must have run for 0.3 s.
            if (t.exitTime && (states[state_].loop || time_ < states[state_].Length())) continue;
            bool ok = true;
            for (const auto& c : t.conditions) ok = ok && Holds(c);
            if (!ok) continue;
            // Triggers are consumed only once all conditions hold, so a failed try leaves them
            // set. This comes before Enter so that a trigger set by a behaviour or event in there
            // survives.
            for (const auto& c : t.conditions) {
                auto p = controller_->parameters.find(c.parameter);
                if (p != controller_->parameters.end() && p->second == AnimatorParameterType::Trigger)
                    values_[c.parameter] = 0;
            }
            Enter(t.to);  // shows the new state's first frame
            return;
        }
    }
    ShowFrame();
}

void Animator::ShowFrame() {
    const auto& s = controller_->states[state_];
    // A state without frames leaves the previous sprite in place and fires no events.
    if (s.frames.empty()) return;
    const int count = static_cast<int>(s.frames.size());
    int frame = static_cast<int>(std::floor(time_ * s.fps));
    // With 4 frames at 10 fps, 0.55 s gives frame 5: a loop shows 1, otherwise the last frame, 3,
    // stays. Adding count keeps a negative clock in range, so -1 becomes 3.
    frame = s.loop ? ((frame % count) + count) % count : std::clamp(frame, 0, count - 1);
    if (auto* r = GetComponent<SpriteRenderer>()) r->sprite = s.frames[frame];
    if (frame != lastFrame_) {
        // Stored before the calls, so that a method stepping this animator does not fire the same
        // frame's events again.
        lastFrame_ = frame;
        for (const auto& e : s.events) {
            if (e.frame != frame) continue;
            for (std::size_t i = 0; i < Owner().ComponentCount(); ++i) {
                // Caught per component, so a failing method keeps neither the other components nor
                // the animation from going on. Components without the method just return false.
                try {
                    MethodRegistry::InvokeByName(Owner().ComponentAt(i), e.function);
                } catch (const std::exception& ex) {
                    EngineLog::Error("Animation event " + e.function + " failed: " + ex.what());
                }
            }
        }
    }
}

void Animator::Update() { Step(static_cast<float>(Time::DeltaTime())); }

}  // namespace engine
