#pragma once
// The process's 2D physics world: queries over the colliders, the layer collision matrix
// and pair ignores, and the fixed step. The world is created on first use and installs its
// step into the frame loop, which runs it once per fixed step (Time::FixedDeltaTime, 0.02 s)
// after the components' FixedUpdate; trigger reports are delivered at the end of each step.
// The world and its settings outlive Application::Reset (its colliders do not).
//
// Queries see the colliders where their objects are now (moved objects are synchronised
// first). Queries hit triggers and report colliders the query starts in (a ray starting
// inside a collider hits it at distance 0). Results come in collider creation order, each
// collider once, so a run repeats exactly. Masks select layers by bit (LayerMask).
// Main thread only; the underlying engine stays inside Physics2D.cpp.
#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

#include "engine/base/Vector2.hpp"
#include "engine/base/Vector3.hpp"
#include "engine/physics2d/LayerMask.hpp"
#include "engine/physics2d/RaycastHit2D.hpp"

namespace engine {

class Collider2D;
class Rigidbody2D;

class Physics2D {
public:
    // True for a collider that a query must pass over.
    using Skip = std::function<bool(const Collider2D&)>;
    static constexpr float Infinity = std::numeric_limits<float>::infinity();

    // The nearest hit of the ray from `origin` along `direction` within `distance`.
    static RaycastHit2D Raycast(Vector2 origin, Vector2 direction, float distance = Infinity,
                                int layerMask = LayerMask::DefaultRaycastLayers, const Skip& skip = {});
    // A 3D ray against the colliders, which lie in the plane z = 0: a ray across the plane
    // hits what lies under its crossing point; a ray in the plane is a 2D ray.
    static RaycastHit2D GetRayIntersection(Vector3 origin, Vector3 direction, float distance = Infinity,
                                           int layerMask = LayerMask::DefaultRaycastLayers, const Skip& skip = {});

    static Collider2D* OverlapPoint(Vector2 point, int layerMask = LayerMask::DefaultRaycastLayers);
    static std::vector<Collider2D*> OverlapPointAll(Vector2 point, int layerMask = LayerMask::DefaultRaycastLayers);
    static Collider2D* OverlapCircle(Vector2 center, float radius, int layerMask = LayerMask::DefaultRaycastLayers);
    static std::vector<Collider2D*> OverlapCircleAll(Vector2 center, float radius,
                                                     int layerMask = LayerMask::DefaultRaycastLayers);
    // An axis-aligned box of `size` centred on `center`.
    static std::vector<Collider2D*> OverlapBoxAll(Vector2 center, Vector2 size,
                                                  int layerMask = LayerMask::DefaultRaycastLayers);

    // Layer pairs whose colliders never touch (and so never report triggers).
    static void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
    static bool GetIgnoreLayerCollision(int layerA, int layerB);
    // One collider pair that never touches (kept until ResetSettings; ids are never reused).
    static void IgnoreCollision(const Collider2D& a, const Collider2D& b, bool ignore = true);
    static bool GetIgnoreCollision(const Collider2D& a, const Collider2D& b);
    // Back to a matrix where every layer meets every layer, and no ignored pairs. For tests.
    static void ResetSettings();

    // One step of `seconds`: applies MovePosition and moved objects, finds the touching
    // pairs and delivers the trigger reports. The frame loop calls it; tests may too.
    static void Simulate(float seconds);
    // Brings the world up to date with the objects' positions, layers and fields.
    static void SyncTransforms();
    // Colliders and bodies now in the world.
    static std::size_t ColliderCount();

    Physics2D() = delete;

private:
    friend class Collider2D;
    friend class Rigidbody2D;
    static void Add(Collider2D& collider);
    static void Remove(Collider2D& collider);
    static void Add(Rigidbody2D& body);
    static void Remove(Rigidbody2D& body);
    static Vector2 ClosestPoint(const Collider2D& collider, Vector2 position);
    static bool OverlapPoint(const Collider2D& collider, Vector2 point);
    static Rigidbody2D* AttachedRigidbody(const Collider2D& collider);
    // A body was given a pending move: the next query must synchronise.
    static void NoteMove();
};

}  // namespace engine
