/*
 * Turns lists of points into flat triangle meshes of a given width and hangs them on scene
 * objects. LineRenderer::Create gets the screen layer through LineKit, builds the object with its
 * components and stores the settings; MakeCurve may then replace the points, and Draw passes them
 * to BuildLineMesh. Changes to a line's fields, or to the shared depth, reach the mesh only with
 * another Draw.
 */
#include "engine/LineRenderer.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/Mesh.h"
#include "engine/ScreenLayer.h"
#include "engine/World.h"

namespace engine {

// Weights the four points by the cubic Bernstein polynomials at evenly spaced t, so points crowd
// where the curve moves slowly. With n = 3 the middle point has t = 0.5 and weights 0.125, 0.375,
// 0.375, 0.125. The second anchor comes before its control in the parameters, hence b2 goes with
// c2 and b3 with a2.
std::vector<Vec2> CubicBezier(Vec2 a1, Vec2 c1, Vec2 a2, Vec2 c2, int n) {
    if (n < 2) throw std::invalid_argument("CubicBezier: at least two points");
    std::vector<Vec2> out(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(n - 1);
        const float u = 1 - t;
        const float b0 = u * u * u, b1 = 3 * u * u * t, b2 = 3 * u * t * t, b3 = t * t * t;
        out[static_cast<std::size_t>(i)] = {b0 * a1.x + b1 * c1.x + b2 * c2.x + b3 * a2.x,
                                            b0 * a1.y + b1 * c1.y + b2 * c2.y + b3 * a2.y};
    }
    // A non-finite control point would make the computed ends NaN (0 times infinity), so the
    // anchors are written back exactly.
    out.front() = a1;
    out.back() = a2;
    return out;
}

namespace {

// Unit normal of the segment a -> b (to its left), or nullopt-like {0, 0} for a zero-length one.
Vec2 Normal(Vec2 a, Vec2 b) {
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float len = std::hypot(dx, dy);
    // The negated test also catches a NaN length, which would pass a plain len <= 0.
    if (!(len > 0) || !std::isfinite(len)) return {};
    return {-dy / len, dx / len};
}

bool IsZero(Vec2 v) { return v.x == 0 && v.y == 0; }

void AddQuad(Mesh& m, std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
    // a-b on one end, c-d on the other, a and c on the same side.
    m.indices.insert(m.indices.end(), {a, b, c, c, b, d});
}

}  // namespace

void BuildLineMesh(Mesh& out, std::span<const Vec2> points, float width, LineType type, float z) {
    out.Clear();
    const float h = width / 2;
    if (type == LineType::Discrete) {
        // An unpaired last point is ignored: five points give two segments.
        for (std::size_t i = 0; i + 1 < points.size(); i += 2) {
            const Vec2 n = Normal(points[i], points[i + 1]);
            if (IsZero(n)) continue;
            // Read from the mesh, not derived from i, because skipped pairs add no vertices.
            const auto base = static_cast<std::uint32_t>(out.vertices.size());
            for (Vec2 p : {points[i], points[i + 1]}) {
                out.vertices.push_back({p.x + n.x * h, p.y + n.y * h, z});
                out.vertices.push_back({p.x - n.x * h, p.y - n.y * h, z});
            }
            AddQuad(out, base, base + 1, base + 2, base + 3);
        }
        return;
    }
    const std::size_t count = points.size();
    if (count < 2) return;
    // Normal of each segment; a zero-length segment takes its neighbour's.
    std::vector<Vec2> normals(count - 1);
    for (std::size_t i = 0; i + 1 < count; ++i) normals[i] = Normal(points[i], points[i + 1]);
    for (std::size_t i = 1; i < normals.size(); ++i)
        if (IsZero(normals[i])) normals[i] = normals[i - 1];
    // The pass above cannot fill zero normals at the start of the line, so this one carries the
    // first real normal back to them.
    for (std::size_t i = normals.size() - 1; i-- > 0;)
        if (IsZero(normals[i])) normals[i] = normals[i + 1];
    if (IsZero(normals[0])) return;  // every point the same

    out.vertices.reserve(count * 2);
    out.indices.reserve((count - 1) * 6);
    constexpr float mitreLimit = 4;
    for (std::size_t i = 0; i < count; ++i) {
        Vec2 n;
        float scale = 1;
        if (i == 0) {
            n = normals[0];
        } else if (i == count - 1) {
            n = normals[i - 1];
        } else {
            const Vec2 sum = normals[i - 1] + normals[i];
            const float len = std::hypot(sum.x, sum.y);
            // Opposite unit normals cancel, and dividing by their near-zero sum would give a
            // meaningless direction.
            if (len < 1e-6f) {  // the line turns back on itself
                n = normals[i - 1];
            } else {
                n = {sum.x / len, sum.y / len};
                // Dividing by the cosine of half the turn keeps both edges h away from the centre
                // line. A right-angle turn gives 0.707 and a scale of 1.414; below 0.25, a turn
                // past about 151 degrees, the limit of 4 holds.
                const float cosHalf = n.x * normals[i].x + n.y * normals[i].y;
                scale = std::min(1 / std::max(cosHalf, 1e-6f), mitreLimit);
            }
        }
        const Vec2 p = points[i];
        out.vertices.push_back({p.x + n.x * h * scale, p.y + n.y * h * scale, z});
        out.vertices.push_back({p.x - n.x * h * scale, p.y - n.y * h * scale, z});
    }
    for (std::size_t i = 0; i + 1 < count; ++i) {
        // A repeated point still has its two vertices, which keeps 2 * i valid as the index of
        // point i; only its quad is left out.
        if (points[i] == points[i + 1]) continue;
        const auto a = static_cast<std::uint32_t>(2 * i);
        AddQuad(out, a, a + 1, a + 2, a + 3);
    }
}

GameObject* LineKit::Camera() {
    World* world = World::Current();
    return world ? ScreenLayer::Find(*world) : nullptr;
}

GameObject* LineKit::SetCamera() {
    World* world = World::Current();
    return world ? ScreenLayer::FindOrCreate(*world, "LineKit") : nullptr;
}

LineRenderer* LineRenderer::Create(const std::string& name, std::vector<Vec2> points, Color color, float width,
                                   LineType type) {
    // Null only without a current world, and checked before any object is made.
    GameObject* layer = LineKit::SetCamera();
    if (!layer) throw std::logic_error("line " + name + ": no world to draw in");
    GameObject* object = GameObject::Create(objectPrefix + name, layer);
    object->AddComponent<MeshFilter>();
    object->AddComponent<MeshRenderer>()->color = color;
    auto* line = object->AddComponent<LineRenderer>();
    line->lineName = name;
    line->points = std::move(points);
    line->color = color;
    line->width = width;
    line->lineType = type;
    return line;
}

void LineRenderer::MakeCurve(Vec2 anchor1, Vec2 control1, Vec2 anchor2, Vec2 control2) {
    points = CubicBezier(anchor1, control1, anchor2, control2, std::max<int>(2, static_cast<int>(points.size())));
}

void LineRenderer::Draw() {
    GameObject* object = gameObject();
    auto* filter = object->GetComponent<MeshFilter>();
    if (!filter) filter = object->AddComponent<MeshFilter>();
    auto* drawer = object->GetComponent<MeshRenderer>();
    if (!drawer) drawer = object->AddComponent<MeshRenderer>();
    // A new mesh each time, because a cloned MeshFilter shares its mesh pointer: refilling the old
    // mesh in place would change the clones too.
    auto mesh = std::make_shared<Mesh>();
    BuildLineMesh(*mesh, points, width, lineType, LineKit::depth);
    filter->sharedMesh = std::move(mesh);
    drawer->color = color;
}

}  // namespace engine
