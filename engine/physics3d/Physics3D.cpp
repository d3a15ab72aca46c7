/*
 * Keeps a Bullet collision world in step with the enabled 3D colliders, reports trigger touches
 * and sweeps character movers through it. Enabling a collider creates a record with a Bullet shape
 * and object; disabling it removes both and sends the Exit reports still due. Simulate and Move
 * both bring the records up to date first, since colliders do not announce changed fields or
 * positions. Simulate then compares the touching pairs with those of the step before, while Move
 * changes the mover's position at once and leaves trigger reports to the next Simulate.
 */
#include "engine/physics3d/Physics3D.hpp"

#include <btBulletCollisionCommon.h>

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <numbers>
#include <set>
#include <utility>
#include <vector>

#include "engine/app/Application.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/physics3d/CharacterMover3D.hpp"
#include "engine/physics3d/Collider3D.hpp"
#include "engine/physics3d/ITriggerListener3D.hpp"

namespace engine {
namespace {

btVector3 Bt(Vector3 v) { return {v.x, v.y, v.z}; }
// The casts keep this valid whether Bullet is built with float or double scalars.
Vector3 Of(const btVector3& v) { return {static_cast<float>(v.x()), static_cast<float>(v.y()), static_cast<float>(v.z())}; }

// One collider in the Bullet world, rebuilt when its shape, scale or kind changes.
struct Record {
    Collider3D* collider = nullptr;
    // The same component as `collider` when that is a character mover, otherwise null.
    CharacterMover3D* mover = nullptr;
    // Declared before `object`, so it is destroyed after it: the Bullet object holds a plain
    // pointer to its shape.
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btCollisionObject> object;
    // This and the next two fields hold what the Bullet object was last built from; Sync compares
    // them with the collider's present state.
    ColliderShape3D built;
    Vector3 builtScale;
    bool builtTrigger = false;
};

using Pair = std::pair<std::uint32_t, std::uint32_t>;

bool SameShape(const ColliderShape3D& a, const ColliderShape3D& b) { return a.kind == b.kind && a.size == b.size; }

struct World {
    btDefaultCollisionConfiguration configuration;
    // The world is constructed from the configuration, dispatcher and broadphase, so these must
    // stay declared before it.
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btGhostPairCallback ghostPairs;
    btCollisionWorld world{&dispatcher, &broadphase, &configuration};
    // Keyed by collider id. Bullet objects point back to their Record, which works because a
    // std::map never moves its elements.
    std::map<std::uint32_t, Record> records;
    // The pairs found by the last Simulate, smaller id first, less those that Remove has taken out
    // since.
    std::set<Pair> touching;

    World() {
        // Bullet's ghost objects learn of their overlaps through this callback.
        broadphase.getOverlappingPairCache()->setInternalGhostPairCallback(&ghostPairs);
        world.setForceUpdateAllAabbs(true);
        Application::AddPhysicsStep([] { Physics3D::Simulate(); });
    }

    Record* Find(std::uint32_t id) {
        auto it = records.find(id);
        return it == records.end() ? nullptr : &it->second;
    }
    static Record* Of(const btCollisionObject* object) { return static_cast<Record*>(object->getUserPointer()); }

