#include "engine/navigation/NavCrowd.hpp"

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

#include "engine/base/EngineLog.hpp"
#include "engine/navigation/NavMesh.hpp"

namespace engine {
namespace {

constexpr float kMaxAgentRadius = 2.0f;
// How far from the mesh a new agent, a warp or a destination may lie.
constexpr float kPlacement[3] = {1.0f, 2.0f, 1.0f};
constexpr float kDestinationSearch[3] = {2.0f, 2.0f, 2.0f};
// An agent this close to its destination (or its stopping distance) has arrived.
constexpr float kArrival = 0.05f;
constexpr int kMaxPathPolys = 256;
constexpr int kMaxCorners = 256;
constexpr unsigned short kWalkableFlag = 1;

Vector3 V3(const float* p) { return {p[0], p[1], p[2]}; }
void F3(Vector3 v, float* out) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}

bool Pending(unsigned char state) {
    return state == DT_CROWDAGENT_TARGET_REQUESTING || state == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
           state == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

struct Slot {
    int index = -1;
    NavAgentParams params;
    bool hasTarget = false;  // a destination was set and not reset
    Vector3 target;
    bool velocityMode = false;
    Vector3 velocity;
    bool stopped = false;
    bool arrived = false;  // within stopping distance: held still, path kept
    NavPathStatus arrivedStatus = NavPathStatus::Complete;
    bool parked = false;  // left out of the crowd's update while nothing can move it
};

// An agent's cell in the parking pass's grid (see NavCrowd::Impl::Park).
struct Placed {
    std::int64_t ix = 0, iz = 0;
    Slot* slot = nullptr;
    const dtCrowdAgent* agent = nullptr;
    bool idle = false;
    int next = -1;  // the next agent in the same bucket
};

}  // namespace

struct NavCrowd::Impl {
    NavMesh& mesh;
    dtNavMesh* nav;
    dtCrowd* crowd = nullptr;
    dtNavMeshQuery* query = nullptr;
    dtQueryFilter filter;
    int capacity;
    std::unordered_map<Handle, Slot> slots;
    Handle next = 1;
    // The parking pass's agents and the heads of its hash buckets of cells, kept for
    // their capacity.
    std::vector<Placed> placed;
    std::vector<int> buckets;

    Impl(NavMesh& m, int cap) : mesh(m), nav(static_cast<dtNavMesh*>(m.DetourMesh())), capacity(std::max(cap, 8)) {
        filter.setIncludeFlags(kWalkableFlag);
        query = dtAllocNavMeshQuery();
        query->init(nav, 2048);
        crowd = MakeCrowd(capacity);
    }
    ~Impl() {
        dtFreeCrowd(crowd);
        dtFreeNavMeshQuery(query);
    }

    dtCrowd* MakeCrowd(int count) {
        dtCrowd* c = dtAllocCrowd();
        c->init(count, kMaxAgentRadius, nav);
        c->getEditableFilter(0)->setIncludeFlags(kWalkableFlag);
        // Avoidance qualities from low to high, as the library's own sample sets them.
        const unsigned char divs[4] = {5, 5, 7, 7}, rings[4] = {2, 2, 2, 3}, depth[4] = {1, 2, 3, 3};
        for (int i = 0; i < 4; ++i) {
            dtObstacleAvoidanceParams p = *c->getObstacleAvoidanceParams(i);
            p.velBias = 0.5f;
            p.adaptiveDivs = divs[i];
            p.adaptiveRings = rings[i];
            p.adaptiveDepth = depth[i];
            c->setObstacleAvoidanceParams(i, &p);
        }
        return c;
    }

