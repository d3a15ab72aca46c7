#include "engine/physics2d/Physics2D.hpp"

#include <box2d/b2_distance.h>
#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <memory>
#include <set>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <utility>

#include "engine/app/Application.hpp"
#include "engine/base/EngineLog.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/physics2d/Collider2D.hpp"
#include "engine/physics2d/ITriggerListener2D.hpp"
#include "engine/physics2d/Rigidbody2D.hpp"
#include "engine/time/Time.hpp"

namespace engine {
namespace {

// An unlimited ray is cut at this length: far beyond any map.
constexpr float kLongestRay = 100000.0f;

b2Vec2 B2(Vector2 v) { return {v.x, v.y}; }
Vector2 V2(const b2Vec2& v) { return {v.x, v.y}; }

struct BodyRecord {
    Rigidbody2D* rigidbody = nullptr;
    b2Body* body = nullptr;
    Vector2 position;  // where the body was last put
};

// The trigger listeners among an object's components, found again only when its list of
// components changed (the casts are the costly part of a busy step's reports).
struct Listeners {
    const GameObject* object = nullptr;
    std::uint64_t changes = 0;
    std::vector<const Component*> components;
    std::vector<ITriggerListener2D*> casts;

    void Refresh(GameObject& of) {
        if (object == &of && changes == of.ComponentChanges()) return;
        object = &of;
        changes = of.ComponentChanges();
        components.clear();
        casts.clear();
        for (std::size_t i = 0; i < of.ComponentCount(); ++i) {
            Component& c = of.ComponentAt(i);
            components.push_back(&c);
            casts.push_back(dynamic_cast<ITriggerListener2D*>(&c));
        }
    }
};

struct ColliderRecord {
    Collider2D* collider = nullptr;
    Listeners listeners;
    Rigidbody2D* attached = nullptr;
    b2Body* body = nullptr;
    bool ownsBody = false;
    std::size_t owningIndex = 0;  // in World::owning while it owns its body
    bool dirty = true;
    std::vector<b2Fixture*> fixtures;
    Vector2 relative;  // the collider object's position relative to the body's object
    Vector2 position;  // the own static body's position
    std::uint64_t shapeKey = 0;
    int layer = 0;
    bool trigger = false;   // as the filter last saw it
    int indexedLayer = -1;  // the layer list of World::byLayer that holds it
};

using Pair = std::pair<std::uint32_t, std::uint32_t>;

Pair MakePair(std::uint32_t a, std::uint32_t b) { return a < b ? Pair{a, b} : Pair{b, a}; }

ColliderRecord* RecordOf(const b2Fixture* fixture) {
    return reinterpret_cast<ColliderRecord*>(const_cast<b2Fixture*>(fixture)->GetUserData().pointer);
}

bool InMask(int layerMask, int layer) { return ((static_cast<unsigned>(layerMask) >> layer) & 1u) != 0; }

struct World;
World& TheWorld();

class LayerFilter final : public b2ContactFilter {
public:
    explicit LayerFilter(World& world) : world_(world) {}
    bool ShouldCollide(b2Fixture* a, b2Fixture* b) override;

private:
    World& world_;
};

struct World {
    b2World world{b2Vec2(0, 0)};
    LayerFilter filter{*this};
    std::unordered_map<std::uint32_t, ColliderRecord> colliders;  // by id; records never move
    // Bodies and the colliders with a static body of their own, dense for the syncs that
    // run before every query.
    std::vector<BodyRecord> bodies;
    std::unordered_map<const Rigidbody2D*, std::size_t> bodyIndex;
    std::vector<ColliderRecord*> owning;
    std::vector<std::uint32_t> dirtyIds;      // colliders to build (some may be built already)
    std::vector<ColliderRecord*> candidates;  // a query's, kept for its capacity
    std::vector<Pair> touching;               // sorted pairs of ids that touch, at least one a trigger
    std::uint32_t ignoredLayers[32] = {};
    std::set<Pair> ignoredPairs;
    bool refiltered = false;  // filters changed since the last step
    // A query's synchronisation is skipped while no object moved, no body was given a
    // move and no collider waits to be built since the last one: a frame's many queries
    // then cost one walk over the bodies, not one each.
    std::uint64_t syncedTransforms = ~std::uint64_t{0};
    bool movePending = true;
    // The colliders by the layer of their object, for queries whose layer mask selects few
    // of them: those walk the few instead of the tree. Rebuilt when a collider came or
    // went or an object changed its layer.
    std::vector<ColliderRecord*> byLayer[32];
    std::uint64_t indexedLayers = ~std::uint64_t{0};
    bool indexStale = true;

