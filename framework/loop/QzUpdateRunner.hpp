#pragma once
// Runs the per-frame step of every registered object once per frame, in the order
// registered. Additions take effect before the next step, removals after it, so an
// object added and removed between two frames is run once and then dropped. An object
// is never held twice. Main loop only.
#include <cstddef>
#include <vector>

#include "engine/base/Event.hpp"
#include "framework/loop/IUpdatable.hpp"

namespace zarvo {

class QzUpdateRunner {
public:
    QzUpdateRunner() = default;
    QzUpdateRunner(const QzUpdateRunner&) = delete;
    QzUpdateRunner& operator=(const QzUpdateRunner&) = delete;

    static QzUpdateRunner& Instance();

    // Registers from the next frame on; does nothing when already registered or about
    // to be. Cancels a removal asked earlier in the same frame.
    void Add(IUpdatable* updatable);
    // Unregisters after the next frame's steps have run.
    void Remove(IUpdatable* updatable);
    // Drops the object from every list at once and never calls it again, also in the
    // middle of a frame: for an object that is being destroyed.
    void Forget(IUpdatable* updatable);

    // One frame: registers the pending additions, runs every step (a step that throws
    // is logged), then applies the pending removals.
    void Update();

    std::size_t Count() const { return runnables_.size(); }

    engine::Event<> ApplicationQuit;
    // Raises ApplicationQuit; the frame loop calls it when the application quits.
    void NotifyApplicationQuit();

private:
    std::vector<IUpdatable*> pendingAdd_;
    std::vector<IUpdatable*> pendingRemove_;
    std::vector<IUpdatable*> runnables_;  // a forgotten slot is null until the frame ends
    bool updating_ = false;
};

}  // namespace zarvo
