#pragma once
// The thread that runs the game database's statements for the stores (a StoreWorker
// whose thread closes its Database connection when it ends), so that the main
// loop never waits for SQLite, another process's lock, fdatasync or a password hash of
// a store. Work runs one piece at a time, in the order it was submitted, on the
// worker's own connection (each thread has its own, see Database); its result is
// handed to the main loop (STimer's queue of main-thread actions by default) and the
// callbacks run there in the order of submission, exactly once each.
//
// Stop, also run at destruction, lets everything submitted before it run, closes the
// worker's connection and ends the thread: a write that was submitted is committed
// before the process goes on, and so is every write whose success was answered. Work
// submitted after Stop is not run; its callback gets an error (kind Other).
//
// Run, Call, Stop and WaitIdle belong to the thread that owns the worker (the main
// loop); the work itself must not call them.
#include "framework/master/stores/StoreWorker.hpp"

namespace zarvo {

class DatabaseWorker final : public StoreWorker {
public:
    explicit DatabaseWorker(HandOver handOver = &STimer::ExecuteOnMainThread);
};

}  // namespace zarvo
