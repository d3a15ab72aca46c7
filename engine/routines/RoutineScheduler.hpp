#pragma once
// Runs the started routines of the process: each frame's routine step resumes the ones
// whose wait is over. Routines started on a component belong to it and are stopped when it
// is destroyed or its object is deactivated. Main thread only.
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/routines/Routine.hpp"

namespace engine {

class Component;

class RoutineScheduler {
public:
    static RoutineScheduler& Main();

    RoutineScheduler() = default;
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;
    ~RoutineScheduler();

    // Runs the routine up to its first wait and keeps it; `owner` may be null. An empty
    // handle when the routine is empty.
    RoutineHandle Start(Routine routine, Component* owner = nullptr);
    // Stops a routine (and the routines it awaits). A routine that stops itself ends at its
    // next wait. False when the handle names no running routine.
    bool Stop(RoutineHandle handle);
    void StopAll(const Component* owner);
    void Clear();

    bool IsRunning(RoutineHandle handle) const;
    // The component that owns the routine, or null.
    const Component* OwnerOf(RoutineHandle handle) const;
    std::size_t Count() const { return roots_.size(); }

    // The frame's routine step: resumes every routine whose wait is over.
    void RunDue();

private:
    friend struct WaitSeconds;
    friend struct WaitRealSeconds;
    friend struct NextFrame;
    friend struct WaitUntil;

    enum class WaitKind { GameTime, RealTime, Frame, Condition };

    struct Root {
        Routine::Handle handle;
        Component* owner = nullptr;
        int running = 0;  // nesting depth of resumes in progress
        bool stopRequested = false;
    };
    struct Pending {
        std::uint64_t root;
        std::coroutine_handle<> leaf;  // the innermost routine, the one that waits
        WaitKind kind;
        double until;
        std::int64_t frame;  // frame of the suspension: nothing resumes in that same frame
        WaitUntil* condition;
    };

    static void Suspend(Routine::Handle self, WaitKind kind, double until, WaitUntil* condition);
    void Resume(std::uint64_t rootId, std::coroutine_handle<> leaf);
    void Destroy(std::uint64_t rootId);

    std::unordered_map<std::uint64_t, Root> roots_;
    std::vector<Pending> pending_;
    std::vector<Pending> due_;
    std::uint64_t nextId_ = 1;
};

}  // namespace engine
