/*
 * Keeps each started coroutine in `roots_` under its id and the waits in `pending_`. Start runs a
 * coroutine until it first suspends; a co_await on a wait type lands in Suspend, which records the
 * innermost coroutine together with the id of its root. RunDue takes the whole list, puts back the
 * waits that are not over and hands the others to Resume, which also destroys roots that have
 * ended or were asked to stop. Waits name their root by id, not by pointer, so a failed lookup
 * reveals a stale one.
 */
#include "engine/routines/RoutineScheduler.hpp"

#include <stdexcept>
#include <string>

#include "engine/base/EngineLog.hpp"
#include "engine/base/Guarded.hpp"
#include "engine/core/Component.hpp"
#include "engine/time/Time.hpp"

namespace engine {
namespace {

std::string Describe(const Component* owner) {
    if (!owner) return "a routine";
    return "a routine of " + owner->TypeName() + " on '" + owner->Name() + "'";
}

}  // namespace

RoutineScheduler& RoutineScheduler::Main() {
    static auto* scheduler = new RoutineScheduler;  // never destroyed: frames may refer to live objects
    return *scheduler;
}

RoutineScheduler::~RoutineScheduler() { Clear(); }

RoutineHandle RoutineScheduler::Start(Routine routine, Component* owner) {
    // Takes the frame out of `routine`, whose destructor would otherwise destroy it.
    Routine::Handle handle = std::exchange(routine.handle_, {});
    if (!handle) return {};
    std::uint64_t id = nextId_++;
    handle.promise().scheduler = this;
    handle.promise().rootId = id;
    // Registered before the first resume, because Resume looks the id up and the body may stop
    // itself by it. A routine that ends without waiting is already gone when its handle is
    // returned.
    roots_.emplace(id, Root{handle, owner});
    if (owner) ++owner->routineCount_;
    Resume(id, handle);
    return {id};
}

bool RoutineScheduler::Stop(RoutineHandle handle) {
    auto it = roots_.find(handle.id);
    if (it == roots_.end()) return false;
    if (it->second.running > 0) {
        // It is on the call stack: destroying its frame now would pull the stack from
        // under it. It ends when it next suspends.
        it->second.stopRequested = true;
    } else {
        Destroy(handle.id);
    }
    return true;
}

void RoutineScheduler::StopAll(const Component* owner) {
    if (!owner || owner->routineCount_ == 0) return;
    // Ids are collected first: Stop erases from `roots_`, which would break an iteration over it.
    std::vector<std::uint64_t> ids;
    for (const auto& [id, root] : roots_)
        if (root.owner == owner) ids.push_back(id);
    for (auto id : ids) Stop({id});
}

void RoutineScheduler::Clear() {
    pending_.clear();
    due_.clear();
    while (!roots_.empty()) Destroy(roots_.begin()->first);
}

bool RoutineScheduler::IsRunning(RoutineHandle handle) const { return roots_.count(handle.id) != 0; }

const Component* RoutineScheduler::OwnerOf(RoutineHandle handle) const {
    auto it = roots_.find(handle.id);
    return it == roots_.end() ? nullptr : it->second.owner;
}

void RoutineScheduler::Destroy(std::uint64_t rootId) {
    auto it = roots_.find(rootId);
    if (it == roots_.end()) return;
    Root root = it->second;
    if (root.owner) --root.owner->routineCount_;
    // Erase first: the frame's destructors may start or stop routines.
    roots_.erase(it);
    // Its pending wait stays in the list, but nothing reads a wait whose routine is gone.
    root.handle.destroy();
}

void RoutineScheduler::Resume(std::uint64_t rootId, std::coroutine_handle<> leaf) {
    auto it = roots_.find(rootId);
    if (it == roots_.end()) return;
    Root* root = &it->second;  // node addresses survive rehashing by nested starts
    // Above zero while code of this root is on the call stack; Stop then only sets its flag, which
    // is acted on below once the depth is back at 0.
    ++root->running;
    leaf.resume();
    --root->running;
    if (root->running > 0) return;
    // Asks the root, not `leaf`: an inner routine that ends resumes its awaiter within the same
    // resume() call, so the root may have finished too.
    if (root->handle.done()) {
        // Nobody awaits a root, so an exception that left it can only be logged.
        if (auto error = root->handle.promise().error)
            EngineLog::Error(Describe(root->owner) +
                             " ended with an error: " + Failure::Of(error).Text("unknown exception"));
        Destroy(rootId);
    } else if (root->stopRequested) {
        Destroy(rootId);
    }
}

void RoutineScheduler::Suspend(Routine::Handle self, WaitKind kind, double until, WaitUntil* condition) {
    auto& promise = self.promise();
    if (!promise.scheduler) throw std::logic_error("a routine waits without having been started");
    promise.scheduler->pending_.push_back({promise.rootId, self, kind, until, Time::FrameCount(), condition});
}

void RoutineScheduler::RunDue() {
    const std::int64_t frame = Time::FrameCount();
    const double gameTime = Time::GameTime();
    const double realTime = Time::UnscaledTime();
    due_.clear();
    std::swap(due_, pending_);  // waits registered while resuming go to the fresh list
    for (std::size_t i = 0; i < due_.size(); ++i) {
        // A copy, so that it stays valid if the code run below changes `due_`, as Clear does.
        Pending wait = due_[i];
        if (!roots_.count(wait.root)) continue;  // stopped: its frame is gone
        bool over = false;
        // A wait made in frame 10 is first tested in frame 11, even WaitSeconds{0}.
        if (wait.frame < frame) {
            switch (wait.kind) {
                case WaitKind::GameTime:
                    over = gameTime >= wait.until;
                    break;
                case WaitKind::RealTime:
                    over = realTime >= wait.until;
                    break;
                case WaitKind::Frame:
                    over = true;
                    break;
                case WaitKind::Condition:
                    // Also over when the predicate threw; the resumed co_await then rethrows the
                    // error.
                    over = wait.condition->Poll();
                    break;
            }
        }
        if (!over) {
            pending_.push_back(wait);
            continue;
        }
        Resume(wait.root, wait.leaf);  // Resume checks again: the predicate may have stopped it
    }
    due_.clear();
}

// The deadline is fixed here: at game time 2.5 a wait of 1 ends in the first later frame at 3.5 or
// beyond.
void WaitSeconds::await_suspend(Routine::Handle self) const {
    RoutineScheduler::Suspend(self, RoutineScheduler::WaitKind::GameTime, Time::GameTime() + seconds, nullptr);
}

void WaitRealSeconds::await_suspend(Routine::Handle self) const {
    RoutineScheduler::Suspend(self, RoutineScheduler::WaitKind::RealTime, Time::UnscaledTime() + seconds, nullptr);
}

void NextFrame::await_suspend(Routine::Handle self) const {
    RoutineScheduler::Suspend(self, RoutineScheduler::WaitKind::Frame, 0, nullptr);
}

void WaitUntil::await_suspend(Routine::Handle self) {
    // `this` lives in the suspended coroutine's frame, so the pointer holds for as long as the
    // root exists.
    RoutineScheduler::Suspend(self, RoutineScheduler::WaitKind::Condition, 0, this);
}

}  // namespace engine
