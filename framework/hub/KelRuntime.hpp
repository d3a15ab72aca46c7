#pragma once
// What the hub knows of the process it runs in.

namespace zarvo {

struct KelRuntime {
    bool IsEditor = false;  // true only inside the scene editor, which this build has not
    bool SupportsThreads = false;
};

}  // namespace zarvo
