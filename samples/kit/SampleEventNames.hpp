#pragma once
// The samples' own events on the framework's event bus (Kel::Events), beside the
// framework's (KelEventNames).
namespace zarvo {

struct SampleEventNames {
    // The games list shows again, refreshed (no arguments): a lobby window fires it once
    // its player has left the lobby, so the player is back where it came from.
    static constexpr char ShowGamesList[] = "samples.showGamesList";
};

}  // namespace zarvo
