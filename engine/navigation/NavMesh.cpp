/*
 * Builds a tiled Detour mesh from flat map polygons, updates it as box obstacles come and go, and
 * answers nearest-point and path queries. Build voxelizes each tile with Recast, stores its eroded
 * layers in a tile cache and lets the cache make the polygons, so an obstacle later costs a
 * rebuild of the touched tiles only. Obstacle calls queue requests in the cache; Flush applies
 * them after every few requests, from Update, and ahead of a position or path query. The checksum,
 * the polygon count and a crowd on the raw mesh do not flush: they see the mesh as last rebuilt.
 */
#include "engine/navigation/NavMesh.hpp"

#include <DetourCommon.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <DetourTileCache.h>
#include <DetourTileCacheBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <unordered_map>
#include <vector>

#include "engine/base/EngineLog.hpp"
#include "engine/base/Polygon2D.hpp"

namespace engine {
namespace {

constexpr float kCellHeight = 0.1f;
constexpr float kAgentHeight = 2.0f;
constexpr float kAgentClimb = 0.4f;
// Sizes the cache's tile table and caps the layers stored per tile, so the two uses must stay
// equal.
constexpr int kLayersPerTile = 4;
constexpr int kMaxPathPolys = 1024;
constexpr int kMaxCorners = 256;
// A search that runs out of nodes ends at the best polygon found so far, which CalculatePath then
// reports as partial.
constexpr int kQueryNodes = 8192;
// NavCrowd.cpp filters the same mesh by its own constant of this name; if the values differ, its
// agents find no polygon to stand on.
constexpr unsigned short kWalkableFlag = 1;
// Applied obstacle requests are flushed after this many, so that one update never holds
// more touched tiles than the tile cache can queue.
constexpr int kRequestsPerFlush = 8;
// How far from a path's ends the mesh is searched for them.
constexpr float kEndSearch[3] = {2.0f, 2.0f, 2.0f};

// The layers are kept as they are: the tile cache wants a compressor, and the memory of a
// map's layers is small.
struct CopyCompressor final : dtTileCacheCompressor {
    // A copy never grows, so the input size is also the largest output size.
    int maxCompressedSize(const int bufferSize) override { return bufferSize; }
    dtStatus compress(const unsigned char* buffer, const int bufferSize, unsigned char* compressed,
                      const int maxCompressedSize, int* compressedSize) override {
        if (bufferSize > maxCompressedSize) return DT_FAILURE | DT_BUFFER_TOO_SMALL;
        std::memcpy(compressed, buffer, bufferSize);
        *compressedSize = bufferSize;
        return DT_SUCCESS;
    }
    dtStatus decompress(const unsigned char* compressed, const int compressedSize, unsigned char* buffer,
                        const int maxBufferSize, int* bufferSize) override {
        if (compressedSize > maxBufferSize) return DT_FAILURE | DT_BUFFER_TOO_SMALL;
        std::memcpy(buffer, compressed, compressedSize);
        *bufferSize = compressedSize;
        return DT_SUCCESS;
    }
};

// Every walkable polygon gets the flag that the query filter includes (a build leaves 0).
struct FlagPolygons final : dtTileCacheMeshProcess {
    // The cache calls this for each tile it builds, also when an obstacle changes one later.
    // Without the flag the include filter would reject the polygon and queries would not find it.
    void process(dtNavMeshCreateParams* params, unsigned char* areas, unsigned short* flags) override {
        (void)areas;
        for (int i = 0; i < params->polyCount; ++i) flags[i] = kWalkableFlag;
    }
};

// Passing false switches off Recast's logging and timers; failures show only in the return values
// that Build checks.
struct RecastContext final : rcContext {
    RecastContext() : rcContext(false) {}
};

// Map x and y become mesh x and z, and all ground lies at height 0.
void To3D(Vector2 v, float* out) {
    out[0] = v.x;
    out[1] = 0;
    out[2] = v.y;
}
Vector3 V3(const float* p) { return {p[0], p[1], p[2]}; }

// FNV-1a: xor the byte in, then multiply. Feeding one call's result into the next gives a single
// running hash over several buffers.
std::uint64_t Fnv(std::uint64_t h, const void* data, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) h = (h ^ bytes[i]) * 0x100000001b3ull;
    return h;
}

// Triangles of the source's walkable polygons and convex pieces of its blocked ones, in 3D.
struct Geometry {
    std::vector<float> verts;
    std::vector<int> tris;
    std::vector<std::vector<float>> blocked;  // each a convex polygon, 3 floats per point
    // The height range is fixed at -1 to 1 around the ground at 0; Grow widens only x and z.
    float bmin[3] = {0, -1, 0};
    float bmax[3] = {0, 1, 0};
    bool any = false;