    // Makes the record's Bullet shape and object anew, for a first Add as well as for a later
    // change. The old object has to leave the world before it is replaced, because the world keeps
    // only a pointer to it.
    void Build(Record& r) {
        if (r.object) world.removeCollisionObject(r.object.get());
        const ColliderShape3D s = r.collider->Shape();
        const Vector3 scale = r.mover ? Vector3{1, 1, 1} : r.collider->Owner().LossyScale();
        switch (s.kind) {
            case ColliderShape3D::Kind::Box:
                // Bullet takes half extents, and fabs keeps them positive under a mirrored scale:
                // size 2 with scale -3 gives 3.
                r.shape = std::make_unique<btBoxShape>(
                    btVector3(std::fabs(s.size.x * scale.x) / 2, std::fabs(s.size.y * scale.y) / 2,
                              std::fabs(s.size.z * scale.z) / 2));
                break;
            case ColliderShape3D::Kind::Sphere:
                // A sphere cannot be stretched, so the largest axis wins: radius 0.5 with scale
                // (1, -3, 2) gives 1.5.
                r.shape = std::make_unique<btSphereShape>(
                    s.size.x * std::max({std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)}));
                break;
            case ColliderShape3D::Kind::Plane: r.shape = std::make_unique<btStaticPlaneShape>(btVector3(0, 1, 0), 0); break;
            case ColliderShape3D::Kind::Capsule: {
                const float radius = std::max(s.size.x, 0.01f);
                // Bullet's capsule height leaves out the two round ends: radius 0.5 and height 2
                // give a middle part of 1. A height below twice the radius is clamped to 0, which
                // leaves a sphere.
                r.shape = std::make_unique<btCapsuleShape>(radius, std::max(s.size.y - 2 * radius, 0.0f));
                break;
            }
        }
        const bool trigger = r.collider->isTrigger;
        if (trigger || r.mover)
            r.object = std::make_unique<btPairCachingGhostObject>();
        else
            r.object = std::make_unique<btCollisionObject>();
        r.object->setCollisionShape(r.shape.get());
        r.object->setUserPointer(&r);
        int flags = 0;
        if (trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        if (r.mover) flags |= btCollisionObject::CF_CHARACTER_OBJECT;
        const bool isStatic = !trigger && !r.mover;
        if (isStatic) flags |= btCollisionObject::CF_STATIC_OBJECT;
        r.object->setCollisionFlags(flags);
        Place(r);
        // Only trigger-mover pairs are ever looked at: static colliders pair with nothing
        // (the movers' sweeps find them without pairs), triggers only with movers.
        if (isStatic)
            world.addCollisionObject(r.object.get(), btBroadphaseProxy::StaticFilter, 0);
        else if (trigger)
            world.addCollisionObject(r.object.get(), btBroadphaseProxy::SensorTrigger,
                                     btBroadphaseProxy::CharacterFilter);
        else
            world.addCollisionObject(r.object.get(), btBroadphaseProxy::CharacterFilter,
                                     btBroadphaseProxy::SensorTrigger);
        r.built = s;
        r.builtScale = scale;
        r.builtTrigger = trigger;
    }

    // The collider's world transform: its object's place and turn (movers stay upright).
    static btTransform TransformOf(const Record& r) {
        const GameObject& o = r.collider->Owner();
        btTransform t;
        t.setIdentity();
        if (r.mover) {
            // The center is added without turn or scale; Move adds and subtracts it in the same
            // way, and the two must agree.
            t.setOrigin(Bt(o.Position() + r.collider->center));
        } else {
            const Quaternion q = o.Rotation();
            t.setRotation(btQuaternion(q.x, q.y, q.z, q.w));
            t.setOrigin(Bt(o.TransformPoint(r.collider->center)));
        }
        return t;
    }
    static void Place(Record& r) { r.object->setWorldTransform(TransformOf(r)); }

    // Rebuilds the records whose shape, scale or trigger flag changed and only repositions the
    // others. A mover's scale is taken as 1 here as in Build, so scaling its object causes no
    // rebuild.
    void Sync() {
        for (auto& [id, r] : records) {
            const Vector3 scale = r.mover ? Vector3{1, 1, 1} : r.collider->Owner().LossyScale();
            if (!SameShape(r.built, r.collider->Shape()) || !(r.builtScale == scale) ||
                r.builtTrigger != r.collider->isTrigger)
                Build(r);
            else
                Place(r);
        }
        // Collision detection and sweeps look objects up by their bounds, so these are refreshed
        // after the placing.
        world.updateAabbs();
    }

