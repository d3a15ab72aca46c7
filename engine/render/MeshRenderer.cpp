/*
 * Turns a frame's mesh renderers into one list of shaded screen triangles and paints them so that
 * nearer ones cover farther ones. DrawAll handles each triangle in world space for culling and
 * light, in view space for clipping at the near plane and in screen space for its final corners;
 * it then sorts the list and sends it in runs that share a texture. SetShape and SetSize
 * regenerate the mesh it reads.
 */
#include "engine/render/MeshRenderer.hpp"

#include <algorithm>
#include <cmath>

#include "engine/base/EngineLog.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/Graphics.hpp"

namespace engine {

namespace {

struct ViewCorner {
    Vector3 view;
    Vector2 uv;
};

struct Painted {
    int layer, order;
    float depth;
    const Sprite* sprite;
    UIVertex corners[3];
};

ViewCorner Lerp(const ViewCorner& a, const ViewCorner& b, float t) {
    return {a.view + (b.view - a.view) * t, {a.uv.x + (b.uv.x - a.uv.x) * t, a.uv.y + (b.uv.y - a.uv.y) * t}};
}

// The part of a view-space triangle at or beyond the near plane (0 to 4 corners).
int ClipNear(const ViewCorner (&in)[3], float nearZ, ViewCorner (&out)[4]) {
    // Walks the three edges, keeping each inner corner and adding a point where an edge crosses
    // the plane. With z 1, 3, 3 and nearZ 2 the first edge crosses at t = 0.5, and the result has
    // 4 corners.
    int n = 0;
    for (int i = 0; i < 3; ++i) {
        const ViewCorner& a = in[i];
        const ViewCorner& b = in[(i + 1) % 3];
        const bool aIn = a.view.z >= nearZ, bIn = b.view.z >= nearZ;
        if (aIn) out[n++] = a;
        if (aIn != bIn) out[n++] = Lerp(a, b, (nearZ - a.view.z) / (b.view.z - a.view.z));
    }
    return n;
}

Vector3 Normalized(Vector3 v) {
    const float m = v.Magnitude();
    return m > 0 ? v * (1.0f / m) : v;
}

const Vector3 kToLight = Normalized({0.3f, 0.8f, -0.5f});

}  // namespace

void MeshRenderer::SetShape(std::string_view name) {
    shape_ = name;
    Rebuild();
}

void MeshRenderer::SetSize(Vector3 size) {
    size_ = size;
    Rebuild();
}

void MeshRenderer::Rebuild() {
    // A size set before any shape is only stored; the later SetShape builds with it.
    if (shape_.empty()) return;
    if (!Mesh::FromName(shape_, size_, mesh)) EngineLog::Warn("MeshRenderer: unknown mesh \"" + shape_ + "\"; kept");
}

Bounds MeshRenderer::GetBounds() const {
    if (mesh.vertices.empty()) return Bounds(Owner().Position(), {0, 0, 0});
    // Starts from a real corner rather than the origin, which would stretch the box of a mesh that
    // lies elsewhere.
    Vector3 lo = Owner().TransformPoint(mesh.vertices.front()), hi = lo;
    for (const Vector3& v : mesh.vertices) {
        const Vector3 w = Owner().TransformPoint(v);
        lo = {std::min(lo.x, w.x), std::min(lo.y, w.y), std::min(lo.z, w.z)};
        hi = {std::max(hi.x, w.x), std::max(hi.y, w.y), std::max(hi.z, w.z)};
    }
    return Bounds((lo + hi) * 0.5f, hi - lo);
}

std::size_t MeshRenderer::DrawAll(const std::vector<Renderer*>& renderers, const DrawContext& context) {
    const Camera& camera = context.camera;
    if (camera.orthographic) return 0;
    const Vector3 eye = camera.Owner().Position();
    // Keeps the depth of clipped corners above zero, as a perspective projection divides by it.
    const float nearZ = std::max(camera.nearClipPlane, 0.01f);
    std::vector<Painted> painted;
    std::vector<Vector3> world;
    for (Renderer* r : renderers) {
        auto* m = dynamic_cast<MeshRenderer*>(r);
        if (!m || m->mesh.vertices.empty()) continue;
        const GameObject& o = m->Owner();
        world.clear();
        for (const Vector3& v : m->mesh.vertices) world.push_back(o.TransformPoint(v));
        const Color base = m->GetMaterial().MainColor();
        const int layer = Graphics::SortingLayerIndex(m->sortingLayerName);
        const bool hasUv = m->mesh.uvs.size() == m->mesh.vertices.size();
        for (const auto& t : m->mesh.triangles) {
            // The mesh is a public field, so its indices can't be assumed to fit its corners.
            if (t[0] >= world.size() || t[1] >= world.size() || t[2] >= world.size()) continue;
            const Vector3 a = world[t[0]], b = world[t[1]], c = world[t[2]];
            Vector3 normal = Normalized(Vector3::Cross(b - a, c - a));
            // Front means that the eye is on the side the normal points to; a triangle without
            // area has a zero normal and counts as not front.
            const bool front = Vector3::Dot(normal, a - eye) < 0;
            if (!front) {
                if (!m->doubleSided) continue;
                // Flipped so that the light is reckoned for the side that is seen.
                normal = normal * -1.0f;
            }
            Color color = base;
            if (m->lit) {
                // A dot product of 0.5 gives 0.55 + 0.225 = 0.775; alpha is left unshaded.
                const float shade = 0.55f + 0.45f * std::max(0.0f, Vector3::Dot(normal, kToLight));
                color = {base.r * shade, base.g * shade, base.b * shade, base.a};
            }
            ViewCorner in[3];
            for (int i = 0; i < 3; ++i) {
                in[i].view = camera.WorldToViewPoint(world[t[i]]);
                in[i].uv = hasUv ? m->mesh.uvs[t[i]] : Vector2{};
            }
            ViewCorner clipped[4];
            const int n = ClipNear(in, nearZ, clipped);
            if (n < 3) continue;
            // Fans a clipped shape of 4 corners into the triangles 0-1-2 and 0-2-3.
            for (int k = 1; k + 1 < n; ++k) {
                Painted p{layer, m->sortingOrder, 0, m->sprite && hasUv ? m->sprite.get() : nullptr, {}};
                const ViewCorner* corners[3] = {&clipped[0], &clipped[k], &clipped[k + 1]};
                for (int i = 0; i < 3; ++i) {
                    p.corners[i] = {camera.ViewToScreenPoint(corners[i]->view), color, corners[i]->uv};
                    p.depth += corners[i]->view.z / 3;
                }
                painted.push_back(p);
            }
        }
    }
    // Stable, so triangles equal in layer, order and depth keep the order of their renderers.
    std::stable_sort(painted.begin(), painted.end(), [](const Painted& a, const Painted& b) {
        if (a.layer != b.layer) return a.layer < b.layer;
        if (a.order != b.order) return a.order < b.order;
        return a.depth > b.depth;
    });
    // One call per run of triangles with the same texture.
    std::vector<UIVertex> batch;
    const Sprite* current = nullptr;
    for (const Painted& p : painted) {
        // Runs can't be merged across a texture change without breaking the painted order: sprites
        // A, A, none, A take three calls.
        if (p.sprite != current && !batch.empty()) {
            context.backend.DrawGeometry(current, batch);
            batch.clear();
        }
        current = p.sprite;
        batch.insert(batch.end(), std::begin(p.corners), std::end(p.corners));
    }
    if (!batch.empty()) context.backend.DrawGeometry(current, batch);
    return painted.size();
}

}  // namespace engine
