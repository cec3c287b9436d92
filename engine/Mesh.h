#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Math.h"

namespace engine {

// A placement without rotation: p' = p * scale + offset; z is moved, not scaled.
struct Affine {
    Vec2 scale{1, 1};
    Vec3 offset{};

    Vec3 Apply(Vec3 p) const { return {p.x * scale.x + offset.x, p.y * scale.y + offset.y, p.z + offset.z}; }
    // This placement followed by `outer`.
    Affine Then(const Affine& outer) const;
    // The placement that undoes this one (a scale of 0 stays 0: there is nothing to undo).
    Affine Inverse() const;
    // From an object's own frame to the world: its world position, world scale and summed depth.
    static Affine LocalToWorld(const GameObject& object);
};

// Triangles over a list of vertices. Indices are 32-bit: a merged group of long curves passes
// 65,535 vertices.
struct Mesh {
    std::vector<Vec3> vertices;
    std::vector<std::uint32_t> indices;  // three per triangle

    void Clear();
    // Smallest rectangle holding every vertex (empty at the origin for an empty mesh).
    Rect Bounds() const;

    struct Part {
        std::shared_ptr<const Mesh> mesh;
        Affine transform;
    };
    // Replaces the contents with all parts, each placed by its transform.
    void CombineMeshes(std::span<const Part> parts);
};

using CombineInstance = Mesh::Part;

// Holds the mesh an object shows.
class MeshFilter : public Component {
public:
    MeshFilter() { SkipFrameWalks(); }
    std::shared_ptr<Mesh> sharedMesh = std::make_shared<Mesh>();
    std::unique_ptr<Component> Clone() const override { return std::make_unique<MeshFilter>(*this); }
};

// Draws the mesh of the object's MeshFilter in one colour.
class MeshRenderer : public Component {
public:
    MeshRenderer() { SkipFrameWalks(); }
    Color color = Color::black();
    std::unique_ptr<Component> Clone() const override { return std::make_unique<MeshRenderer>(*this); }
};

}  // namespace engine
