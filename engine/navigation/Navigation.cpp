/*
 * Holds one process-wide state in which the crowd exists exactly while a mesh is installed.
 * Installing or clearing goes through SetMesh, and UpdateFrame then drives both.
 */
#include "engine/navigation/Navigation.hpp"

#include "engine/navigation/NavCrowd.hpp"
#include "engine/navigation/NavMesh.hpp"

namespace engine {
namespace {

struct State {
    std::shared_ptr<NavMesh> mesh;
    std::unique_ptr<NavCrowd> crowd;
    std::uint64_t generation = 0;
    std::int64_t lastFrame = -1;
    int iterations = 100;
};

State& S() {
    // Never destroyed: agents may leave the crowd while statics are torn down at exit.
    static State* state = new State();
    return *state;
}

}  // namespace

void Navigation::SetMesh(std::shared_ptr<NavMesh> mesh) {
    auto& s = S();
    s.crowd.reset();  // the crowd refers to the mesh: it goes first
    s.mesh = std::move(mesh);
    if (s.mesh) s.crowd = std::make_unique<NavCrowd>(*s.mesh);
    ++s.generation;
    // Forgets the last frame, so a mesh installed after this frame's update can still be updated
    // in the same frame.
    s.lastFrame = -1;
}

void Navigation::ClearMesh(const NavMesh* mesh) {
    // An owner clearing a mesh that has since been replaced changes nothing, and neither does
    // null.
    if (mesh && S().mesh.get() == mesh) SetMesh(nullptr);
}

NavMesh* Navigation::Mesh() { return S().mesh.get(); }
NavCrowd* Navigation::Crowd() { return S().crowd.get(); }
std::uint64_t Navigation::Generation() { return S().generation; }

void Navigation::UpdateFrame(std::int64_t frame, float seconds) {
    auto& s = S();
    if (frame == s.lastFrame || !s.mesh) return;
    s.lastFrame = frame;
    s.mesh->Update();
    // Runs after the mesh update so the agents move on the newly carved mesh.
    s.crowd->Update(seconds);
}

int Navigation::PathfindingIterationsPerFrame() { return S().iterations; }
void Navigation::SetPathfindingIterationsPerFrame(int iterations) { S().iterations = iterations; }

}  // namespace engine
