#include "framework/loop/QzUpdateRunner.hpp"

#include <algorithm>
#include <exception>
#include <string>

#include "framework/logging/LogGuarded.hpp"
#include "framework/logging/Logs.hpp"

namespace zarvo {
namespace {
bool Holds(const std::vector<IUpdatable*>& list, const IUpdatable* p) {
    return std::find(list.begin(), list.end(), p) != list.end();
}
}  // namespace

// Never destroyed: objects that forget themselves in their destructors may outlive it
// (statics destroyed at exit, after this one would have been).
QzUpdateRunner& QzUpdateRunner::Instance() {
    static QzUpdateRunner* const runner = new QzUpdateRunner;
    return *runner;
}

void QzUpdateRunner::Add(IUpdatable* updatable) {
    if (!updatable) return;
    std::erase(pendingRemove_, updatable);
    if (!Holds(pendingAdd_, updatable) && !Holds(runnables_, updatable)) pendingAdd_.push_back(updatable);
}

void QzUpdateRunner::Remove(IUpdatable* updatable) {
    if (updatable && !Holds(pendingRemove_, updatable)) pendingRemove_.push_back(updatable);
}

void QzUpdateRunner::Forget(IUpdatable* updatable) {
    if (!updatable) return;
    std::erase(pendingAdd_, updatable);
    std::erase(pendingRemove_, updatable);
    if (updating_) {
        std::replace(runnables_.begin(), runnables_.end(), updatable, static_cast<IUpdatable*>(nullptr));
    } else {
        std::erase(runnables_, updatable);
    }
}

void QzUpdateRunner::Update() {
    if (!pendingAdd_.empty()) {
        runnables_.insert(runnables_.end(), pendingAdd_.begin(), pendingAdd_.end());
        pendingAdd_.clear();
    }
    updating_ = true;
    // Additions made by a step go to the pending list, so the runnables do not grow here.
    for (std::size_t i = 0; i < runnables_.size(); ++i) {
        IUpdatable* updatable = runnables_[i];
        if (!updatable) continue;
        LogGuarded("Update failed", [updatable] { updatable->Update(); });
    }
    updating_ = false;
    std::erase(runnables_, nullptr);
    if (!pendingRemove_.empty()) {
        for (IUpdatable* updatable : pendingRemove_) std::erase(runnables_, updatable);
        pendingRemove_.clear();
    }
}

void QzUpdateRunner::NotifyApplicationQuit() { ApplicationQuit.Invoke(); }

}  // namespace zarvo
