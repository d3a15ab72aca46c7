#include "engine/physics2d/Physics2D.hpp"

#include <box2d/b2_circle_shape.h>
#include <box2d/b2_collision.h>
#include <box2d/b2_distance.h>
#include <box2d/b2_dynamic_tree.h>
#include <box2d/b2_polygon_shape.h>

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

struct ColliderRecord;

struct BodyRecord {
    Rigidbody2D* rigidbody = nullptr;
    std::size_t index = 0;                   // in World::bodyList
    Vector2 position;                        // where the body was last put
    bool mobile = true;                      // dynamic or kinematic: meets static colliders
    std::vector<ColliderRecord*> colliders;  // built on this body
};

// One shape of a collider in the tree of its layer, in its body's coordinates.
struct Fixture {
    ColliderRecord* record = nullptr;
    bool isCircle = false;
    bool axisBox = false;  // a polygon that is an upright rectangle: its box is its shape
    b2CircleShape circle;
    b2PolygonShape polygon;
    int proxy = -1;
    b2AABB box;  // the shape's box where its body is now

    const b2Shape& Shape() const { return isCircle ? static_cast<const b2Shape&>(circle) : polygon; }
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
    BodyRecord* body = nullptr;  // the attached body's record; none for an own static body
    bool ownsBody = false;
    std::size_t owningIndex = 0;  // in World::owning while it owns its body
    bool dirty = true;
    std::vector<Fixture> fixtures;
    Vector2 relative;  // the collider object's position relative to the body's object
    Vector2 position;  // the own static body's position
    std::uint64_t shapeKey = 0;
    std::size_t allIndex = 0;  // in World::all
    int layer = -1;            // the tree that holds its fixtures while built
    std::size_t slot = 0;      // in World::byLayer[layer]
    bool trigger = false;      // as the last sync saw it

    Vector2 At() const { return body ? body->position : position; }
    b2Transform Xf() const {
        b2Transform xf;
        xf.p = B2(At());
        xf.q.SetIdentity();
        return xf;
    }
    bool Mobile() const { return body && body->mobile; }
    const void* BodyKey() const { return body ? static_cast<const void*>(body) : this; }
};

using Pair = std::pair<std::uint32_t, std::uint32_t>;

Pair MakePair(std::uint32_t a, std::uint32_t b) { return a < b ? Pair{a, b} : Pair{b, a}; }

// Two colliders that touch, ordered by their ids, with their records (valid while both
// colliders stay in the world: a removal takes its pairs out of the touching list).
struct Touch {
    Pair ids;
    ColliderRecord* first = nullptr;
    ColliderRecord* second = nullptr;
    bool operator<(const Touch& other) const { return ids < other.ids; }
    bool operator==(const Touch& other) const { return ids == other.ids; }
};

bool InMask(int layerMask, int layer) { return ((static_cast<unsigned>(layerMask) >> layer) & 1u) != 0; }

bool IsUprightRectangle(const b2PolygonShape& polygon) {
    if (polygon.m_count != 4) return false;
    b2Vec2 low = polygon.m_vertices[0], high = low;
    for (int i = 1; i < 4; ++i) {
        low = b2Min(low, polygon.m_vertices[i]);
        high = b2Max(high, polygon.m_vertices[i]);
    }
    for (int i = 0; i < 4; ++i) {
        const b2Vec2 v = polygon.m_vertices[i];
        if ((v.x != low.x && v.x != high.x) || (v.y != low.y && v.y != high.y)) return false;
    }
    return true;
}