    static dtCrowdAgentParams Params(const Slot& s) {
        dtCrowdAgentParams p{};
        const NavAgentParams& a = s.params;
        p.radius = std::clamp(a.radius, 0.05f, kMaxAgentRadius);
        p.height = std::max(a.height, 0.1f);
        p.maxAcceleration = std::max(a.acceleration, 0.0f);
        p.maxSpeed = s.stopped || s.arrived ? 0.0f : std::max(a.speed, 0.0f);
        // Neighbours within 3 units at the default radius: under a second ahead at the
        // default speed, and half the cost of the library sample's wider range.
        p.collisionQueryRange = p.radius * 6;
        p.pathOptimizationRange = p.radius * 30;
        // Corners come from the planned corridor each frame; the per-frame visibility
        // shortcut costs a ray per walking agent for little gain on open maps.
        p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_TOPO;
        if (a.avoidance != NavAvoidance::None) p.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE;
        p.obstacleAvoidanceType = static_cast<unsigned char>(std::clamp(static_cast<int>(a.avoidance) - 1, 0, 3));
        p.separationWeight = 0;
        p.queryFilterType = 0;
        return p;
    }

    dtPolyRef Nearest(Vector3 at, const float* extents, float* nearest) const {
        float p[3];
        F3(at, p);
        dtPolyRef ref = 0;
        if (dtStatusFailed(query->findNearestPoly(p, extents, &filter, &ref, nearest))) return 0;
        return ref;
    }

    Slot* Find(Handle h) {
        auto it = slots.find(h);
        return it == slots.end() ? nullptr : &it->second;
    }
    const Slot* Find(Handle h) const {
        auto it = slots.find(h);
        return it == slots.end() ? nullptr : &it->second;
    }
    const dtCrowdAgent* Agent(const Slot& s) const { return crowd->getAgent(s.index); }

    // Gives the slot's move request (destination or velocity) to the crowd again.
    void Request(Slot& s) {
        if (s.velocityMode) {
            float v[3];
            F3(s.velocity, v);
            crowd->requestMoveVelocity(s.index, v);
        } else if (s.hasTarget && !s.arrived) {
            float nearest[3];
            if (dtPolyRef ref = Nearest(s.target, kDestinationSearch, nearest))
                crowd->requestMoveTarget(s.index, ref, nearest);
        } else if (s.arrived) {
            const float zero[3] = {0, 0, 0};
            crowd->requestMoveVelocity(s.index, zero);
        }
    }

    int Place(Vector3 at, const Slot& s) {
        const dtCrowdAgentParams p = Params(s);
        float pos[3];
        F3(at, pos);
        // The crowd gives a new agent the first inactive place: parked agents hold theirs.
        SetParkedActive(true);
        int index = crowd->addAgent(pos, &p);
        SetParkedActive(false);
        if (index < 0) {
            Grow();
            index = crowd->addAgent(pos, &p);
        }
        return index;
    }

    void SetParkedActive(bool active) {
        for (auto& [h, s] : slots)
            if (s.parked) crowd->getEditableAgent(s.index)->active = active;
    }

    // Standing still with nothing asked of it: the crowd's update would leave it where it is.
    static bool Idle(const Slot& s, const dtCrowdAgent& a) {
        if ((s.hasTarget && !s.arrived) || a.state != DT_CROWDAGENT_STATE_WALKING) return false;
        const bool still = a.targetState == DT_CROWDAGENT_TARGET_NONE ||
                           (a.targetState == DT_CROWDAGENT_TARGET_VELOCITY && a.targetPos[0] == 0 &&
                            a.targetPos[1] == 0 && a.targetPos[2] == 0);
        auto isZero = [](const float* v) { return v[0] == 0 && v[1] == 0 && v[2] == 0; };
        return still && isZero(a.vel) && isZero(a.nvel) && isZero(a.dvel);
    }

    // The hash bucket of a cell; cells that share one only add candidates, which the
    // distance test leaves out.
    std::size_t Bucket(std::int64_t ix, std::int64_t iz) const {
        const auto h = (static_cast<std::uint64_t>(ix) * 0x9e3779b97f4a7c15ull) ^
                       (static_cast<std::uint64_t>(iz) * 0xc2b2ae3d27d4eb4full);
        return static_cast<std::size_t>(h >> 20) & (buckets.size() - 1);
    }