    World() {
        world.SetAllowSleeping(false);  // a resting body must still meet a trigger switched on over it
        world.SetContactFilter(&filter);
        Application::AddPhysicsStep([] { Physics2D::Simulate(static_cast<float>(Time::FixedDeltaTime())); });
    }

    ColliderRecord* Find(const Collider2D& c) {
        auto it = colliders.find(c.Id());
        return it == colliders.end() ? nullptr : &it->second;
    }

    BodyRecord* FindBody(const Rigidbody2D* rb) {
        auto it = bodyIndex.find(rb);
        return it == bodyIndex.end() ? nullptr : &bodies[it->second];
    }

    void MarkDirty(ColliderRecord& r) {
        r.dirty = true;
        dirtyIds.push_back(r.collider->Id());
    }

    // The queries' synchronisation: the positions only, and only when something moved.
    void SyncForQuery() {
        if (dirtyIds.empty() && !movePending && syncedTransforms == GameObject::TransformChanges()) return;
        Sync(false);
    }

    // The records whose objects lie on the mask's layers, when they are few (a quarter
    // of all at most); null otherwise.
    const std::vector<ColliderRecord*>* Few(int layerMask, std::vector<ColliderRecord*>& out) {
        if (indexStale || indexedLayers != GameObject::LayerChanges()) {
            for (auto& list : byLayer) list.clear();
            for (auto& [id, r] : colliders) {
                r.indexedLayer = r.collider->Owner().Layer();
                byLayer[r.indexedLayer].push_back(&r);
            }
            indexedLayers = GameObject::LayerChanges();
            indexStale = false;
        }
        std::size_t count = 0;
        for (int layer = 0; layer < 32; ++layer)
            if (InMask(layerMask, layer)) count += byLayer[layer].size();
        if (count * 4 > colliders.size()) return nullptr;
        out.clear();
        for (int layer = 0; layer < 32; ++layer)
            if (InMask(layerMask, layer)) out.insert(out.end(), byLayer[layer].begin(), byLayer[layer].end());
        return &out;
    }

    void DestroyShapes(ColliderRecord& r) {
        for (b2Fixture* f : r.fixtures) r.body->DestroyFixture(f);
        r.fixtures.clear();
        if (r.ownsBody && r.body) {
            world.DestroyBody(r.body);
            owning[r.owningIndex] = owning.back();
            owning[r.owningIndex]->owningIndex = r.owningIndex;
            owning.pop_back();
        }
        r.body = nullptr;
        r.ownsBody = false;
        r.attached = nullptr;
        MarkDirty(r);
    }

    Rigidbody2D* FindBody(const Collider2D& c) {
        for (const GameObject* o = &c.Owner(); o; o = o->Parent())
            for (Rigidbody2D* rb : o->GetComponents<Rigidbody2D>())
                if (bodyIndex.count(rb)) return rb;
        return nullptr;
    }

    void Build(ColliderRecord& r) {
        DestroyShapes(r);
        Collider2D& c = *r.collider;
        const Vector2 own = c.Owner().Position().XY();
        r.attached = FindBody(c);
        if (r.attached) {
            r.body = FindBody(r.attached)->body;
            r.relative = own - r.attached->Owner().Position().XY();
        } else {
            b2BodyDef def;
            def.type = b2_staticBody;
            def.position = B2(own);
            r.body = world.CreateBody(&def);
            r.ownsBody = true;
            r.owningIndex = owning.size();
            owning.push_back(&r);
            r.relative = {};
            r.position = own;
        }
        r.layer = c.Owner().Layer();
        r.trigger = c.isTrigger;
        r.shapeKey = c.ShapeKey();
        std::vector<ColliderShape2D> shapes;
        c.Shapes(shapes);
        for (const auto& s : shapes) {
            b2FixtureDef def;
            def.isSensor = true;  // no collision response: a query and trigger world
            def.density = 1;
            def.userData.pointer = reinterpret_cast<uintptr_t>(&r);
            b2CircleShape circle;
            b2PolygonShape polygon;
            if (s.kind == ColliderShape2D::Kind::Circle) {
                if (!(s.radius > 0)) continue;
                circle.m_p = B2(s.center + r.relative);
                circle.m_radius = s.radius;
                def.shape = &circle;
            } else {
                if (s.points.size() < 3 || s.points.size() > b2_maxPolygonVertices) continue;
                b2Vec2 points[b2_maxPolygonVertices];
                for (std::size_t i = 0; i < s.points.size(); ++i) points[i] = B2(s.points[i] + r.relative);
                polygon.Set(points, static_cast<int32>(s.points.size()));
                def.shape = &polygon;
            }
            r.fixtures.push_back(r.body->CreateFixture(&def));
        }
        r.dirty = false;
    }

