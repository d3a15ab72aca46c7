#pragma once
// Calls of a component's registered parameterless methods by name, after a delay of game
// time and optionally repeated. A call is due at the earliest on the frame after the one in
// which it was scheduled; a repeated call that fell behind catches up one call per frame.
// Destroying the component cancels its calls. Main thread only.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace engine {

class Component;
class MethodInfo;

class DelayedCalls {
public:
    static DelayedCalls& Main();

    // False (and an error line) when the component's type has no such parameterless method.
    bool Schedule(Component& target, std::string_view method, double delaySeconds, double repeatSeconds);
    void Cancel(const Component& target);
    void Cancel(const Component& target, std::string_view method);
    bool IsPending(const Component& target) const;
    bool IsPending(const Component& target, std::string_view method) const;
    void Clear();

    // The frame's step: runs the calls that are due.
    void RunDue();

private:
    struct Call {
        Component* target;
        void* self;  // the target as its most-derived type, as the method expects it
        const MethodInfo* method;
        double due;
        double repeat;  // 0 for a single call
        std::int64_t frame;
        bool cancelled;
    };

    void Drop(Call& call);

    std::vector<Call> calls_;
    int running_ = 0;
    std::size_t cancelled_ = 0;
};

}  // namespace engine
