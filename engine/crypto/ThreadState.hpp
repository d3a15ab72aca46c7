#pragma once
// The library keeps state per thread (its error queue, random generators) and frees it
// when the thread ends. A long-lived thread that uses it now and then (a worker of a
// pool that outlives every owner) releases that state after its work, so that nothing
// is left behind if the thread is never joined; the next use makes it again.

namespace engine::crypto {

void ReleaseThreadState();

}  // namespace engine::crypto