    // Brings bodies and static colliders to their objects' positions and builds colliders
    // that are new or lost their body. A full sync (before each step) also looks for
    // changed geometry, moved child colliders and changed layers; queries need only the
    // positions, as they test the layer themselves.
    void Sync(bool full = true) {
        movePending = false;
        for (BodyRecord& record : bodies) {
            Rigidbody2D* rb = record.rigidbody;
            GameObject& object = rb->Owner();
            Vector2 target = object.Position().XY();
            const b2BodyType type = rb->bodyType == RigidbodyType2D::Static ? b2_staticBody : b2_dynamicBody;
            if (record.body->GetType() != type) record.body->SetType(type);
            if (auto move = rb->TakePendingMove()) {
                target = *move;
                object.SetPosition({target.x, target.y, object.Position().z});
            }
            if (target != record.position) {
                record.body->SetTransform(B2(target), 0);
                record.position = target;
            }
        }
        for (std::uint32_t id : std::exchange(dirtyIds, {}))
            if (ColliderRecord* r = Find(id); r && r->dirty) Build(*r);
        dirtyIds.clear();  // the builds above queued their own colliders again
        for (ColliderRecord* r : owning) {
            const Vector2 own = r->collider->Owner().Position().XY();
            if (own != r->position) {
                r->body->SetTransform(B2(own), 0);
                r->position = own;
            }
        }
        if (full) {
            for (auto& [id, r] : colliders) {
                Collider2D& c = *r.collider;
                const bool child = r.attached && &r.attached->Owner() != &c.Owner();
                if (c.ShapeKey() != r.shapeKey ||
                    (child && c.Owner().Position().XY() - r.attached->Owner().Position().XY() != r.relative)) {
                    Build(r);
                    continue;
                }
                if (c.Owner().Layer() != r.layer || c.isTrigger != r.trigger) {
                    r.layer = c.Owner().Layer();
                    r.trigger = c.isTrigger;
                    for (b2Fixture* f : r.fixtures) f->Refilter();
                    refiltered = true;
                }
            }
            dirtyIds.clear();
        }
        // Building and moving above changed no object, so the positions stay as seen.
        syncedTransforms = GameObject::TransformChanges();
        // A refilter queues the pairs to look at again, but the engine looks for new pairs
        // in a step only after a body moved; putting one back where it is says so.
        if (std::exchange(refiltered, false))
            if (b2Body* any = world.GetBodyList()) any->SetTransform(any->GetPosition(), any->GetAngle());
    }

    void RefilterAll() {
        for (auto& [id, r] : colliders)
            for (b2Fixture* f : r.fixtures) f->Refilter();
        refiltered = true;
    }

    std::vector<Pair> Touching() {
        std::vector<Pair> now;
        for (b2Contact* c = world.GetContactList(); c; c = c->GetNext()) {
            if (!c->IsTouching() || !c->IsEnabled()) continue;
            const ColliderRecord* a = RecordOf(c->GetFixtureA());
            const ColliderRecord* b = RecordOf(c->GetFixtureB());
            if (a == b || !(a->collider->isTrigger || b->collider->isTrigger)) continue;
            now.push_back(MakePair(a->collider->Id(), b->collider->Id()));
        }
        std::sort(now.begin(), now.end());
        now.erase(std::unique(now.begin(), now.end()), now.end());
        return now;
    }

    enum class Report { Enter, Stay, Exit };