    // Parks the standing agents that no other agent could move or steer around this frame
    // (none walking within the crowd's neighbour range, none touching): the crowd's update
    // then leaves them, and every other agent, exactly as it would with them, and saves
    // its cost per agent. Each frame takes back those where that changed. A parked agent
    // keeps its place and state.
    void Park() {
        float range = 0;
        placed.clear();
        for (auto& [h, s] : slots) {
            Placed p;
            p.slot = &s;
            p.agent = Agent(s);
            p.idle = Idle(s, *p.agent);
            range = std::max(range, p.agent->params.collisionQueryRange);
            placed.push_back(p);
        }
        const float cell = range + 0.5f;  // the margin covers rounding at the range's edge
        std::size_t size = 16;
        while (size < placed.size() * 2) size *= 2;
        buckets.assign(size, -1);
        for (std::size_t i = 0; i < placed.size(); ++i) {
            Placed& p = placed[i];
            p.ix = static_cast<std::int64_t>(std::floor(p.agent->npos[0] / cell));
            p.iz = static_cast<std::int64_t>(std::floor(p.agent->npos[2] / cell));
            int& head = buckets[Bucket(p.ix, p.iz)];
            p.next = head;
            head = static_cast<int>(i);
        }
        for (const Placed& p : placed) {
            bool park = p.idle;
            for (std::int64_t dz = -1; park && dz <= 1; ++dz)
                for (std::int64_t dx = -1; park && dx <= 1; ++dx)
                    for (int i = buckets[Bucket(p.ix + dx, p.iz + dz)]; park && i >= 0; i = placed[i].next) {
                        const Placed& o = placed[i];
                        if (o.slot == p.slot) continue;
                        const float ox = o.agent->npos[0] - p.agent->npos[0];
                        const float oz = o.agent->npos[2] - p.agent->npos[2];
                        const float d2 = ox * ox + oz * oz;
                        const float touch = o.agent->params.radius + p.agent->params.radius + 0.01f;
                        if (d2 < touch * touch || (!o.idle && d2 < cell * cell)) park = false;
                    }
            if (park != p.slot->parked) {
                p.slot->parked = park;
                crowd->getEditableAgent(p.slot->index)->active = !park;
            }
        }
    }

    // A crowd twice as large, every agent put back where it is with its request.
    void Grow() {
        SetParkedActive(true);
        for (auto& [h, s] : slots) s.parked = false;
        dtCrowd* bigger = MakeCrowd(capacity * 2);
        std::swap(bigger, crowd);
        capacity *= 2;
        for (auto& [h, s] : slots) {
            const dtCrowdAgent* old = bigger->getAgent(s.index);
            const dtCrowdAgentParams p = Params(s);
            s.index = crowd->addAgent(old->npos, &p);
            Request(s);
        }
        dtFreeCrowd(bigger);
    }

    // Gives the slot a new move mode; an agent held at its stopping distance gets its speed
    // back.
    void Move(Slot& s, bool hasTarget, bool velocityMode) {
        const bool wasHeld = s.arrived;
        s.hasTarget = hasTarget;
        s.velocityMode = velocityMode;
        s.arrived = false;
        if (wasHeld) {
            const dtCrowdAgentParams p = Params(s);
            crowd->updateAgentParameters(s.index, &p);
        }
    }

    // Sets the velocity now, not after the crowd has accelerated to it.
    void SetVelocityNow(int index, const float* v) {
        dtCrowdAgent* a = crowd->getEditableAgent(index);
        dtVcopy(a->vel, v);
        dtVcopy(a->nvel, v);
        dtVcopy(a->dvel, v);
    }