    std::set<Pair> FindTouching() {
        world.performDiscreteCollisionDetection();
        std::set<Pair> found;
        const int manifolds = dispatcher.getNumManifolds();
        for (int i = 0; i < manifolds; ++i) {
            const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
            bool contact = false;
            // Bullet also keeps contact points for shapes that are close but still apart; only a
            // distance of 0 or less counts as touching.
            for (int c = 0; c < m->getNumContacts() && !contact; ++c) contact = m->getContactPoint(c).getDistance() <= 0;
            if (!contact) continue;
            const Record* a = Of(m->getBody0());
            const Record* b = Of(m->getBody1());
            if (!a || !b || !(a->collider->isTrigger || b->collider->isTrigger) || !(a->mover || b->mover)) continue;
            const std::uint32_t ia = a->collider->Id(), ib = b->collider->Id();
            // Bullet may give the two bodies in either order. Ids 7 and 3 become {3, 7}, so a pair
            // has one form and can be compared between steps.
            found.insert(ia < ib ? Pair{ia, ib} : Pair{ib, ia});
        }
        return found;
    }
};

World& TheWorld() {
    static World world;
    return world;
}

enum class Report { Enter, Exit };

void Tell(Collider3D& listenerSide, Collider3D& other, Report report) {
    GameObject& object = listenerSide.Owner();
    if (!object.ActiveInHierarchy()) return;
    for (std::size_t i = 0; i < object.ComponentCount(); ++i) {
        Component& c = object.ComponentAt(i);
        // The listener interface is no Component, so this casts across to it and gives null for
        // components that do not implement it.
        auto* listener = dynamic_cast<ITriggerListener3D*>(&c);
        if (!listener || !c.IsActiveAndEnabled()) continue;
        if (report == Report::Enter)
            listener->OnTriggerEnter(other);
        else
            listener->OnTriggerExit(other);
    }
}

// Sweeps hit what blocks the mover: colliders that are not triggers, other movers only
// while both detect collisions, never itself.
struct BlockingSweep : btCollisionWorld::ClosestConvexResultCallback {
    const Record& self;
    BlockingSweep(const Record& mover, const btVector3& from, const btVector3& to)
        : ClosestConvexResultCallback(from, to), self(mover) {}
    // Replaces Bullet's own group and mask test, which would reject static colliders because Build
    // adds them with an empty mask.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        const Record* r = World::Of(object);
        if (!r || r == &self || r->collider->isTrigger) return false;
        if (r->mover && !(r->mover->detectCollisions && self.mover->detectCollisions)) return false;
        return true;
    }
};

}  // namespace

void Physics3D::Add(Collider3D& collider) {
    World& w = TheWorld();
    Record& r = w.records[collider.Id()];
    r.collider = &collider;
    r.mover = dynamic_cast<CharacterMover3D*>(&collider);
    w.Build(r);
}

void Physics3D::Remove(Collider3D& collider) {
    World& w = TheWorld();
    Record* r = w.Find(collider.Id());
    if (!r) return;
    // The pairs are taken out of `touching` first and reported last, because a listener may
    // disable further colliders and so change the set during the loop.
    std::vector<std::uint32_t> others;
    for (auto it = w.touching.begin(); it != w.touching.end();) {
        if (it->first == collider.Id() || it->second == collider.Id()) {
            others.push_back(it->first == collider.Id() ? it->second : it->first);
            it = w.touching.erase(it);
        } else {
            ++it;
        }
    }
    // Must come before the erase, which destroys the Bullet object the world still points to.
    w.world.removeCollisionObject(r->object.get());
    w.records.erase(collider.Id());
    for (std::uint32_t id : others)
        if (Record* other = w.Find(id)) Tell(*other->collider, collider, Report::Exit);
}

void Physics3D::Simulate() {
    World& w = TheWorld();
    w.Sync();
    std::set<Pair> now = w.FindTouching();
    std::vector<std::pair<Pair, Report>> reports;
    // If {1,2} and {1,3} touched before and {1,3} and {2,4} touch now, {1,2} gets Exit, {2,4} gets
    // Enter and {1,3} gets nothing. Exits are queued ahead of enters.
    for (const Pair& p : w.touching)
        if (!now.count(p)) reports.push_back({p, Report::Exit});
    for (const Pair& p : now)
        if (!w.touching.count(p)) reports.push_back({p, Report::Enter});
    // Stored before any listener runs, so a Remove called from a listener edits the new set.
    w.touching = std::move(now);
    // A listener may switch colliders off while it hears its report: each report checks
    // that both sides are still in the world.
    for (const auto& [pair, report] : reports) {
        Record* a = w.Find(pair.first);
        Record* b = w.Find(pair.second);
        if (!a || !b) continue;
        Collider3D& ca = *a->collider;
        Collider3D& cb = *b->collider;
        Tell(ca, cb, report);
        // Looked up again, since the first listener may have removed either side.
        if (w.Find(pair.first) && w.Find(pair.second)) Tell(cb, ca, report);
    }
}