    static void Tell(GameObject& object, Listeners& listeners, Collider2D& other, Report report) {
        listeners.Refresh(object);
        for (std::size_t i = 0; i < listeners.casts.size(); ++i) {
            ITriggerListener2D* listener = listeners.casts[i];
            if (!listener) continue;
            const Component& component = *listeners.components[i];
            if (!component.IsActiveAndEnabled()) continue;
            try {
                switch (report) {
                    case Report::Enter:
                        listener->OnTriggerEnter2D(other);
                        break;
                    case Report::Stay:
                        listener->OnTriggerStay2D(other);
                        break;
                    case Report::Exit:
                        listener->OnTriggerExit2D(other);
                        break;
                }
            } catch (const std::exception& e) {
                EngineLog::Error(component.TypeName() + " failed in a trigger report: " + e.what());
            } catch (...) {
                EngineLog::Error(component.TypeName() + " failed in a trigger report");
            }
        }
    }

    ColliderRecord* Find(std::uint32_t id) {
        auto it = colliders.find(id);
        return it == colliders.end() ? nullptr : &it->second;
    }

    // Both sides hear the report, as long as both colliders are still in the world.
    void Deliver(const Pair& pair, Report report) {
        ColliderRecord* a = Find(pair.first);
        ColliderRecord* b = Find(pair.second);
        if (!a || !b) return;
        Collider2D& ca = *a->collider;
        Collider2D& cb = *b->collider;
        Tell(ca.Owner(), a->listeners, cb, report);
        // The first side's listeners may have taken either collider out of the world.
        a = Find(pair.first);
        b = Find(pair.second);
        if (a && b) Tell(cb.Owner(), b->listeners, ca, report);
    }

    void Step(float seconds) {
        for (BodyRecord& record : bodies) {
            Rigidbody2D* rb = record.rigidbody;
            const Vector2 force = rb->TakeForce();
            if (rb->bodyType == RigidbodyType2D::Dynamic) {
                if (rb->mass > 0) rb->velocity += force * (seconds / rb->mass);
                if (rb->drag > 0) rb->velocity = rb->velocity * (1 / (1 + rb->drag * seconds));
            }
            if (rb->bodyType == RigidbodyType2D::Static || rb->velocity == Vector2{} || rb->PendingMove()) continue;
            GameObject& object = rb->Owner();
            const Vector3 p = object.Position();
            object.SetPosition({p.x + rb->velocity.x * seconds, p.y + rb->velocity.y * seconds, p.z});
        }
        Sync();
        // A zero step finds the new pairs and brings every touching flag up to date, and
        // leaves out the solver: bodies here move only where they are put.
        world.Step(0, 1, 1);
        std::vector<Pair> before = std::move(touching);
        touching = Touching();
        std::vector<std::pair<Pair, Report>> reports;
        std::size_t i = 0, j = 0;
        while (i < before.size() || j < touching.size()) {
            if (j == touching.size() || (i < before.size() && before[i] < touching[j])) {
                reports.push_back({before[i++], Report::Exit});
            } else if (i == before.size() || touching[j] < before[i]) {
                reports.push_back({touching[j++], Report::Enter});
            } else {
                reports.push_back({touching[j++], Report::Stay});
                ++i;
            }
        }
        for (const auto& [pair, report] : reports) Deliver(pair, report);
    }

    void Remove(Collider2D& c) {
        auto it = colliders.find(c.Id());
        if (it == colliders.end()) return;
        DestroyShapes(it->second);
        colliders.erase(it);
        indexStale = true;
        std::vector<Pair> ended;
        std::erase_if(touching, [&](const Pair& p) {
            const bool mine = p.first == c.Id() || p.second == c.Id();
            if (mine) ended.push_back(p);
            return mine;
        });
        // The collider has left the world; each partner still in it hears Exit, and so do
        // the listeners left on this collider's own object.
        for (const Pair& p : ended) {
            const std::uint32_t otherId = p.first == c.Id() ? p.second : p.first;
            auto other = colliders.find(otherId);
            if (other == colliders.end()) continue;
            Collider2D& partner = *other->second.collider;
            Tell(partner.Owner(), other->second.listeners, c, Report::Exit);
            if (ColliderRecord* still = Find(otherId)) {
                Listeners own;
                Tell(c.Owner(), own, *still->collider, Report::Exit);
            }
        }
    }

    void Remove(Rigidbody2D& rb) {
        auto it = bodyIndex.find(&rb);
        if (it == bodyIndex.end()) return;
        const std::size_t index = it->second;
        for (auto& [id, r] : colliders)
            if (r.attached == &rb) DestroyShapes(r);
        world.DestroyBody(bodies[index].body);
        bodyIndex.erase(it);
        if (index + 1 != bodies.size()) {
            bodies[index] = bodies.back();
            bodyIndex[bodies[index].rigidbody] = index;
        }
        bodies.pop_back();
    }