// A circle against a shape whose box lies beyond its reach, or wholly inside it, needs no
// exact test; nor does one against an upright rectangle (whose box, skin included, is the
// shape). 1 or 0 then, -1 otherwise. The margin leaves the borderline cases to the test.
int CircleAgainstBox(const b2CircleShape& circle, const b2Transform& xf, const b2AABB& box, bool exact) {
    constexpr float kMargin = 1e-3f;
    const b2Vec2 c = b2Mul(xf, circle.m_p);
    const float r = circle.m_radius;
    const float nx = std::clamp(c.x, box.lowerBound.x, box.upperBound.x) - c.x;
    const float ny = std::clamp(c.y, box.lowerBound.y, box.upperBound.y) - c.y;
    if (nx * nx + ny * ny > (r + kMargin) * (r + kMargin)) return 0;
    if (exact) {
        // Against the rectangle within its skin, whose rounded corners the box squares off.
        const b2Vec2 skin(b2_polygonRadius, b2_polygonRadius);
        const float cx = std::clamp(c.x, box.lowerBound.x + skin.x, box.upperBound.x - skin.x) - c.x;
        const float cy = std::clamp(c.y, box.lowerBound.y + skin.y, box.upperBound.y - skin.y) - c.y;
        if (r > kMargin && cx * cx + cy * cy < (r - kMargin) * (r - kMargin)) return 1;
    }
    const float fx = std::max(c.x - box.lowerBound.x, box.upperBound.x - c.x);
    const float fy = std::max(c.y - box.lowerBound.y, box.upperBound.y - c.y);
    if (r > kMargin && fx * fx + fy * fy < (r - kMargin) * (r - kMargin)) return 1;
    return -1;
}

// Whether two shapes overlap, as the engine's exact test says.
bool Overlap(const Fixture& a, const b2Transform& xfa, const Fixture& b, const b2Transform& xfb) {
    int quick = -1;
    if (a.isCircle) quick = CircleAgainstBox(a.circle, xfa, b.box, b.axisBox);
    if (quick < 0 && b.isCircle) quick = CircleAgainstBox(b.circle, xfb, a.box, a.axisBox);
    if (quick >= 0) return quick == 1;
    return b2TestOverlap(&a.Shape(), 0, &b.Shape(), 0, xfa, xfb);
}

// The world: one bounding-box tree per layer of the colliders' shapes. Queries walk the
// trees of their mask's layers; the touching pairs of a step are found per pair of layers
// that may meet, by walking the smaller layer's shapes through the other's tree, so shapes
// on layers that never meet (a monster's aggro area and the other monsters) cost nothing.
// Box2D supplies the trees and the exact shape tests; there is no dynamics here.
struct World {
    enum class Report { Enter, Stay, Exit };

    std::unordered_map<std::uint32_t, ColliderRecord> colliders;  // by id; records never move
    std::vector<ColliderRecord*> all;                             // the same, dense
    // Bodies, and the colliders with a static body of their own, dense for the syncs that
    // run before every query.
    std::unordered_map<const Rigidbody2D*, BodyRecord> bodies;  // records never move
    std::vector<BodyRecord*> bodyList;
    std::vector<ColliderRecord*> owning;
    std::vector<std::uint32_t> dirtyIds;  // colliders to build (some may be built already)
    std::vector<Touch> touching;          // sorted pairs that touch, at least one a trigger
    std::vector<Touch> spareTouching;     // the step before's, kept for its capacity
    std::uint32_t ignoredLayers[32] = {};
    std::set<Pair> ignoredPairs;
    b2DynamicTree trees[32];
    std::vector<ColliderRecord*> byLayer[32];  // the built colliders in each tree
    int triggersIn[32] = {};                   // of those, the triggers
    // A query's synchronisation is skipped while no object moved or changed its layer, no
    // body was given a move and no collider waits to be built since the last one: a
    // frame's many queries then cost one walk over the bodies, not one each.
    std::uint64_t syncedTransforms = ~std::uint64_t{0};
    std::uint64_t syncedLayers = ~std::uint64_t{0};
    bool movePending = true;
    std::vector<Fixture*> found;  // a query's, kept for its capacity
    std::vector<std::pair<Touch, Report>> spareReports;  // a step's, kept for its capacity
    std::uint64_t removals = 0;   // colliders taken out of the world so far

    World() {
        Application::AddPhysicsStep([] { Physics2D::Simulate(static_cast<float>(Time::FixedDeltaTime())); });
    }

    ColliderRecord* Find(const Collider2D& c) { return Find(c.Id()); }
    ColliderRecord* Find(std::uint32_t id) {
        auto it = colliders.find(id);
        return it == colliders.end() ? nullptr : &it->second;
    }

    BodyRecord* FindBody(const Rigidbody2D* rb) {
        auto it = bodies.find(rb);
        return it == bodies.end() ? nullptr : &it->second;
    }

    void MarkDirty(ColliderRecord& r) {
        r.dirty = true;
        dirtyIds.push_back(r.collider->Id());
    }

