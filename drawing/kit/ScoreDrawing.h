#pragma once

#include <string>
#include <variant>
#include <vector>

#include "engine/LineRenderer.h"
#include "engine/Math.h"

namespace drawing {

// One straight line or curve: the kit's line named `name`, black, of `width` pixels.
struct ScoreLine {
    std::string name;
    std::vector<engine::Vec2> points;
    float width = 1;
    engine::LineType type = engine::LineType::Discrete;
    bool addParent = true;  // placed under the line root
};

// One glyph copied from the template "Sprite/Sprite_" + content.
struct ScoreGlyph {
    std::string content;
    engine::Vec2 position;
    engine::Vec3 scale;
    std::string name;        // empty: the engine's name for a copy
    std::string parentNode;  // "NoteData" or "Finger"
};

// One text label copied from the text template, centred on its position.
struct ScoreLabel {
    std::string text;
    engine::Vec2 position;
    int fontSize = 0;
};

// A whole drawing as the drawers emit it, in creation order. The drawers write here first, so a
// score that cannot be drawn is refused before the previous drawing is touched; Place then
// puts it into the scene, and tests read it as it is.
class ScoreDrawing {
public:
    using Item = std::variant<ScoreLine, ScoreGlyph, ScoreLabel>;

    // Every coordinate must be finite and within this many pixels of the origin.
    static constexpr float coordinateLimit = 1e9f;

    // DrawLine(starPos, endPos, width, lineName, bAddParent): two points, discrete.
    void Line(engine::Vec2 start, engine::Vec2 end, float width, const std::string& name = "Line",
              bool addParent = true);
    // DrawArc: a continuous line "Curve" of `points` points on the cubic Bezier from anchor 1 to anchor 2.
    void Arc(engine::Vec2 anchor1, engine::Vec2 control1, engine::Vec2 anchor2, engine::Vec2 control2, int points,
             float width);
    // MakeString(content, x, y, scales, szSpriteName, ParentNode).
    void Glyph(const std::string& content, float x, float y, engine::Vec3 scale, const std::string& name,
               const std::string& parentNode = "NoteData");
    // DrawText(str, pos, fontSize).
    void Label(const std::string& text, engine::Vec2 position, int fontSize);

    // The measure being drawn (0-based), named in errors; -1 outside measures.
    void SetMeasure(int index) { measure_ = index; }

    const std::vector<Item>& items() const { return items_; }
    std::vector<ScoreLine> lines() const { return Of<ScoreLine>(); }
    std::vector<ScoreGlyph> glyphs() const { return Of<ScoreGlyph>(); }
    std::vector<ScoreLabel> labels() const { return Of<ScoreLabel>(); }

    // Puts every item into the scene through ScoreGlyphs, in creation order.
    void Place() const;

private:
    template <typename T>
    std::vector<T> Of() const {
        std::vector<T> out;
        for (const Item& item : items_)
            if (const T* t = std::get_if<T>(&item)) out.push_back(*t);
        return out;
    }
    void Check(engine::Vec2 p, const std::string& what) const;

    std::vector<Item> items_;
    int measure_ = -1;
};

}  // namespace drawing