    // Colliders that a query may report, in id order, each once: those on the mask's
    // layers with a fixture whose box meets `box` and that passes the test.
    template <class Test>
    std::vector<Collider2D*> Query(const b2AABB& box, int layerMask, Test&& test) {
        struct Callback final : b2QueryCallback {
            std::vector<ColliderRecord*> found;
            int mask;
            Test* test;
            bool ReportFixture(b2Fixture* f) override {
                ColliderRecord* r = RecordOf(f);
                if (InMask(mask, r->collider->Owner().Layer()) && (*test)(f)) found.push_back(r);
                return true;
            }
        } callback;
        callback.mask = layerMask;
        callback.test = &test;
        if (const auto* few = Few(layerMask, candidates)) {
            // The same fixtures the tree would report: their boxes are the tree's.
            for (ColliderRecord* r : *few)
                for (b2Fixture* f : r->fixtures)
                    if (b2TestOverlap(f->GetAABB(0), box)) callback.ReportFixture(f);
        } else {
            world.QueryAABB(&callback, box);
        }
        std::vector<Collider2D*> out;
        std::sort(callback.found.begin(), callback.found.end(),
                  [](auto* a, auto* b) { return a->collider->Id() < b->collider->Id(); });
        for (ColliderRecord* r : callback.found)
            if (out.empty() || out.back() != r->collider) out.push_back(r->collider);
        return out;
    }

    std::vector<Collider2D*> AtPoint(Vector2 p, int layerMask) {
        b2AABB box;
        box.lowerBound = B2(p) - b2Vec2(0.001f, 0.001f);
        box.upperBound = B2(p) + b2Vec2(0.001f, 0.001f);
        return Query(box, layerMask, [&](b2Fixture* f) { return f->TestPoint(B2(p)); });
    }