    void Grow(Vector2 p) {
        // The first point replaces the zero bounds. Otherwise a map lying between x = 100 and 150
        // would get a grid stretching back to the origin.
        if (!any) {
            bmin[0] = bmax[0] = p.x;
            bmin[2] = bmax[2] = p.y;
            any = true;
        }
        bmin[0] = std::min(bmin[0], p.x);
        bmin[2] = std::min(bmin[2], p.y);
        bmax[0] = std::max(bmax[0], p.x);
        bmax[2] = std::max(bmax[2], p.y);
    }

    explicit Geometry(const NavMeshSource& source) {
        for (const auto& polygon : source.walkable) {
            for (const auto& t : Polygon2D::Triangulate(polygon)) {
                // Each triangle brings its own three vertices, shared with no other, so its
                // indices are simply the next three.
                const int base = static_cast<int>(verts.size() / 3);
                // Counter-clockwise in the map is clockwise seen from above in the mesh's
                // space (the y-to-z mapping mirrors it), and Recast takes only triangles
                // facing up: reverse each.
                for (int k : {t[0], t[2], t[1]}) {
                    float v[3];
                    To3D(polygon[k], v);
                    verts.insert(verts.end(), v, v + 3);
                    Grow(polygon[k]);
                }
                tris.insert(tris.end(), {base, base + 1, base + 2});
            }
        }
        // Blocked polygons do not widen the bounds: ground outside the walkable area is never
        // walkable anyway.
        for (const auto& polygon : source.blocked) {
            auto add = [&](const std::vector<Vector2>& convex) {
                std::vector<float> v;
                for (Vector2 p : convex) {
                    float q[3];
                    To3D(p, q);
                    v.insert(v.end(), q, q + 3);
                }
                blocked.push_back(std::move(v));
            };
            // Recast marks areas by convex polygon only, so a concave one goes in as its
            // triangles.
            if (Polygon2D::IsConvex(polygon)) {
                add(polygon);
            } else {
                for (const auto& t : Polygon2D::Triangulate(polygon))
                    add({polygon[t[0]], polygon[t[1]], polygon[t[2]]});
            }
        }
    }
};

}  // namespace

void NavMeshSource::AddBlockedCircle(Vector2 center, float radius, int sides) {
    // Fewer than 3 sides enclose no area, and at 2 the cosine below would be about zero.
    sides = std::clamp(sides, 3, 64);
    // The polygon's edges touch the circle, so the whole circle is blocked.
    const float outer = radius / std::cos(std::numbers::pi_v<float> / sides);
    std::vector<Vector2> polygon;
    for (int i = 0; i < sides; ++i) {
        // With 4 sides and radius 1 the corners lie 1.414 from the center, which puts the edges
        // exactly 1 away.
        const float a = 2 * std::numbers::pi_v<float> * i / sides;
        polygon.push_back({center.x + outer * std::cos(a), center.y + outer * std::sin(a)});
    }
    blocked.push_back(std::move(polygon));
}

struct NavMesh::Impl {
    NavMeshSettings settings;
    dtNavMesh* mesh = nullptr;
    dtTileCache* cache = nullptr;
    dtNavMeshQuery* query = nullptr;
    dtQueryFilter filter;
    // The cache keeps pointers to this compressor, to process and to alloc, so an Impl must stay
    // at one address for as long as its cache lives.
    CopyCompressor compressor;
    FlagPolygons process;
    dtTileCacheAlloc alloc;
    // One obstacle may be several cache pieces, one for each tile it covers; its id stands for all
    // of them.
    std::unordered_map<ObstacleId, std::vector<dtObstacleRef>> obstacles;
    ObstacleId nextObstacle = 1;
    // Counts add and remove requests queued since the last Flush; a nonzero count makes the next
    // query or Update flush first.
    int pendingRequests = 0;
    int walkableRadius = 0;