    float Remaining(const Slot& s) const {
        const dtCrowdAgent* a = Agent(s);
        if (s.arrived) return (V3(a->npos) - s.target).Magnitude();
        if (Pending(a->targetState)) return std::numeric_limits<float>::infinity();
        if (a->targetState != DT_CROWDAGENT_TARGET_VALID) return 0;
        float total = 0;
        Vector3 from = V3(a->npos);
        for (int i = 0; i < a->ncorners; ++i) {
            const Vector3 corner = V3(a->cornerVerts + 3 * i);
            total += (corner - from).Magnitude();
            from = corner;
        }
        if (a->ncorners == 0 || !(a->cornerFlags[a->ncorners - 1] & DT_STRAIGHTPATH_END))
            total += (V3(a->corridor.getTarget()) - from).Magnitude();
        return total;
    }
};

NavCrowd::NavCrowd(NavMesh& mesh, int capacity) : impl_(std::make_unique<Impl>(mesh, capacity)) {}
NavCrowd::~NavCrowd() = default;

NavCrowd::Handle NavCrowd::Add(Vector3 position, const NavAgentParams& params) {
    Impl& m = *impl_;
    float nearest[3];
    if (!m.Nearest(position, kPlacement, nearest)) return 0;
    Slot s;
    s.params = params;
    s.target = V3(nearest);
    s.index = m.Place(V3(nearest), s);
    if (s.index < 0) {
        EngineLog::Error("navigation crowd: cannot add an agent");
        return 0;
    }
    const Handle h = m.next++;
    m.slots.emplace(h, s);
    return h;
}

void NavCrowd::Remove(Handle agent) {
    Impl& m = *impl_;
    auto it = m.slots.find(agent);
    if (it == m.slots.end()) return;
    m.crowd->removeAgent(it->second.index);
    m.slots.erase(it);
}

bool NavCrowd::Contains(Handle agent) const { return impl_->Find(agent) != nullptr; }
std::size_t NavCrowd::Count() const { return impl_->slots.size(); }

void NavCrowd::SetParams(Handle agent, const NavAgentParams& params) {
    Slot* s = impl_->Find(agent);
    if (!s) return;
    const bool same = s->params.radius == params.radius && s->params.height == params.height &&
                      s->params.speed == params.speed && s->params.acceleration == params.acceleration &&
                      s->params.avoidance == params.avoidance;
    s->params = params;
    if (!same) {
        const dtCrowdAgentParams p = Impl::Params(*s);
        impl_->crowd->updateAgentParameters(s->index, &p);
    }
}

bool NavCrowd::SetDestination(Handle agent, Vector3 target) {
    Impl& m = *impl_;
    Slot* s = m.Find(agent);
    if (!s) return false;
    float nearest[3];
    const dtPolyRef ref = m.Nearest(target, kDestinationSearch, nearest);
    if (!ref || !m.crowd->requestMoveTarget(s->index, ref, nearest)) return false;
    s->target = V3(nearest);
    m.Move(*s, true, false);
    return true;
}

bool NavCrowd::SetVelocity(Handle agent, Vector3 velocity) {
    Impl& m = *impl_;
    Slot* s = m.Find(agent);
    if (!s) return false;
    float v[3];
    F3(velocity, v);
    if (!m.crowd->requestMoveVelocity(s->index, v)) return false;
    m.SetVelocityNow(s->index, v);
    s->velocity = velocity;
    m.Move(*s, false, true);
    return true;
}

void NavCrowd::ResetPath(Handle agent) {
    Impl& m = *impl_;
    Slot* s = m.Find(agent);
    if (!s) return;
    m.crowd->resetMoveTarget(s->index);
    m.Move(*s, false, false);
}

bool NavCrowd::Warp(Handle agent, Vector3 position) {
    Impl& m = *impl_;
    Slot* s = m.Find(agent);
    if (!s) return false;
    float nearest[3];
    if (!m.Nearest(position, kPlacement, nearest)) return false;
    // The crowd has no warp: the agent leaves and joins again at the new place.
    m.crowd->removeAgent(s->index);
    s->parked = false;
    s->hasTarget = false;
    s->velocityMode = false;
    s->arrived = false;
    s->target = V3(nearest);
    s->index = m.Place(V3(nearest), *s);
    if (s->index < 0) {
        EngineLog::Error("navigation crowd: an agent could not join again after a warp");
        m.slots.erase(agent);
        return false;
    }
    return true;
}

Vector3 NavCrowd::Position(Handle agent) const {
    const Slot* s = impl_->Find(agent);
    return s ? V3(impl_->Agent(*s)->npos) : Vector3{};
}

Vector3 NavCrowd::Velocity(Handle agent) const {
    const Slot* s = impl_->Find(agent);
    return s ? V3(impl_->Agent(*s)->vel) : Vector3{};
}

Vector3 NavCrowd::RequestedVelocity(Handle agent) const {
    const Slot* s = impl_->Find(agent);
    return s && s->velocityMode ? s->velocity : Vector3{};
}

Vector3 NavCrowd::Destination(Handle agent) const {
    const Slot* s = impl_->Find(agent);
    if (!s) return {};
    return s->target;
}

bool NavCrowd::HasPath(Handle agent) const {
    const Slot* s = impl_->Find(agent);
    if (!s || !s->hasTarget) return false;
    if (s->arrived) return true;
    const dtCrowdAgent* a = impl_->Agent(*s);
    return a->targetState == DT_CROWDAGENT_TARGET_VALID && a->corridor.getPathCount() > 0;
}

bool NavCrowd::PathPending(Handle agent) const {
    const Slot* s = impl_->Find(agent);
    return s && s->hasTarget && !s->arrived && Pending(impl_->Agent(*s)->targetState);
}

bool NavCrowd::IsStopped(Handle agent) const {
    const Slot* s = impl_->Find(agent);
    return s && s->stopped;
}

void NavCrowd::SetStopped(Handle agent, bool stopped) {
    Slot* s = impl_->Find(agent);
    if (!s || s->stopped == stopped) return;
    s->stopped = stopped;
    const dtCrowdAgentParams p = Impl::Params(*s);
    impl_->crowd->updateAgentParameters(s->index, &p);
}

NavPathStatus NavCrowd::PathStatus(Handle agent) const {
    const Slot* s = impl_->Find(agent);
    if (!s) return NavPathStatus::Invalid;
    if (s->arrived) return s->arrivedStatus;
    const dtCrowdAgent* a = impl_->Agent(*s);
    if (!s->hasTarget) return NavPathStatus::Complete;
    if (a->targetState == DT_CROWDAGENT_TARGET_FAILED) return NavPathStatus::Invalid;
    return a->partial ? NavPathStatus::Partial : NavPathStatus::Complete;
}

float NavCrowd::RemainingDistance(Handle agent) const {
    const Slot* s = impl_->Find(agent);
    if (!s || !s->hasTarget) return 0;
    return impl_->Remaining(*s);
}

NavPath NavCrowd::Path(Handle agent) const {
    NavPath path;
    const Slot* s = impl_->Find(agent);
    if (!s || !HasPath(agent)) return path;
    path.status = PathStatus(agent);
    const dtCrowdAgent* a = impl_->Agent(*s);
    if (s->arrived) {
        path.corners = {V3(a->npos), s->target};
        return path;
    }
    float corners[kMaxCorners * 3];
    int n = 0;
    const int npolys = std::min(a->corridor.getPathCount(), kMaxPathPolys);
    if (dtStatusFailed(impl_->query->findStraightPath(a->npos, a->corridor.getTarget(), a->corridor.getPath(), npolys,
                                                      corners, nullptr, nullptr, &n, kMaxCorners)))
        return path;
    for (int i = 0; i < n; ++i) path.corners.push_back(V3(corners + 3 * i));
    return path;
}

void NavCrowd::Update(float seconds) {
    Impl& m = *impl_;
    if (!(seconds > 0)) return;
    m.Park();
    m.crowd->update(seconds, nullptr);
    // The stopping distance: an agent that came close enough is held where it is.
    for (auto& [h, s] : m.slots) {
        if (!s.hasTarget || s.arrived) continue;
        const dtCrowdAgent* a = m.Agent(s);
        if (a->targetState != DT_CROWDAGENT_TARGET_VALID) continue;
        if (m.Remaining(s) > std::max(s.params.stoppingDistance, kArrival)) continue;
        s.arrivedStatus = a->partial ? NavPathStatus::Partial : NavPathStatus::Complete;
        s.arrived = true;
        const dtCrowdAgentParams p = Impl::Params(s);
        m.crowd->updateAgentParameters(s.index, &p);
        const float zero[3] = {0, 0, 0};
        m.crowd->requestMoveVelocity(s.index, zero);
        m.SetVelocityNow(s.index, zero);  // it stops here rather than coasting on
    }
}

}  // namespace engine