    std::vector<Collider2D*> Overlapping(const b2Shape& shape, const b2AABB& box, int layerMask) {
        b2Transform identity;
        identity.SetIdentity();
        return Query(box, layerMask, [&](b2Fixture* f) {
            return b2TestOverlap(&shape, 0, f->GetShape(), 0, identity, f->GetBody()->GetTransform());
        });
    }
};

World& TheWorld() {
    // Never destroyed: colliders may outlive static destruction order at process exit.
    static World* world = new World();
    return *world;
}

bool LayerFilter::ShouldCollide(b2Fixture* a, b2Fixture* b) {
    const ColliderRecord* ra = RecordOf(a);
    const ColliderRecord* rb = RecordOf(b);
    // Two solid colliders have nothing to report: no pair is kept for them.
    if (!ra->collider->isTrigger && !rb->collider->isTrigger) return false;
    const int la = ra->collider->Owner().Layer();
    const int lb = rb->collider->Owner().Layer();
    if ((world_.ignoredLayers[la] >> lb) & 1u) return false;
    return !world_.ignoredPairs.count(MakePair(ra->collider->Id(), rb->collider->Id()));
}

RaycastHit2D FirstUnder(World& w, Vector2 point, float distance, Vector2 normal, int layerMask,
                        const Physics2D::Skip& skip) {
    for (Collider2D* c : w.AtPoint(point, layerMask))
        if (!skip || !skip(*c)) return {c, point, normal, distance};
    return {};
}

}  // namespace

RaycastHit2D Physics2D::Raycast(Vector2 origin, Vector2 direction, float distance, int layerMask, const Skip& skip) {
    World& w = TheWorld();
    w.SyncForQuery();
    const float length = direction.Magnitude();
    if (!(distance >= 0) || !std::isfinite(origin.x) || !std::isfinite(origin.y)) return {};
    const Vector2 dir = length > 0 ? direction * (1.0f / length) : Vector2{};
    // A ray that starts inside a collider hits it at once.
    if (RaycastHit2D inside = FirstUnder(w, origin, 0, dir * -1.0f, layerMask, skip)) return inside;
    if (length == 0 || !std::isfinite(length)) return {};
    const float reach = std::min(distance, kLongestRay);
    if (reach <= 0) return {};
    struct Callback final : b2RayCastCallback {
        RaycastHit2D best;
        float bestFraction = 2;
        int mask;
        const Skip* skip;
        float ReportFixture(b2Fixture* f, const b2Vec2& point, const b2Vec2& normal, float fraction) override {
            Collider2D* c = RecordOf(f)->collider;
            if (!InMask(mask, c->Owner().Layer()) || (*skip && (*skip)(*c))) return -1;  // pass over it
            if (fraction < bestFraction ||
                (fraction == bestFraction && best.collider && c->Id() < best.collider->Id())) {
                bestFraction = fraction;
                best = {c, V2(point), V2(normal), 0};
            }
            return fraction;
        }
    } callback;
    callback.mask = layerMask;
    callback.skip = &skip;
    w.world.RayCast(&callback, B2(origin), B2(origin + dir * reach));
    if (callback.best) callback.best.distance = callback.bestFraction * reach;
    return callback.best;
}

RaycastHit2D Physics2D::GetRayIntersection(Vector3 origin, Vector3 direction, float distance, int layerMask,
                                           const Skip& skip) {
    const float length = direction.Magnitude();
    if (!(length > 0) || !std::isfinite(length)) return {};
    if (std::fabs(direction.z) < 1e-6f * length) {
        if (std::fabs(origin.z) > 1e-6f) return {};
        return Raycast(origin.XY(), direction.XY(), distance, layerMask, skip);
    }
    const float t = -origin.z / direction.z;
    if (t < 0 || t * length > distance) return {};
    World& w = TheWorld();
    w.SyncForQuery();
    const Vector2 crossing{origin.x + direction.x * t, origin.y + direction.y * t};
    return FirstUnder(w, crossing, t * length, {}, layerMask, skip);
}

Collider2D* Physics2D::OverlapPoint(Vector2 point, int layerMask) {
    auto all = OverlapPointAll(point, layerMask);
    return all.empty() ? nullptr : all.front();
}

std::vector<Collider2D*> Physics2D::OverlapPointAll(Vector2 point, int layerMask) {
    World& w = TheWorld();
    w.SyncForQuery();
    return w.AtPoint(point, layerMask);
}

Collider2D* Physics2D::OverlapCircle(Vector2 center, float radius, int layerMask) {
    auto all = OverlapCircleAll(center, radius, layerMask);
    return all.empty() ? nullptr : all.front();
}

std::vector<Collider2D*> Physics2D::OverlapCircleAll(Vector2 center, float radius, int layerMask) {
    if (!(radius > 0)) return OverlapPointAll(center, layerMask);
    World& w = TheWorld();
    w.SyncForQuery();
    b2CircleShape circle;
    circle.m_p = B2(center);
    circle.m_radius = radius;
    b2AABB box;
    box.lowerBound = B2(center) - b2Vec2(radius, radius);
    box.upperBound = B2(center) + b2Vec2(radius, radius);
    return w.Overlapping(circle, box, layerMask);
}

std::vector<Collider2D*> Physics2D::OverlapBoxAll(Vector2 center, Vector2 size, int layerMask) {
    if (!(size.x > 0) || !(size.y > 0)) return OverlapPointAll(center, layerMask);
    World& w = TheWorld();
    w.SyncForQuery();
    b2PolygonShape polygon;
    polygon.SetAsBox(size.x / 2, size.y / 2, B2(center), 0);
    b2AABB box;
    box.lowerBound = B2(center) - b2Vec2(size.x / 2, size.y / 2);
    box.upperBound = B2(center) + b2Vec2(size.x / 2, size.y / 2);
    return w.Overlapping(polygon, box, layerMask);
}

void Physics2D::IgnoreLayerCollision(int layerA, int layerB, bool ignore) {
    if (layerA < 0 || layerA > 31 || layerB < 0 || layerB > 31) {
        EngineLog::Warn("IgnoreLayerCollision: layers must be 0 to 31, got " + std::to_string(layerA) + " and " +
                        std::to_string(layerB));
        return;
    }
    World& w = TheWorld();
    const std::uint32_t a = 1u << layerA, b = 1u << layerB;
    w.ignoredLayers[layerA] = ignore ? (w.ignoredLayers[layerA] | b) : (w.ignoredLayers[layerA] & ~b);
    w.ignoredLayers[layerB] = ignore ? (w.ignoredLayers[layerB] | a) : (w.ignoredLayers[layerB] & ~a);
    w.RefilterAll();
}

bool Physics2D::GetIgnoreLayerCollision(int layerA, int layerB) {
    if (layerA < 0 || layerA > 31 || layerB < 0 || layerB > 31) return false;
    return (TheWorld().ignoredLayers[layerA] >> layerB) & 1u;
}

void Physics2D::IgnoreCollision(const Collider2D& a, const Collider2D& b, bool ignore) {
    World& w = TheWorld();
    const Pair pair = MakePair(a.Id(), b.Id());
    if (ignore)
        w.ignoredPairs.insert(pair);
    else
        w.ignoredPairs.erase(pair);
    for (const Collider2D* c : {&a, &b})
        if (ColliderRecord* r = w.Find(*c))
            for (b2Fixture* f : r->fixtures) f->Refilter();
    w.refiltered = true;
}

bool Physics2D::GetIgnoreCollision(const Collider2D& a, const Collider2D& b) {
    return TheWorld().ignoredPairs.count(MakePair(a.Id(), b.Id())) != 0;
}

void Physics2D::ResetSettings() {
    World& w = TheWorld();
    std::fill(std::begin(w.ignoredLayers), std::end(w.ignoredLayers), 0u);
    w.ignoredPairs.clear();
    w.RefilterAll();
}

void Physics2D::Simulate(float seconds) { TheWorld().Step(seconds); }
void Physics2D::SyncTransforms() { TheWorld().Sync(); }
std::size_t Physics2D::ColliderCount() { return TheWorld().colliders.size(); }

void Physics2D::Add(Collider2D& collider) {
    World& w = TheWorld();
    ColliderRecord& r = w.colliders[collider.Id()];
    r.collider = &collider;
    w.MarkDirty(r);
    w.indexStale = true;
}

void Physics2D::Remove(Collider2D& collider) { TheWorld().Remove(collider); }

void Physics2D::Add(Rigidbody2D& body) {
    World& w = TheWorld();
    if (w.bodyIndex.count(&body)) return;
    b2BodyDef def;
    def.type = body.bodyType == RigidbodyType2D::Static ? b2_staticBody : b2_dynamicBody;  // see Rigidbody2D.hpp
    def.fixedRotation = true;
    def.gravityScale = 0;
    const Vector2 at = body.Owner().Position().XY();
    def.position = B2(at);
    w.bodyIndex[&body] = w.bodies.size();
    w.bodies.push_back({&body, w.world.CreateBody(&def), at});
    // Colliders of this object and below now move with this body.
    for (auto& [id, r] : w.colliders)
        for (const GameObject* o = &r.collider->Owner(); o; o = o->Parent())
            if (o == &body.Owner()) {
                w.MarkDirty(r);
                break;
            }
}

void Physics2D::Remove(Rigidbody2D& body) { TheWorld().Remove(body); }

void Physics2D::NoteMove() { TheWorld().movePending = true; }

Vector2 Physics2D::ClosestPoint(const Collider2D& collider, Vector2 position) {
    World& w = TheWorld();
    w.SyncForQuery();
    ColliderRecord* r = w.Find(collider);
    if (!r || r->fixtures.empty()) return position;
    b2CircleShape point;
    point.m_radius = 0;
    b2DistanceInput input;
    input.proxyA.Set(&point, 0);
    input.transformA.Set(B2(position), 0);
    input.useRadii = true;
    float best = Infinity;
    Vector2 nearest = position;
    for (b2Fixture* f : r->fixtures) {
        if (f->TestPoint(B2(position))) return position;
        input.proxyB.Set(f->GetShape(), 0);
        input.transformB = f->GetBody()->GetTransform();
        b2SimplexCache cache;
        cache.count = 0;
        b2DistanceOutput output;
        b2Distance(&output, &cache, &input);
        if (output.distance < best) {
            best = output.distance;
            nearest = V2(output.pointB);
        }
    }
    return nearest;
}

bool Physics2D::OverlapPoint(const Collider2D& collider, Vector2 point) {
    World& w = TheWorld();
    w.SyncForQuery();
    ColliderRecord* r = w.Find(collider);
    if (!r) return false;
    for (b2Fixture* f : r->fixtures)
        if (f->TestPoint(B2(point))) return true;
    return false;
}

Rigidbody2D* Physics2D::AttachedRigidbody(const Collider2D& collider) {
    World& w = TheWorld();
    ColliderRecord* r = w.Find(collider);
    if (r && !r->dirty) return r->attached;
    return w.FindBody(collider);
}

}  // namespace engine