    // Also runs when Build gives up halfway: the pointers start null and Detour's free functions
    // accept null. The query and the cache go before the mesh they work on.
    ~Impl() {
        dtFreeNavMeshQuery(query);
        dtFreeTileCache(cache);
        dtFreeNavMesh(mesh);
    }

    // Blocks until the cache reports that nothing is left to do, so the caller pays here for all
    // tiles touched by the queued requests.
    void Flush() {
        bool upToDate = false;
        // Each call rebuilds at most one touched tile; the bound only guards against a
        // library fault.
        for (int i = 0; i < 100000 && !upToDate; ++i)
            if (dtStatusFailed(cache->update(0, mesh, &upToDate))) break;
        pendingRequests = 0;
    }

    dtPolyRef Nearest(Vector3 p, const float* extents, float* nearest) const {
        const float at[3] = {p.x, p.y, p.z};
        dtPolyRef ref = 0;
        // Finding nothing counts as success in Detour and leaves ref at 0. The nearest point is
        // then not written, so callers must test the returned reference before they use it.
        if (dtStatusFailed(query->findNearestPoly(at, extents, &filter, &ref, nearest))) return 0;
        return ref;
    }
};

NavMesh::NavMesh(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
NavMesh::~NavMesh() = default;

std::unique_ptr<NavMesh> NavMesh::Build(const NavMeshSource& source, const NavMeshSettings& settings,
                                        std::string* error) {
    // The error pointer may be null. Resources made so far are released by the Impl destructor as
    // Build returns.
    auto fail = [&](std::string why) -> std::unique_ptr<NavMesh> {
        if (error) *error = "navigation mesh: " + why;
        return nullptr;
    };
    // The comparisons are negated so that a NaN cell size or radius fails too. The upper limit of
    // the tile size depends on the radius and is tested further down.
    if (!(settings.cellSize >= 0.01f) || !(settings.agentRadius >= 0) || settings.tileSize < 16 ||
        settings.maxObstacles < 1)
        return fail("settings out of range (cell size at least 0.01, tile size 16 to 240)");
    Geometry geometry(source);
    if (geometry.tris.empty()) return fail("no walkable area");

    auto impl = std::make_unique<Impl>();
    impl->settings = settings;
    const float cs = settings.cellSize;
    rcConfig cfg{};
    cfg.cs = cs;
    cfg.ch = kCellHeight;
    cfg.walkableSlopeAngle = 45;
    cfg.walkableHeight = static_cast<int>(std::ceil(kAgentHeight / cfg.ch));
    cfg.walkableClimb = static_cast<int>(std::floor(kAgentClimb / cfg.ch));
    // Rounded up so that agents never come closer to a wall than their radius: 0.5 at a cell size
    // of 0.2 is 2.5 cells, taken as 3.
    cfg.walkableRadius = static_cast<int>(std::ceil(settings.agentRadius / cs));
    cfg.maxEdgeLen = static_cast<int>(12 / cs);
    cfg.maxSimplificationError = 1.3f;
    cfg.minRegionArea = 8;
    cfg.mergeRegionArea = 20 * 20;
    cfg.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
    cfg.tileSize = settings.tileSize;
    // The border gives a tile enough of its neighbours' ground for erosion to come out right at
    // its edge. With a radius of 3 cells and a tile of 48, the border is 6 and the grid 60 cells
    // wide.
    cfg.borderSize = cfg.walkableRadius + 3;
    cfg.width = cfg.tileSize + cfg.borderSize * 2;
    cfg.height = cfg.width;
    // Layer sizes are later stored in single bytes. A tile of 240 passes with a radius of 4 cells
    // (240 + 14 = 254) and fails with 5 (256).
    if (cfg.width > 255) return fail("tile size too large for the agent radius (tile plus border over 255 cells)");
    impl->walkableRadius = cfg.walkableRadius;
    rcVcopy(cfg.bmin, geometry.bmin);
    rcVcopy(cfg.bmax, geometry.bmax);

    int gw = 0, gh = 0;
    rcCalcGridSize(cfg.bmin, cfg.bmax, cs, &gw, &gh);
    // Rounds up, so that a last, partly filled tile is kept: 100 cells in tiles of 48 give (100 +
    // 47) / 48 = 3.
    const int tw = (gw + cfg.tileSize - 1) / cfg.tileSize;
    const int th = (gh + cfg.tileSize - 1) / cfg.tileSize;
    const float tileWorld = cfg.tileSize * cs;
    // The product is taken in 64 bits, since a huge map with small cells could overflow an int
    // before the comparison.
    if (static_cast<long long>(tw) * th * kLayersPerTile > (1 << 14))
        return fail("the area is too large for the cell size");

    dtTileCacheParams tcp{};
    rcVcopy(tcp.orig, cfg.bmin);
    tcp.cs = cs;
    tcp.ch = cfg.ch;
    tcp.width = cfg.tileSize;
    tcp.height = cfg.tileSize;
    tcp.walkableHeight = kAgentHeight;
    tcp.walkableRadius = settings.agentRadius;
    tcp.walkableClimb = kAgentClimb;
    tcp.maxSimplificationError = cfg.maxSimplificationError;
    tcp.maxTiles = tw * th * kLayersPerTile;
    tcp.maxObstacles = settings.maxObstacles;
    impl->cache = dtAllocTileCache();
    if (!impl->cache || dtStatusFailed(impl->cache->init(&tcp, &impl->alloc, &impl->compressor, &impl->process)))
        return fail("cannot set up the tile cache");

    dtNavMeshParams nmp{};
    rcVcopy(nmp.orig, cfg.bmin);
    nmp.tileWidth = tileWorld;
    nmp.tileHeight = tileWorld;
    // A 32-bit polygon reference holds salt, tile and polygon bits, and Detour insists on at least
    // 10 for the salt, which leaves 22 to share. With 3 by 3 tiles, 36 layers round up to 64: 6
    // bits for tiles and 16 for polygons, 65536 per tile.
    const int tileBits = std::min(static_cast<int>(dtIlog2(dtNextPow2(tcp.maxTiles))), 14);
    nmp.maxTiles = 1 << tileBits;
    nmp.maxPolys = 1 << (22 - tileBits);
    impl->mesh = dtAllocNavMesh();
    if (!impl->mesh || dtStatusFailed(impl->mesh->init(&nmp))) return fail("cannot set up the mesh");

    RecastContext ctx;
    const int ntris = static_cast<int>(geometry.tris.size() / 3);
    const int nverts = static_cast<int>(geometry.verts.size() / 3);
    std::vector<unsigned char> triAreas(ntris);
    for (int ty = 0; ty < th; ++ty) {
        for (int tx = 0; tx < tw; ++tx) {
            rcConfig tcfg = cfg;
            // Each tile's box is widened by the border on all four sides. With tiles 9.6 wide, a
            // border of 1.2 and the origin at 0, tile 1 reads from 8.4 to 20.4.
            tcfg.bmin[0] = cfg.bmin[0] + tx * tileWorld - cfg.borderSize * cs;
            tcfg.bmin[2] = cfg.bmin[2] + ty * tileWorld - cfg.borderSize * cs;
            tcfg.bmax[0] = cfg.bmin[0] + (tx + 1) * tileWorld + cfg.borderSize * cs;
            tcfg.bmax[2] = cfg.bmin[2] + (ty + 1) * tileWorld + cfg.borderSize * cs;

            rcHeightfield* hf = rcAllocHeightfield();
            rcCompactHeightfield* chf = rcAllocCompactHeightfield();
            rcHeightfieldLayerSet* layers = rcAllocHeightfieldLayerSet();
            // These Recast buffers have no owner that frees them, so each way out of the loop body
            // must call this.
            auto freeAll = [&] {
                rcFreeHeightField(hf);
                rcFreeCompactHeightfield(chf);
                rcFreeHeightfieldLayerSet(layers);
            };
            bool ok = hf && chf && layers &&
                      rcCreateHeightfield(&ctx, *hf, tcfg.width, tcfg.height, tcfg.bmin, tcfg.bmax, cs, tcfg.ch);
            if (ok) {
                // Recast's marking sets only the triangles that face up within the slope limit and
                // leaves the others alone, so the array must start at zero.
                std::fill(triAreas.begin(), triAreas.end(), 0);
                rcMarkWalkableTriangles(&ctx, tcfg.walkableSlopeAngle, geometry.verts.data(), nverts,
                                        geometry.tris.data(), ntris, triAreas.data());
                ok = rcRasterizeTriangles(&ctx, geometry.verts.data(), nverts, geometry.tris.data(), triAreas.data(),
                                          ntris, *hf, tcfg.walkableClimb) &&
                     rcBuildCompactHeightfield(&ctx, tcfg.walkableHeight, tcfg.walkableClimb, *hf, *chf);
            }
            if (ok) {
                // Blocked ground before erosion, so that agents keep their radius off it.
                for (const auto& poly : geometry.blocked)
                    rcMarkConvexPolyArea(&ctx, poly.data(), static_cast<int>(poly.size() / 3), -1, 1, RC_NULL_AREA,
                                         *chf);
                ok = rcErodeWalkableArea(&ctx, tcfg.walkableRadius, *chf) &&
                     rcBuildHeightfieldLayers(&ctx, *chf, tcfg.borderSize, tcfg.walkableHeight, *layers);
            }
            if (!ok) {
                freeAll();
                return fail("the build of tile " + std::to_string(tx) + "," + std::to_string(ty) + " failed");
            }
            // Layers past the limit are ignored, which keeps the total within the tile table sized
            // above. A tile without ground has no layers and skips the loop.
            for (int i = 0; i < std::min(layers->nlayers, kLayersPerTile); ++i) {
                const rcHeightfieldLayer& layer = layers->layers[i];
                dtTileCacheLayerHeader header{};
                header.magic = DT_TILECACHE_MAGIC;
                header.version = DT_TILECACHE_VERSION;
                header.tx = tx;
                header.ty = ty;
                header.tlayer = i;
                dtVcopy(header.bmin, layer.bmin);
                dtVcopy(header.bmax, layer.bmax);
                header.width = static_cast<unsigned char>(layer.width);
                header.height = static_cast<unsigned char>(layer.height);
                header.minx = static_cast<unsigned char>(layer.minx);
                header.maxx = static_cast<unsigned char>(layer.maxx);
                header.miny = static_cast<unsigned char>(layer.miny);
                header.maxy = static_cast<unsigned char>(layer.maxy);
                header.hmin = static_cast<unsigned short>(layer.hmin);
                header.hmax = static_cast<unsigned short>(layer.hmax);
                unsigned char* data = nullptr;
                int size = 0;
                // Once addTile succeeds the cache owns the data and frees it, because of the flag.
                // If either call fails it is still ours, possibly null, and is freed below.
                if (dtStatusFailed(dtBuildTileCacheLayer(&impl->compressor, &header, layer.heights, layer.areas,
                                                         layer.cons, &data, &size)) ||
                    dtStatusFailed(impl->cache->addTile(data, size, DT_COMPRESSEDTILE_FREE_DATA, nullptr))) {
                    dtFree(data);
                    freeAll();
                    return fail("cannot store a layer of tile " + std::to_string(tx) + "," + std::to_string(ty));
                }
            }
            freeAll();
            // Must follow the storing of all the tile's layers, as it builds polygons only from
            // what the cache already holds for that position.
            impl->cache->buildNavMeshTilesAt(tx, ty, impl->mesh);
        }
    }
    impl->query = dtAllocNavMeshQuery();
    if (!impl->query || dtStatusFailed(impl->query->init(impl->mesh, kQueryNodes)))
        return fail("cannot set up queries");
    impl->filter.setIncludeFlags(kWalkableFlag);
    impl->filter.setExcludeFlags(0);
    auto mesh = std::unique_ptr<NavMesh>(new NavMesh(std::move(impl)));
    // Individual tiles may end up empty without an error, so only the finished mesh can show that
    // erosion and blocked areas left nothing at all.
    if (mesh->PolygonCount() == 0) return fail("no walkable ground is left once walls and the agent radius are taken");
    return mesh;
}

const NavMeshSettings& NavMesh::Settings() const { return impl_->settings; }

// Hashes tile positions, vertices, polygon corners and flags in tile slot order and in the
// machine's byte order. Obstacles count once flushed, so flush first when the checksum of a
// changed mesh is wanted.
std::uint64_t NavMesh::Checksum() const {
    const dtNavMesh& mesh = *impl_->mesh;
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (int i = 0; i < mesh.getMaxTiles(); ++i) {
        const dtMeshTile* tile = mesh.getTile(i);
        // The mesh reserves slots for its maximum number of tiles; one without a header is empty.
        if (!tile || !tile->header) continue;
        const dtMeshHeader& header = *tile->header;
        h = Fnv(h, &header.x, sizeof header.x);
        h = Fnv(h, &header.y, sizeof header.y);
        h = Fnv(h, &header.layer, sizeof header.layer);
        h = Fnv(h, tile->verts, sizeof(float) * 3 * header.vertCount);
        for (int p = 0; p < header.polyCount; ++p) {
            const dtPoly& poly = tile->polys[p];
            // Only the corners in use are hashed, not the rest of the fixed-size array.
            h = Fnv(h, poly.verts, sizeof(poly.verts[0]) * poly.vertCount);
            h = Fnv(h, &poly.flags, sizeof poly.flags);
        }
    }
    return h;
}

int NavMesh::PolygonCount() const {
    const dtNavMesh& mesh = *impl_->mesh;
    int count = 0;
    for (int i = 0; i < mesh.getMaxTiles(); ++i)
        if (const dtMeshTile* tile = mesh.getTile(i); tile && tile->header) count += tile->header->polyCount;
    return count;
}

std::optional<Vector3> NavMesh::SamplePosition(Vector3 position, float maxDistance) const {
    // The negated comparison also turns away a NaN distance.
    if (!(maxDistance >= 0) || !std::isfinite(position.x) || !std::isfinite(position.z)) return std::nullopt;
    // Although the method is const, a flush rebuilds tiles, so even queries must not run at the
    // same time as other users of the mesh.
    if (impl_->pendingRequests) const_cast<Impl&>(*impl_).Flush();
    const float extents[3] = {maxDistance, std::max(maxDistance, 1.0f), maxDistance};
    float nearest[3];
    if (!impl_->Nearest(position, extents, nearest)) return std::nullopt;
    const Vector3 found = V3(nearest);
    // The search area is a box, the limit a sphere. With a distance of 1, a point off by 0.9 in
    // both x and z lies inside the box but 1.27 away, and is refused.
    if ((found - position).Magnitude() > maxDistance) return std::nullopt;
    return found;
}

NavPath NavMesh::CalculatePath(Vector3 from, Vector3 to) const {
    Impl& m = *impl_;
    if (m.pendingRequests) m.Flush();
    NavPath path;
    float start[3], end[3];
    const dtPolyRef startRef = m.Nearest(from, kEndSearch, start);
    const dtPolyRef endRef = m.Nearest(to, kEndSearch, end);
    // An end with no mesh within kEndSearch gives the default path, without corners.
    if (!startRef || !endRef) return path;
    dtPolyRef polys[kMaxPathPolys];
    int npolys = 0;
    const dtStatus status = m.query->findPath(startRef, endRef, start, end, &m.filter, polys, &npolys, kMaxPathPolys);
    if (dtStatusFailed(status) || npolys == 0) return path;
    // The library reports an unreachable target as success with the partial flag, ending the
    // path at the nearest polygon it reached.
    const bool partial = dtStatusDetail(status, DT_PARTIAL_RESULT) || polys[npolys - 1] != endRef;
    // The target itself is off the reached polygons, so the end moves to the closest point on the
    // last one and the corners stop there. A route cut off at kMaxPathPolys is handled the same
    // way, as its last polygon is not the target's.
    if (partial) m.query->closestPointOnPoly(polys[npolys - 1], end, end, nullptr);
    float corners[kMaxCorners * 3];
    int ncorners = 0;
    if (dtStatusFailed(
            m.query->findStraightPath(start, end, polys, npolys, corners, nullptr, nullptr, &ncorners, kMaxCorners)) ||
        ncorners == 0)
        return path;
    for (int i = 0; i < ncorners; ++i) path.corners.push_back(V3(corners + 3 * i));
    path.status = partial ? NavPathStatus::Partial : NavPathStatus::Complete;
    return path;
}

NavMesh::ObstacleId NavMesh::AddBoxObstacle(Vector3 center, Vector3 halfExtents) {
    Impl& m = *impl_;
    // The cached layers were eroded before the obstacle existed and are not eroded again, so the
    // box itself is widened by the radius to keep agents off it.
    const float grow = m.settings.agentRadius;
    const float hx = std::fabs(halfExtents.x) + grow, hz = std::fabs(halfExtents.z) + grow;
    if (!std::isfinite(center.x) || !std::isfinite(center.z) || !std::isfinite(hx) || !std::isfinite(hz)) return 0;
    const dtTileCacheParams& p = *m.cache->getParams();
    const float tile = p.width * p.cs;
    // One piece per tile the box covers: an obstacle updates only the first few tiles it
    // touches, and a piece within one tile touches at most four.
    std::vector<dtObstacleRef> pieces;
    const float x0 = center.x - hx, x1 = center.x + hx, z0 = center.z - hz, z1 = center.z + hz;
    // Cuts the box at tile borders. With tiles 10 wide from origin 0, a box from x = 8 to 23
    // becomes 8 to 10, 10 to 20 and 20 to 23, and z is cut likewise within each strip.
    for (float xa = x0; xa < x1;) {
        float xb = std::min(x1, p.orig[0] + (std::floor((xa - p.orig[0]) / tile) + 1) * tile);
        if (xb <= xa) xb = std::min(x1, xa + tile);  // rounding at a tile edge
        for (float za = z0; za < z1;) {
            float zb = std::min(z1, p.orig[2] + (std::floor((za - p.orig[2]) / tile) + 1) * tile);
            if (zb <= za) zb = std::min(z1, za + tile);
            // The height is fixed to span the ground at 0; the y of the center and of the half
            // extents plays no part.
            const float bmin[3] = {xa, -1, za};
            const float bmax[3] = {xb, 1, zb};
            dtObstacleRef ref = 0;
            dtStatus status = m.cache->addBoxObstacle(bmin, bmax, &ref);
            // This status means the request queue is full, not the obstacle table. A flush empties
            // the queue, so one more try is worthwhile.
            if (dtStatusDetail(status, DT_BUFFER_TOO_SMALL)) {
                m.Flush();
                status = m.cache->addBoxObstacle(bmin, bmax, &ref);
            }
            if (dtStatusFailed(status)) {
                for (dtObstacleRef r : pieces) m.cache->removeObstacle(r);
                EngineLog::Error("navigation mesh: the obstacle table is full (" +
                                 std::to_string(m.settings.maxObstacles) + " pieces); obstacle left out");
                return 0;
            }
            pieces.push_back(ref);
            if (++m.pendingRequests >= kRequestsPerFlush) m.Flush();
            za = zb;
        }
        xa = xb;
    }
    // A box without width or depth, possible when the agent radius is 0, yields no piece and gets
    // no id.
    if (pieces.empty()) return 0;
    const ObstacleId id = m.nextObstacle++;
    m.obstacles[id] = std::move(pieces);
    return id;
}

void NavMesh::RemoveObstacle(ObstacleId id) {
    Impl& m = *impl_;
    auto it = m.obstacles.find(id);
    // An unknown id, such as the 0 of an obstacle that was not added, is ignored.
    if (it == m.obstacles.end()) return;
    for (dtObstacleRef ref : it->second) {
        // Removals share the request queue with additions, hence the same flush and second try.
        // Flush does not touch the obstacle map, so the iterator stays valid.
        if (dtStatusDetail(m.cache->removeObstacle(ref), DT_BUFFER_TOO_SMALL)) {
            m.Flush();
            m.cache->removeObstacle(ref);
        }
        if (++m.pendingRequests >= kRequestsPerFlush) m.Flush();
    }
    m.obstacles.erase(it);
}

void NavMesh::Update() {
    // Costs nothing when no request is waiting. Call it before the crowd's update, so that agents
    // react to obstacles changed in the same frame.
    if (impl_->pendingRequests) impl_->Flush();
}

// Callers cast this back to dtNavMesh, as NavCrowd does. The mesh stays owned here, so this object
// must outlive the crowds built on it.
void* NavMesh::DetourMesh() const { return impl_->mesh; }

}  // namespace engine
