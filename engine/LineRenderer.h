#pragma once

#include <span>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Math.h"

namespace engine {

struct Mesh;

enum class LineType {
    Discrete,    // points taken in pairs: each pair is one segment
    Continuous,  // each point joined to the next, the segments sharing their vertices at the joins
};

// n points (n >= 2) of the cubic Bezier curve that runs from anchor1 to anchor2, leaving anchor1
// towards control1 and arriving at anchor2 from control2.
std::vector<Vec2> CubicBezier(Vec2 anchor1, Vec2 control1, Vec2 anchor2, Vec2 control2, int n);

// The triangles of a line of `width` pixels along `points`, at depth z: a quad per segment;
// continuous lines share two vertices at each join, placed on the mitre (limited at sharp turns).
// Segments of length 0 draw nothing.
void BuildLineMesh(Mesh& out, std::span<const Vec2> points, float width, LineType type, float z = 0);

// The line-drawing kit's settings: the layer ("camera") its lines are made in, and the depth of
// 2D lines, which glyphs placed beside them share.
struct LineKit {
    static inline float depth = 0;
    // The current world's screen layer, or nullptr.
    static GameObject* Camera();
    // Sets up a layer of the kit's own when the world has none; nullptr without a world.
    static GameObject* SetCamera();
};

// A line of the kit: its points, width in pixels, colour and type, on the scene object
// "Vector " + name, which also holds the line's mesh (MeshFilter) and its drawer (MeshRenderer).
class LineRenderer : public Component {
public:
    static constexpr const char* objectPrefix = "Vector ";

    LineRenderer() { SkipFrameWalks(); }

    std::string lineName;
    std::vector<Vec2> points;
    float width = 1;
    Color color = Color::black();
    LineType lineType = LineType::Discrete;

    // A new line object in the kit's layer (set up when missing). Nothing is drawn until Draw.
    static LineRenderer* Create(const std::string& name, std::vector<Vec2> points, Color color, float width,
                                LineType type);
    // Refills the line's points (as many as it has, at least 2) with a cubic Bezier curve.
    void MakeCurve(Vec2 anchor1, Vec2 control1, Vec2 anchor2, Vec2 control2);
    // Builds the mesh of the current points into the object's MeshFilter and sets its colour.
    void Draw();

    std::unique_ptr<Component> Clone() const override { return std::make_unique<LineRenderer>(*this); }
};

}  // namespace engine
