/*
 * Ends a server profile, raising Disposed while its unsaved and queued changes remain.
 */
#include "framework/profiles/ObservableServerProfile.hpp"

namespace zarvo {

void ObservableServerProfile::Dispose() {
    Disposed.Invoke(*this);
    ModifiedInServer.Clear();
    Disposed.Clear();
    UnsavedProperties.clear();
    ClearUpdates();
}

}  // namespace zarvo