std::size_t Physics3D::ColliderCount() { return TheWorld().records.size(); }

std::size_t Physics3D::TouchingCount() { return TheWorld().touching.size(); }

bool Physics3D::Move(CharacterMover3D& mover, Vector3 delta) {
    World& w = TheWorld();
    Record* r = w.Find(mover.Id());
    // A mover that is not in the world moves the full distance without collisions.
    if (!r) {
        mover.Owner().SetPosition(mover.Owner().Position() + delta);
        mover.grounded_ = false;
        return false;
    }
    // Sync may rebuild the mover's shape, so the capsule pointer is read only afterwards.
    w.Sync();
    const auto* capsule = static_cast<const btConvexShape*>(r->shape.get());
    // A surface's normal has y equal to the cosine of its slope: 1 for a flat floor, 0 for a wall.
    // With a limit of 45 degrees, y must be at least about 0.707.
    const float cosLimit = std::cos(mover.slopeLimit * std::numbers::pi_v<float> / 180.0f);
    const float skin = std::max(mover.skinWidth, 0.0f);
    Vector3 pos = mover.Owner().Position() + mover.center;
    // The closest blocking hit along `step` from `pos`: its fraction and its normal.
    auto sweep = [&](Vector3 step, float& fraction, Vector3& normal) {
        btTransform a, b;
        a.setIdentity();
        b.setIdentity();
        a.setOrigin(Bt(pos));
        b.setOrigin(Bt(pos + step));
        BlockingSweep hit(*r, a.getOrigin(), b.getOrigin());
        w.world.convexSweepTest(capsule, a, b, hit);
        if (!hit.hasHit()) return false;
        fraction = static_cast<float>(hit.m_closestHitFraction);
        normal = Of(hit.m_hitNormalWorld);
        return true;
    };
    bool touched = false, grounded = false;
    Vector3 remaining = delta;
    for (int i = 0; i < 4; ++i) {
        const float length = remaining.Magnitude();
        // Ends the slide when nothing is left to move, and keeps the division below away from
        // zero.
        if (length < 1e-6f) break;
        const Vector3 dir = remaining * (1.0f / length);
        float fraction = 1;
        Vector3 normal;
        if (!sweep(remaining, fraction, normal)) {
            pos += remaining;
            break;
        }
        touched = true;
        // Stops a skin width early. If the surface is already nearer than that, the mover stays
        // put and is not pushed back.
        const float travel = std::max(0.0f, fraction * length - skin);
        pos += dir * travel;
        if (normal.y >= cosLimit) grounded = true;
        Vector3 left = remaining - dir * travel;
        const float into = Vector3::Dot(left, normal);
        // Removes only the part that heads into the surface. For delta (3, -4, 0), a flat floor at
        // fraction 0.5 and skin 0.02, travel is 2.48, (1.512, -2.016, 0) is left, and (1.512, 0,
        // 0) goes into the next sweep.
        if (into < 0) left -= normal * into;
        remaining = left;
    }
    if (!grounded) {
        // Resting within the skin of a floor counts as standing on it.
        float fraction = 1;
        Vector3 normal;
        // With skin 0.02 this looks 0.041 down, past the gap that a stopped sweep leaves. It
        // neither moves the mover nor counts as a touch in the result.
        if (sweep({0, -2 * skin - 1e-3f, 0}, fraction, normal) && normal.y >= cosLimit) grounded = true;
    }
    mover.Owner().SetPosition(pos - mover.center);
    World::Place(*r);
    mover.grounded_ = grounded;
    return touched;
}

}  // namespace engine
