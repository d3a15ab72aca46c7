#pragma once
// The layer's proximity component: on the server it decides which client connections
// observe its object. ServerObjects asks it when the object is spawned (initialize), every
// visUpdateInterval seconds after that (from ServerObjects::Update), and, for a connection
// that becomes ready, whether that connection observes the object at once.
//
// The rebuild fills the set of observing connection ids and reports whether it decided:
//   forceHidden        only the owning connection, when there is one (true)
//   checkMethod 0      every ready connection whose player object is nearer than visRange,
//                      by 3D distance (true)
//   any other method   nothing decided here (false): a derived component may decide (the
//                      2D collider query of the game), else the layer's default rule applies
// A new ready connection observes the object at once when it is not hidden by force and
// its player object is nearer than visRange (3D distance).
//
// As a networked component it writes nothing in a first state and one zero byte (an empty
// mask) in every update, and never has anything to send. Main loop only.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <set>

#include "engine/net/NetworkBehaviour.hpp"

namespace engine::net {

class NetworkConnection;
class ServerObjects;

class NetworkProximityChecker : public NetworkBehaviour {
public:
    static constexpr int Physics3D = 0;
    static constexpr int Physics2D = 1;

    // Visibility range, the radius of the overlap.
    int visRange = 10;
    // Seconds between two observer rebuilds on the server.
    float visUpdateInterval = 1.0f;
    int checkMethod = Physics3D;
    // Hidden by force: only the owner's client observes.
    bool forceHidden = false;
    // Layers of the colliders that an overlap query considers.
    int castLayers = ~0;

    virtual bool OnRebuildObservers(const ServerObjects& objects, std::set<std::uint32_t>& observers, bool initialize);
    virtual bool OnCheckObserver(const ServerObjects& objects, const NetworkConnection& connection);

    // The connections that observe the object now (0 before it is spawned).
    std::size_t ObserverCount() const;

    bool OnSerialize(engine::NetworkWriter& writer, bool initialState) override;
    void OnDeserialize(engine::NetworkReader& reader, bool initialState) override;

    bool IsRebuildDue(double now) const { return now - lastRebuild_ > visUpdateInterval; }
    void MarkRebuilt(double now) { lastRebuild_ = now; }

protected:
    // Whether the player object of a connection is nearer than visRange to this object.
    bool PlayerInRange(const ServerObjects& objects, std::uint32_t connection) const;

private:
    double lastRebuild_ = -std::numeric_limits<double>::infinity();
};

}  // namespace engine::net