    // The queries' synchronisation: positions and layers, and only when something changed.
    void SyncForQuery() {
        if (dirtyIds.empty() && !movePending && syncedTransforms == GameObject::TransformChanges() &&
            syncedLayers == GameObject::LayerChanges())
            return;
        Sync(false);
    }

    void DestroyShapes(ColliderRecord& r) {
        if (r.layer >= 0) {
            for (Fixture& f : r.fixtures) trees[r.layer].DestroyProxy(f.proxy);
            auto& list = byLayer[r.layer];
            list[r.slot] = list.back();
            list[r.slot]->slot = r.slot;
            list.pop_back();
            if (r.trigger) --triggersIn[r.layer];
            r.layer = -1;
        }
        r.fixtures.clear();
        if (r.body) std::erase(r.body->colliders, &r);
        if (r.ownsBody) {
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
                if (bodies.count(rb)) return rb;
        return nullptr;
    }

    void Build(ColliderRecord& r) {
        DestroyShapes(r);
        Collider2D& c = *r.collider;
        const Vector2 own = c.Owner().Position().XY();
        r.attached = FindBody(c);
        if (r.attached) {
            r.body = FindBody(r.attached);
            r.body->colliders.push_back(&r);
            r.relative = own - r.attached->Owner().Position().XY();
        } else {
            r.ownsBody = true;
            r.owningIndex = owning.size();
            owning.push_back(&r);
            r.relative = {};
            r.position = own;
        }
        r.trigger = c.isTrigger;
        r.shapeKey = c.ShapeKey();
        std::vector<ColliderShape2D> shapes;
        c.Shapes(shapes);
        for (const auto& s : shapes) {
            Fixture f;
            f.record = &r;
            if (s.kind == ColliderShape2D::Kind::Circle) {
                if (!(s.radius > 0)) continue;
                f.isCircle = true;
                f.circle.m_p = B2(s.center + r.relative);
                f.circle.m_radius = s.radius;
            } else {
                if (s.points.size() < 3 || s.points.size() > b2_maxPolygonVertices) continue;
                b2Vec2 points[b2_maxPolygonVertices];
                for (std::size_t i = 0; i < s.points.size(); ++i) points[i] = B2(s.points[i] + r.relative);
                f.polygon.Set(points, static_cast<int32>(s.points.size()));
                f.axisBox = IsUprightRectangle(f.polygon);
            }
            r.fixtures.push_back(f);
        }
        // Into the tree of its layer once the list holds its final places.
        r.layer = c.Owner().Layer();
        r.slot = byLayer[r.layer].size();
        byLayer[r.layer].push_back(&r);
        if (r.trigger) ++triggersIn[r.layer];
        const b2Transform xf = r.Xf();
        for (Fixture& f : r.fixtures) {
            f.Shape().ComputeAABB(&f.box, xf, 0);
            f.proxy = trees[r.layer].CreateProxy(f.box, &f);
        }
        r.dirty = false;
    }

    // The record's shapes follow its body to where it is now.
    void Moved(ColliderRecord& r) {
        const b2Transform xf = r.Xf();
        for (Fixture& f : r.fixtures) {
            f.Shape().ComputeAABB(&f.box, xf, 0);
            trees[r.layer].MoveProxy(f.proxy, f.box, b2Vec2(0, 0));
        }
    }

    // Brings bodies and static colliders to their objects' positions and builds colliders
    // that are new, lost their body or changed their layer. A full sync (before each step)
    // also looks for changed geometry, moved child colliders and switched triggers.
    void Sync(bool full = true) {
        movePending = false;
        for (BodyRecord* record : bodyList) {
            Rigidbody2D* rb = record->rigidbody;
            GameObject& object = rb->Owner();
            Vector2 target = object.Position().XY();
            record->mobile = rb->bodyType != RigidbodyType2D::Static;
            if (auto move = rb->TakePendingMove()) {
                target = *move;
                object.SetPosition({target.x, target.y, object.Position().z});
            }
            if (target != record->position) {
                record->position = target;
                for (ColliderRecord* r : record->colliders) Moved(*r);
            }
        }
        if (syncedLayers != GameObject::LayerChanges()) {
            for (auto& [id, r] : colliders)
                if (!r.dirty && r.collider->Owner().Layer() != r.layer) MarkDirty(r);
            syncedLayers = GameObject::LayerChanges();
        }
        for (std::uint32_t id : std::exchange(dirtyIds, {}))
            if (ColliderRecord* r = Find(id); r && r->dirty) Build(*r);
        dirtyIds.clear();  // the builds above queued their own colliders again
        for (ColliderRecord* r : owning) {
            const Vector2 own = r->collider->Owner().Position().XY();
            if (own != r->position) {
                r->position = own;
                Moved(*r);
            }
        }
        if (full) {
            for (ColliderRecord* record : all) {
                ColliderRecord& r = *record;
                Collider2D& c = *r.collider;
                const bool child = r.attached && &r.attached->Owner() != &c.Owner();
                if (c.ShapeKey() != r.shapeKey ||
                    (child && c.Owner().Position().XY() - r.attached->Owner().Position().XY() != r.relative)) {
                    Build(r);
                    continue;
                }
                if (c.isTrigger != r.trigger) {
                    triggersIn[r.layer] += c.isTrigger ? 1 : -1;
                    r.trigger = c.isTrigger;
                }
            }
            dirtyIds.clear();
        }
        // Building and moving above changed no object, so the positions stay as seen.
        syncedTransforms = GameObject::TransformChanges();
    }

    // The pairs that touch, at least one a trigger, between the shapes of layer `a` (its
    // triggers only, or all) and those in the tree of layer `b`.
    void Walk(int a, int b, bool triggersOnly, std::vector<Touch>& out) {
        struct Callback {
            World* world;
            const b2DynamicTree* tree;
            const Fixture* fixture;
            b2Transform xf;
            std::vector<Touch>* out;
            bool QueryCallback(int32 proxy) {
                const Fixture& other = *static_cast<const Fixture*>(tree->GetUserData(proxy));
                ColliderRecord& ra = *fixture->record;
                ColliderRecord& rb = *other.record;
                // As in a dynamics engine: shapes of one body never meet, nor two static
                // ones; two solid colliders have nothing to report.
                if (ra.BodyKey() == rb.BodyKey() || !(ra.trigger || rb.trigger) || !(ra.Mobile() || rb.Mobile()))
                    return true;
                if (!b2TestOverlap(fixture->box, other.box)) return true;
                const Pair pair = MakePair(ra.collider->Id(), rb.collider->Id());
                if (!world->ignoredPairs.empty() && world->ignoredPairs.count(pair)) return true;
                const b2Transform xfb = rb.Xf();
                if (Overlap(*fixture, xf, other, xfb))
                    out->push_back(pair.first == ra.collider->Id() ? Touch{pair, &ra, &rb} : Touch{pair, &rb, &ra});
                return true;
            }
        } callback{this, &trees[b], nullptr, {}, &out};
        for (ColliderRecord* r : byLayer[a]) {
            if (triggersOnly && !r->trigger) continue;
            callback.xf = r->Xf();
            for (const Fixture& f : r->fixtures) {
                callback.fixture = &f;
                trees[b].Query(&callback, f.box);
            }
        }
    }

    // The touching pairs now, sorted, into `now` (cleared first).
    void Touching(std::vector<Touch>& now) {
        now.clear();
        for (int a = 0; a < 32; ++a) {
            if (byLayer[a].empty()) continue;
            for (int b = a; b < 32; ++b) {
                if (byLayer[b].empty() || (triggersIn[a] == 0 && triggersIn[b] == 0)) continue;
                if ((ignoredLayers[a] >> b) & 1u) continue;
                // A pair holds a trigger: walking the triggers of both layers finds every
                // pair too, and is cheaper when they are few.
                const std::size_t na = byLayer[a].size(), nb = byLayer[b].size();
                const auto viaTriggers = static_cast<std::size_t>(triggersIn[a] + (a == b ? 0 : triggersIn[b]));
                if (viaTriggers < std::min(na, nb)) {
                    Walk(a, b, true, now);
                    if (a != b) Walk(b, a, true, now);
                } else if (na <= nb) {
                    Walk(a, b, false, now);
                } else {
                    Walk(b, a, false, now);
                }
            }
        }
        std::sort(now.begin(), now.end());
        now.erase(std::unique(now.begin(), now.end()), now.end());
    }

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

    // Both sides hear the report, as long as both colliders are still in the world: the
    // pair's records while nothing was removed since the step began (`removalsBefore`),
    // else looked up again.
    void Deliver(const Touch& touch, Report report, std::uint64_t removalsBefore) {
        const Pair& pair = touch.ids;
        ColliderRecord* a = touch.first;
        ColliderRecord* b = touch.second;
        if (removals != removalsBefore && (!(a = Find(pair.first)) || !(b = Find(pair.second)))) return;
        Collider2D& ca = *a->collider;
        Collider2D& cb = *b->collider;
        const std::uint64_t removed = removals;
        Tell(ca.Owner(), a->listeners, cb, report);
        // The first side's listeners may have taken either collider out of the world.
        if (removed != removals && (!(a = Find(pair.first)) || !(b = Find(pair.second)))) return;
        Tell(cb.Owner(), b->listeners, ca, report);
    }

    void Step(float seconds) {
        for (BodyRecord* record : bodyList) {
            Rigidbody2D* rb = record->rigidbody;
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
        // The step's lists take the capacity of the last step's (no allocation in a steady
        // step); they are locals while the reports run, which may take colliders out.
        std::vector<Touch> before = std::move(touching);
        touching = std::move(spareTouching);
        Touching(touching);
        std::vector<std::pair<Touch, Report>> reports = std::move(spareReports);
        reports.clear();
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
        const std::uint64_t removalsBefore = removals;
        for (const auto& [touch, report] : reports) Deliver(touch, report, removalsBefore);
        spareTouching = std::move(before);
        spareReports = std::move(reports);
    }

    void Remove(Collider2D& c) {
        auto it = colliders.find(c.Id());
        if (it == colliders.end()) return;
        ++removals;
        DestroyShapes(it->second);
        all[it->second.allIndex] = all.back();
        all[it->second.allIndex]->allIndex = it->second.allIndex;
        all.pop_back();
        colliders.erase(it);
        std::vector<Pair> ended;
        std::erase_if(touching, [&](const Touch& t) {
            const bool mine = t.ids.first == c.Id() || t.ids.second == c.Id();
            if (mine) ended.push_back(t.ids);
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
        auto it = bodies.find(&rb);
        if (it == bodies.end()) return;
        BodyRecord& record = it->second;
        // Its colliders are built again next time, on another body or their own.
        while (!record.colliders.empty()) DestroyShapes(*record.colliders.back());
        bodyList[record.index] = bodyList.back();
        bodyList[record.index]->index = record.index;
        bodyList.pop_back();
        bodies.erase(it);
    }

    // Colliders that a query may report, in id order, each once: those on the mask's
    // layers with a shape whose box meets `box` and that passes the test.
    template <class Test>
    std::vector<Collider2D*> Query(const b2AABB& box, int layerMask, Test&& test) {
        struct Callback {
            const b2DynamicTree* tree;
            std::vector<Fixture*>* found;
            Test* test;
            b2AABB box;
            bool QueryCallback(int32 proxy) {
                auto* f = static_cast<Fixture*>(tree->GetUserData(proxy));
                if (b2TestOverlap(f->box, box) && (*test)(*f)) found->push_back(f);
                return true;
            }
        } callback{nullptr, &found, &test, box};
        found.clear();
        for (int layer = 0; layer < 32; ++layer) {
            if (!InMask(layerMask, layer) || byLayer[layer].empty()) continue;
            callback.tree = &trees[layer];
            trees[layer].Query(&callback, box);
        }
        std::vector<Collider2D*> out;
        std::sort(found.begin(), found.end(),
                  [](auto* a, auto* b) { return a->record->collider->Id() < b->record->collider->Id(); });
        for (Fixture* f : found)
            if (out.empty() || out.back() != f->record->collider) out.push_back(f->record->collider);
        return out;
    }

    std::vector<Collider2D*> AtPoint(Vector2 p, int layerMask) {
        b2AABB box;
        box.lowerBound = B2(p) - b2Vec2(0.001f, 0.001f);
        box.upperBound = B2(p) + b2Vec2(0.001f, 0.001f);
        return Query(box, layerMask, [&](const Fixture& f) { return f.Shape().TestPoint(f.record->Xf(), B2(p)); });
    }

    std::vector<Collider2D*> Overlapping(const b2Shape& shape, const b2AABB& box, int layerMask) {
        b2Transform identity;
        identity.SetIdentity();
        return Query(box, layerMask, [&](const Fixture& f) {
            return b2TestOverlap(&shape, 0, &f.Shape(), 0, identity, f.record->Xf());
        });
    }
};

World& TheWorld() {
    // Never destroyed: colliders may outlive static destruction order at process exit.
    static World* world = new World();
    return *world;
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
    struct Callback {
        const b2DynamicTree* tree = nullptr;
        RaycastHit2D best;
        float bestFraction = 2;
        const Skip* skip;
        float RayCastCallback(const b2RayCastInput& input, int32 proxy) {
            const Fixture& f = *static_cast<const Fixture*>(tree->GetUserData(proxy));
            b2RayCastOutput output;
            if (!f.Shape().RayCast(&output, input, f.record->Xf(), 0)) return input.maxFraction;
            Collider2D* c = f.record->collider;
            if (*skip && (*skip)(*c)) return -1;  // pass over it
            const float fraction = output.fraction;
            if (fraction < bestFraction ||
                (fraction == bestFraction && best.collider && c->Id() < best.collider->Id())) {
                bestFraction = fraction;
                best = {c, V2((1.0f - fraction) * input.p1 + fraction * input.p2), V2(output.normal), 0};
            }
            return fraction;
        }
    } callback;
    callback.skip = &skip;
    b2RayCastInput input;
    input.p1 = B2(origin);
    input.p2 = B2(origin + dir * reach);
    for (int layer = 0; layer < 32; ++layer) {
        if (!InMask(layerMask, layer) || w.byLayer[layer].empty()) continue;
        // The nearest hit so far bounds the rest (ties at its distance are still seen).
        input.maxFraction = std::min(1.0f, callback.bestFraction);
        callback.tree = &w.trees[layer];
        w.trees[layer].RayCast(&callback, input);
    }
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
}

bool Physics2D::GetIgnoreCollision(const Collider2D& a, const Collider2D& b) {
    return TheWorld().ignoredPairs.count(MakePair(a.Id(), b.Id())) != 0;
}

void Physics2D::ResetSettings() {
    World& w = TheWorld();
    std::fill(std::begin(w.ignoredLayers), std::end(w.ignoredLayers), 0u);
    w.ignoredPairs.clear();
}

void Physics2D::Simulate(float seconds) { TheWorld().Step(seconds); }
void Physics2D::SyncTransforms() { TheWorld().Sync(); }
std::size_t Physics2D::ColliderCount() { return TheWorld().colliders.size(); }

void Physics2D::Add(Collider2D& collider) {
    World& w = TheWorld();
    ColliderRecord& r = w.colliders[collider.Id()];
    if (!r.collider) {
        r.allIndex = w.all.size();
        w.all.push_back(&r);
    }
    r.collider = &collider;
    w.MarkDirty(r);
}

void Physics2D::Remove(Collider2D& collider) { TheWorld().Remove(collider); }

void Physics2D::Add(Rigidbody2D& body) {
    World& w = TheWorld();
    if (w.bodies.count(&body)) return;
    BodyRecord& record = w.bodies[&body];
    record.rigidbody = &body;
    record.index = w.bodyList.size();
    record.position = body.Owner().Position().XY();
    record.mobile = body.bodyType != RigidbodyType2D::Static;  // see Rigidbody2D.hpp
    w.bodyList.push_back(&record);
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
    input.transformB = r->Xf();
    for (const Fixture& f : r->fixtures) {
        if (f.Shape().TestPoint(input.transformB, B2(position))) return position;
        input.proxyB.Set(&f.Shape(), 0);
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
    for (const Fixture& f : r->fixtures)
        if (f.Shape().TestPoint(r->Xf(), B2(point))) return true;
    return false;
}

Rigidbody2D* Physics2D::AttachedRigidbody(const Collider2D& collider) {
    World& w = TheWorld();
    ColliderRecord* r = w.Find(collider);
    if (r && !r->dirty) return r->attached;
    return w.FindBody(collider);
}

}  // namespace engine
