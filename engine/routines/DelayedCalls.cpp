/*
 * Holds scheduled calls in one list and runs those due at each frame's step. Cancelling only marks
 * an entry, and marked entries are removed once no step is running, so indices stay valid while
 * called methods schedule or cancel. Each component carries a count of its uncancelled calls,
 * which must match the list because the pending and cancel queries trust it.
 */
#include "engine/routines/DelayedCalls.hpp"

#include <algorithm>
#include <exception>
#include <string>

#include "engine/base/EngineLog.hpp"
#include "engine/base/Guarded.hpp"
#include "engine/core/Component.hpp"
#include "engine/reflect/MethodRegistry.hpp"
#include "engine/time/Time.hpp"

namespace engine {

DelayedCalls& DelayedCalls::Main() {
    static auto* calls = new DelayedCalls;  // never destroyed: components may outlive statics
    return *calls;
}

bool DelayedCalls::Schedule(Component& target, std::string_view method, double delaySeconds, double repeatSeconds) {
    // The lookup uses the component's run-time type, not Component.
    const MethodInfo* found = MethodRegistry::Find(typeid(target), method);
    if (!found || !found->Parameters().empty()) {
        EngineLog::Error("Trying to invoke method " + target.TypeName() + "." + std::string(method) +
                         ": no such parameterless method is registered");
        return false;
    }
    void* self = dynamic_cast<void*>(&target);
    // The current frame is stored so that even a call with no delay waits for a later frame.
    calls_.push_back({&target, self, found, Time::GameTime() + std::max(0.0, delaySeconds),
                      std::max(0.0, repeatSeconds), Time::FrameCount(), false});
    ++target.invokeCount_;
    return true;
}

void DelayedCalls::Drop(Call& call) {
    // Returning early keeps a second cancellation from lowering the component's count twice.
    if (call.cancelled) return;
    call.cancelled = true;
    --call.target->invokeCount_;
    ++cancelled_;
}

void DelayedCalls::Cancel(const Component& target) {
    // The count spares a walk through the list for components with nothing scheduled.
    if (target.invokeCount_ == 0) return;
    for (auto& call : calls_)
        if (call.target == &target) Drop(call);
}

void DelayedCalls::Cancel(const Component& target, std::string_view method) {
    if (target.invokeCount_ == 0) return;
    for (auto& call : calls_)
        if (call.target == &target && call.method->Name() == method) Drop(call);
}

bool DelayedCalls::IsPending(const Component& target) const { return target.invokeCount_ != 0; }

bool DelayedCalls::IsPending(const Component& target, std::string_view method) const {
    if (target.invokeCount_ == 0) return false;
    return std::any_of(calls_.begin(), calls_.end(), [&](const Call& c) {
        return !c.cancelled && c.target == &target && c.method->Name() == method;
    });
}

void DelayedCalls::Clear() {
    for (auto& call : calls_) Drop(call);
    // During a step the entries are only marked, since emptying the list would pull it from under
    // the loop in RunDue, which clears them at its end.
    if (running_ == 0) {
        calls_.clear();
        cancelled_ = 0;
    }
}

void DelayedCalls::RunDue() {
    const double now = Time::GameTime();
    const std::int64_t frame = Time::FrameCount();
    ++running_;
    // By index: a called method may schedule (append) or cancel calls.
    for (std::size_t i = 0; i < calls_.size(); ++i) {
        // Calls added during this loop carry the current frame, so they are passed over until the
        // next one.
        if (calls_[i].cancelled || calls_[i].frame >= frame || calls_[i].due > now) continue;
        if (calls_[i].target->IsDestroyed()) continue;  // its cancellation comes with the destruction
        // A copy, because the method may schedule calls and make the vector move its storage,
        // leaving a reference dangling.
        Call call = calls_[i];
        if (call.repeat > 0) {
            // Advances from the due time, not from now, so no repeat is lost: due at 1.0,
            // repeating every 0.5, at time 2.2 it runs on three successive frames if these are
            // short, then waits for 2.5.
            calls_[i].due += call.repeat;
        } else {
            Drop(calls_[i]);  // before the call, so that the method may invoke itself again
        }
        Guarded(
            EngineLog::Error, [&] { return "Invoked method " + call.target->TypeName() + "." + call.method->Name(); },
            [&] { call.method->Call(call.self, {}); }, kThrewWording);
    }
    --running_;
    // Only the outermost step removes entries, as a called method may itself have started a nested
    // one.
    if (running_ == 0 && cancelled_ > 0) {
        std::erase_if(calls_, [](const Call& c) { return c.cancelled; });
        cancelled_ = 0;
    }
}

}  // namespace engine
