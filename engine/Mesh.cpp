/*
 * Composes and inverts scale-and-offset placements and merges meshes placed by them. CombineMeshes
 * runs each part's vertices through its Affine and shifts the part's indices to match their new
 * position.
 */
#include "engine/Mesh.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace engine {

Affine Affine::Then(const Affine& outer) const {
    Affine a;
    a.scale = scale * outer.scale;
    // Outer scales this offset too: scale 2, offset 3 followed by scale 10, offset 1 gives scale
    // 20, offset 31.
    a.offset = outer.Apply(offset);
    return a;
}

Affine Affine::Inverse() const {
    Affine a;
    a.scale = {scale.x != 0 ? 1 / scale.x : 0, scale.y != 0 ? 1 / scale.y : 0};
    // Uses the inverted scale just computed: scale 2, offset 6 becomes scale 0.5, offset -3, which
    // takes 16 back to 5.
    a.offset = {-offset.x * a.scale.x, -offset.y * a.scale.y, -offset.z};
    return a;
}

Affine Affine::LocalToWorld(const GameObject& object) {
    Affine a;
    a.scale = object.WorldScale();
    const Vec2 p = object.WorldPosition();
    float z = 0;
    // Depth adds up along the parents and ignores their scales.
    for (const GameObject* o = &object; o; o = o->parent()) z += o->transform().z;
    a.offset = {p.x, p.y, z};
    return a;
}

void Mesh::Clear() {
    vertices.clear();
    indices.clear();
}

Rect Mesh::Bounds() const {
    if (vertices.empty()) return {};
    float x0 = vertices[0].x, x1 = x0, y0 = vertices[0].y, y1 = y0;
    for (const Vec3& v : vertices) {
        x0 = std::min(x0, v.x);
        x1 = std::max(x1, v.x);
        y0 = std::min(y0, v.y);
        y1 = std::max(y1, v.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

void Mesh::CombineMeshes(std::span<const Part> parts) {
    std::size_t vertexCount = 0, indexCount = 0;
    for (const Part& p : parts) {
        if (!p.mesh) continue;
        vertexCount += p.mesh->vertices.size();
        indexCount += p.mesh->indices.size();
    }
    if (vertexCount > std::numeric_limits<std::uint32_t>::max())
        throw std::length_error("CombineMeshes: more vertices than 32-bit indices can name");
    // Empties this mesh before the parts are read, so it must not be one of them.
    Clear();
    vertices.reserve(vertexCount);
    indices.reserve(indexCount);
    for (const Part& p : parts) {
        if (!p.mesh) continue;
        const auto base = static_cast<std::uint32_t>(vertices.size());
        for (const Vec3& v : p.mesh->vertices) vertices.push_back(p.transform.Apply(v));
        for (std::uint32_t i : p.mesh->indices) {
            // Checked before the shift by base, after which a bad index could name another part's
            // vertex.
            if (i >= p.mesh->vertices.size()) throw std::out_of_range("CombineMeshes: index past the vertices");
            indices.push_back(base + i);
        }
    }
}

}  // namespace engine
